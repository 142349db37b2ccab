#pragma once
// Counts the paint events that reach the widgets it is installed on.
#include <QEvent>
#include <QObject>

namespace testsupport {

struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

}  // namespace testsupport

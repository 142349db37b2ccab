#include "ui/main/busy_sign.h"

#include <QPaintEvent>
#include <QShowEvent>

void BusySign::setVisible(bool visible) {
    if (visible || isHidden() || painted_) {
        QLabel::setVisible(visible);
        return;
    }
    // Never painted: nothing of the window is to be restored. With updates
    // off the toolkit marks nothing under the sign for repainting; the
    // repaint it was to get once shown is dropped with the hiding.
    setUpdatesEnabled(false);
    QLabel::setVisible(false);
    setUpdatesEnabled(true);
}

void BusySign::showEvent(QShowEvent* event) {
    painted_ = false;
    QLabel::showEvent(event);
}

void BusySign::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    painted_ = true;
}

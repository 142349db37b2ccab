#pragma once
// Answers the program's message boxes as they come, for tests of what the
// user is told, and keeps what each box showed.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "services/messages.h"

// Answers every message box that comes and keeps what each showed: the
// message text and the label's characters. Box i is answered with buttons[i]
// (-1 closes it with Escape, without an answer), a box beyond them with its
// first button.
class ShownNotices {
public:
    explicit ShownNotices(std::vector<int> buttons = {}) : buttons_(std::move(buttons)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }
    std::vector<std::string> Texts;
    std::vector<QString> Shown;

private:
    void Poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != "Warning" || !box->isVisible() || box == last_) return;
        const size_t k = Texts.size();
        const int button = k < buttons_.size() ? buttons_[k] : 0;
        auto* b = box->findChild<QPushButton*>(QString("cBtn%1").arg(button < 0 ? 0 : button));
        auto* label = box->findChild<QLabel*>("Msg0");
        if (!b || !b->isVisible() || !label) return;
        Texts.push_back(Messages.MsgText);
        Shown.push_back(label->text());
        last_ = box;
        if (button < 0)
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        else
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    }
    std::vector<int> buttons_;
    QWidget* last_ = nullptr;
    QTimer poll_;
};

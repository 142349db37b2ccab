#pragma once
// Answers the file dialog's own question whether an existing file may be
// replaced, for tests that drive the dialogs.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Clicks button in the next question box once it shows; counts the questions
// in asked.
inline void AnswerReplaceQuestion(QMessageBox::StandardButton button, int* asked) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, button, asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        ++*asked;
        box->button(button)->click();
    });
    poll->start(10);
}

#pragma once
// Answers the file dialog's own question whether an existing file may be
// replaced, for tests that drive the dialogs.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "common/await.h"

// Clicks button in the next question box once it shows; counts the questions
// in asked. Fails when no question shows within the wait's bound.
inline void AnswerReplaceQuestion(QMessageBox::StandardButton button, int* asked) {
    testsupport::Await("the question whether to replace the file", [button, asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        ++*asked;
        box->button(button)->click();
        return true;
    });
}

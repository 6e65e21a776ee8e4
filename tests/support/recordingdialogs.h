// A dialogs double: records every request and answers from a script.
#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

class RecordingDialogs final : public Dialogs {
public:
    DialogButton ask(const DialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString openFileName(const FileDialogRequest& request) override;

    // The titles of every message and question, in order.
    QStringList titles() const;

    QList<DialogRequest> requests;
    QList<FileDialogRequest> fileRequests;
    // Answers to give, in order; when empty, the request's default button.
    QQueue<DialogButton> answers;
    // File names to give, in order; when empty, "" (cancelled).
    QQueue<QString> fileAnswers;
};

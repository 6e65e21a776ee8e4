#include "recordingdialogs.h"

DialogButton RecordingDialogs::ask(const DialogRequest& request) {
    requests << request;
    if (!answers.isEmpty())
        return answers.dequeue();
    return request.defaultButton;
}

QString RecordingDialogs::saveFileName(const FileDialogRequest& request) {
    fileRequests << request;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString RecordingDialogs::openFileName(const FileDialogRequest& request) {
    fileRequests << request;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList RecordingDialogs::titles() const {
    QStringList out;
    for (const DialogRequest& r : requests)
        out << r.title;
    return out;
}

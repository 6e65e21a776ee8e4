#include "core/messages.h"

QString plainMessage(const QString& title, const QString& text) {
    if (text.isEmpty())
        return title;
    return title + QStringLiteral("\n\n") + text;
}

QString applicationTitle() {
    return QStringLiteral("Formhawk");
}

void showMessage(Dialogs& dialogs, const QString& title, const QString& text) {
    DialogRequest r;
    r.caption = applicationTitle();
    r.title = title;
    r.text = text;
    r.buttons = {DialogButton::Ok};
    r.defaultButton = DialogButton::Ok;
    r.icon = DialogIcon::None;
    r.cancellable = true;
    r.escapeAnswer = DialogButton::Ok;
    dialogs.ask(r);
}

bool verify(Dialogs& dialogs, const QString& question, const QString& text) {
    DialogRequest r;
    r.caption = QStringLiteral("Verify");
    r.title = question;
    r.text = text;
    r.buttons = {DialogButton::Yes, DialogButton::No};
    r.defaultButton = DialogButton::Yes;
    r.icon = DialogIcon::Question;
    r.cancellable = false;
    return dialogs.ask(r) == DialogButton::Yes;
}

DialogButton askYesNoCancel(Dialogs& dialogs, const QString& question) {
    DialogRequest r;
    r.caption = applicationTitle();
    r.title = question;
    r.buttons = {DialogButton::Yes, DialogButton::No, DialogButton::Cancel};
    r.defaultButton = DialogButton::Yes;
    r.icon = DialogIcon::Question;
    r.cancellable = true;
    r.escapeAnswer = DialogButton::Cancel;
    return dialogs.ask(r);
}

bool confirmYesNo(Dialogs& dialogs, const QString& question) {
    DialogRequest r;
    r.caption = applicationTitle();
    r.title = question;
    r.buttons = {DialogButton::Yes, DialogButton::No};
    r.defaultButton = DialogButton::Yes;
    r.icon = DialogIcon::Question;
    r.cancellable = true;
    r.escapeAnswer = DialogButton::No;
    return dialogs.ask(r) == DialogButton::Yes;
}

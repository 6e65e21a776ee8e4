// Dialogs for the command line: messages go to standard error, questions
// are answered with their cautious answer, and no file dialog is shown.
#pragma once

#include "cli/cli.h"
#include "platform/dialogs.h"

#include <QTextStream>

class ConsoleDialogs final : public Dialogs {
public:
    explicit ConsoleDialogs(QTextStream& err)
        : m_err(err) {}

    DialogButton ask(const DialogRequest& request) override {
        QString message = plainText(request.title);
        if (!request.text.isEmpty())
            message += QLatin1Char('\n') + plainText(request.text);
        m_err << "formhawk: " << message << '\n';
        m_err.flush();
        if (request.buttons.contains(DialogButton::Cancel))
            return DialogButton::Cancel;
        if (request.buttons.contains(DialogButton::No))
            return DialogButton::No;
        return request.buttons.isEmpty() ? DialogButton::Ok : request.buttons.constFirst();
    }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    QString openFileName(const FileDialogRequest&) override { return {}; }

private:
    // One line: the empty line between a message's parts becomes a blank,
    // and product text inside a message cannot act on the terminal.
    static QString plainText(QString text) {
        text.replace(QStringLiteral("\n\n"), QStringLiteral(" "));
        return cli::terminalText(text, cli::TextShape::Column);
    }
    QTextStream& m_err;
};

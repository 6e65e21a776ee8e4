/*
 * Shows the platform's questions and file pickers as Qt dialogs that are modal over the stored
 * parent widget. ask() builds a MessageBox from a DialogRequest, adds one Qt standard button for
 * each requested DialogButton, and records which pushed button stands for which answer. After
 * exec() it reads the clicked button back through that record. When a request is not cancellable,
 * the MessageBox subclass refuses Escape and window closes until a button is clicked.
 * saveFileName() returns an empty string when the user backs out.
 */
#include "platform/qt/qtdialogs.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A message box that can refuse to be closed without an answer.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Copied from DialogRequest::cancellable before exec(). While it is false, Escape and closing
    // the window do nothing until a button has been clicked.
    bool mayCancel = true;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape is dropped before QMessageBox can use it to dismiss the box. Every other key goes
        // on to the base class.
        if (!mayCancel && event->key() == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // A close with no clicked button, for example from the title bar, is ignored. Once a
        // button has been clicked, the close goes through.
        if (!mayCancel && !clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

QMessageBox::StandardButton standard(DialogButton b) {
    switch (b) {
    case DialogButton::Ok:
        return QMessageBox::Ok;
    case DialogButton::Yes:
        return QMessageBox::Yes;
    case DialogButton::No:
        return QMessageBox::No;
    case DialogButton::Cancel:
        return QMessageBox::Cancel;
    }
    // Reached only by a value outside the enum's listed cases.
    return QMessageBox::Ok;
}

QMessageBox::Icon icon(DialogIcon i) {
    switch (i) {
    case DialogIcon::None:
        return QMessageBox::NoIcon;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The answer is found by button pointer rather than by exec()'s return code, because the pushed
// button is the only link back to the requested DialogButton.
DialogButton QtDialogs::ask(const DialogRequest& request) {
    MessageBox box(m_parent);
    box.setWindowTitle(request.caption);
    box.setText(request.title);
    // Plain text keeps a title that contains markup-like characters from being rendered as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    if (!request.text.isEmpty())
        box.setInformativeText(request.text);
    box.setIcon(icon(request.icon));
    box.mayCancel = request.cancellable;
    QHash<QAbstractButton*, DialogButton> answers;
    for (DialogButton b : request.buttons) {
        QPushButton* button = box.addButton(standard(b));
        answers.insert(button, b);
        if (b == request.defaultButton)
            box.setDefaultButton(button);
        // Escape is mapped to a button only for cancellable boxes. For the others, keyPressEvent
        // already blocks Escape.
        if (request.cancellable && b == request.escapeAnswer)
            box.setEscapeButton(button);
    }
    if (!request.cancellable)
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    box.exec();
    const auto it = answers.constFind(box.clickedButton());
    // If the box closed without a mapped button being clicked, the lookup misses and the request's
    // escapeAnswer is returned.
    return it == answers.constEnd() ? request.escapeAnswer : *it;
}

QString QtDialogs::saveFileName(const FileDialogRequest& request) {
    QFileDialog dialog(m_parent, request.caption, request.proposedPath, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Nothing is asked about an existing file. The chosen path is returned as it is.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.proposedPath);
    // A rejected dialog or an empty selection both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::openFileName(const FileDialogRequest& request) {
    return QFileDialog::getOpenFileName(m_parent, request.caption, request.proposedPath,
                                        request.filter);
}

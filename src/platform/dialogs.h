// The dialogs interface: every message, question and file dialog of the
// program goes through it, so that tests can record them and answer from a
// script instead of blocking on a modal window.
#pragma once

#include <QString>
#include <QStringList>

enum class DialogButton { Ok, Yes, No, Cancel };
enum class DialogIcon { None, Question, Warning, Information };

// One modal message or question, fully described. The texts are the
// program's own: a line break inside `title` or `text` is written as two
// carriage-return characters and turned into a paragraph break when drawn.
struct DialogRequest {
    QString caption;             // window caption
    QString title;               // the message itself (main instruction)
    QString text;                // optional second paragraph
    QList<DialogButton> buttons; // in the order shown
    DialogButton defaultButton = DialogButton::Ok;
    DialogIcon icon = DialogIcon::None;
    bool cancellable = true;                          // Escape / close box allowed
    DialogButton escapeAnswer = DialogButton::Cancel; // answer when cancelled
};

struct FileDialogRequest {
    QString caption;
    QString proposedPath; // folder and file name proposed
    QString filter;       // e.g. "PAD files (*.xml)"
    QString defaultSuffix;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the request modally and returns the button chosen.
    virtual DialogButton ask(const DialogRequest& request) = 0;
    // Save and open dialogs; an empty result means the user cancelled.
    virtual QString saveFileName(const FileDialogRequest& request) = 0;
    virtual QString openFileName(const FileDialogRequest& request) = 0;
};

// The program's message and confirmation helpers, drawn through the dialogs
// interface so that every message looks alike and tests can answer them.
#pragma once

#include "platform/dialogs.h"

// The plain message text a message box shows: Title alone, or Title, an
// empty line and Text.
QString plainMessage(const QString& title, const QString& text);

// The application title, caption of every showMessage.
QString applicationTitle();

// The program's message: OK only, no icon, cancellable.
void showMessage(Dialogs& dialogs, const QString& title, const QString& text = {});

// Yes/No question, caption "Verify", question icon, Yes default, cannot be
// dismissed without an answer. True only for Yes.
bool verify(Dialogs& dialogs, const QString& question, const QString& text = {});

// The three-way question asked before quitting, exporting or importing with
// unsaved data: Yes, No or Cancel (closing the box counts as Cancel).
DialogButton askYesNoCancel(Dialogs& dialogs, const QString& question);

// A plain confirmation with Yes and No, closable (closing counts as No).
bool confirmYesNo(Dialogs& dialogs, const QString& question);

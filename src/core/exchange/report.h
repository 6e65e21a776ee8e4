// The plain-text submission report of one product and the e-mail post that
// goes with it.
#pragma once

#include "platform/shell.h"

#include <QLocale>
#include <QString>

class Clipboard;
class Dialogs;
class ProductRecord;

// Appends one labelled item to `text`; an empty value leaves the item out.
void addReportItem(QString& text, const QString& label, const QString& value, bool breakAfter);

// The report of `record` with CR LF line breaks. The long description is
// taken from `longDescription` (the editor's memo text), every line break
// removed; the file date is written as the locale's short date.
QString report(const ProductRecord& record, const QString& longDescription,
               const QLocale& locale = QLocale());

// Puts the report on the clipboard (the work of the "&Report" button once
// the editor has been stored into the record).
void reportToClipboard(const ProductRecord& record, const QString& longDescription,
                       Clipboard& clipboard, const QLocale& locale = QLocale());

// The product named in the mail's subject: the name, and " v" and the
// version when there is one.
QString postSubject(const ProductRecord& record);

// The mailto: address that opens a new message whose subject is "Submit "
// and the post subject; the subject is percent-encoded so that every mail
// program shows it whole.
QString postAddress(const ProductRecord& record);

// The "&Post" button once the editor has been stored into the record: the
// report on the clipboard, pending events run, then the mail program opened
// (a failure is reported by openWithMessages). Returns the shell's result.
ShellResult postReport(const ProductRecord& record, const QString& longDescription,
                       Clipboard& clipboard, Shell& shell, Dialogs& dialogs,
                       const QLocale& locale = QLocale());

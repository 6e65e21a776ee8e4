// The text of a plain-text editor exactly as typed. QPlainTextEdit's own
// toPlainText() turns every no-break space into a plain space, which would
// change a stored text each time it is stored back.
#pragma once

#include <QPlainTextEdit>
#include <QTextDocument>

inline QString plainTextOf(const QPlainTextEdit& edit) {
    QString text = edit.document()->toRawText();
    // Blocks are separated by U+2029 in the raw text; nothing else but a
    // typed line break makes one in a plain-text editor.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

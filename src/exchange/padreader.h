// The PAD file reader: decoding a PAD file into text, finding element values
// by a text search that tolerates files that are not well-formed, and the
// editor texts an import produces.
#pragma once

#include "records/editortexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole file as text. A UTF-8 or UTF-16 byte-order mark decides first;
// otherwise an encoding declared in the XML declaration (UTF-8, ISO-8859-1,
// windows-1252); otherwise Windows-1252.
QString decodePadFile(const QByteArray& bytes);

// Entity references (the five XML ones and numeric ones) replaced by their
// characters; anything else, a bare "&" included, stays as it is.
QString decodeEntities(QStringView text);

// The value of element `name` in `fileText`: the text after the first ">"
// that follows the first occurrence of the name, up to the next "<" that
// does not open a CDATA section; entity references decoded, CDATA contents
// taken as they are, the result trimmed. Empty when there is none.
QString getelementtext(const QString& fileText, const QString& name);


// The texts the editor shows after importing `fileText` into a record that
// showed `shown`: every imported control replaced (a missing element empties
// its control), the submit type only when it is one of the list's items, and
// the date only when the file's day, month and year form a valid date.
EditorTexts padImportTexts(const QString& fileText, const EditorTexts& shown);

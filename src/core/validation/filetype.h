// What kind of file a download is, told from its first and last bytes.
#pragma once

#include <QByteArray>
#include <QString>

// A short description such as "Windows program or installer (EXE)", or
// "unknown (first bytes 12 34 ...)". `tail` is the file's end, where a
// macOS disk image keeps its "koly" trailer.
QString describeFileType(const QByteArray& head, const QByteArray& tail);

// Whether the bytes look like a web page: a download address that answers
// with a page instead of the file.
bool looksLikeWebPage(const QByteArray& head);

// The size button beside "Size:": asks the web server of the first
// download address how large the file is and hands the size to the field.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class Dialogs;
class QObject;
class UrlChecker;

// The largest size the size field holds: every reader of the field takes
// it as a signed 32-bit number.
inline constexpr qint64 LargestFileSize = 2147483647;

// Fetches the size of `downloadUrl1` (the field's text as typed) and
// returns at once; the answer is handled later on this thread, unless
// `context` is gone by then. On success `setSizeText` receives the size as
// plain digits before the success message is shown. Every outcome is told
// through `dialogs`: no address, not found, a size larger than
// LargestFileSize (the field is then left alone), or success.
void fetchDownloadSize(const QString& downloadUrl1, UrlChecker& checker, Dialogs& dialogs,
                       QObject* context, std::function<void(const QString&)> setSizeText);

QString noDownloadUrlMessage();
QString downloadNotFoundMessage();
QString sizeReceivedMessage(qint64 size);
QString sizeTooLargeMessage(qint64 size);

/*
 * Fetches the size of the file named by the first download address and hands it to the caller as
 * text, with a message for each outcome. fetchDownloadSize returns at once, and the result arrives
 * later through UrlChecker's callback, tied to `context`.
 */
#include "core/validation/filesizefetch.h"

#include "core/exchange/conversions.h"
#include "core/messages.h"
#include "core/shellhelpers.h"
#include "platform/urlchecker.h"

QString noDownloadUrlMessage() {
    return QStringLiteral("No file listed in \"D/L URL 1\", so cannot get its size.");
}

QString downloadNotFoundMessage() {
    return QStringLiteral("\"D/L URL 1\" not found.  Have you uploaded the file?");
}

QString sizeReceivedMessage(qint64 size) {
    return QStringLiteral("Successfully received and updated file size (") +
           formatThousands(static_cast<double>(size), 0) + QStringLiteral(" bytes)");
}

QString sizeTooLargeMessage(qint64 size) {
    return QStringLiteral("\"D/L URL 1\" is %1 bytes, more than the file size field can hold "
                          "(%2 bytes).  The size was not changed.")
        .arg(formatThousands(static_cast<double>(size), 0),
             formatThousands(static_cast<double>(LargestFileSize), 0));
}

void fetchDownloadSize(const QString& downloadUrl1, UrlChecker& checker, Dialogs& dialogs,
                       QObject* context, std::function<void(const QString&)> setSizeText) {
    // An address made only of control characters counts as empty, and no check is started.
    if (trimControls(downloadUrl1).isEmpty()) {
        showMessage(dialogs, noDownloadUrlMessage());
        return;
    }
    checker.check({downloadUrl1}, context,
                  [&dialogs, setSizeText = std::move(setSizeText)](const QList<UrlCheck>& answers) {
                      if (answers.isEmpty() || !answers.first().found()) {
                          showMessage(dialogs, downloadNotFoundMessage());
                          return;
                      }
                      const qint64 size = answers.first().contentLength;
                      // A size beyond LargestFileSize leaves the field as it was.
                      if (size > LargestFileSize) {
                          showMessage(dialogs, sizeTooLargeMessage(size));
                          return;
                      }
                      // An empty setSizeText still gets the success message.
                      if (setSizeText)
                          setSizeText(QString::number(size));
                      showMessage(dialogs, sizeReceivedMessage(size));
                  });
}

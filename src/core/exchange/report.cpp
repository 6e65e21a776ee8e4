#include "core/exchange/report.h"

#include "core/records/dateformat.h"

#include "core/exchange/conversions.h"
#include "core/records/productrecord.h"
#include "core/shellhelpers.h"
#include "platform/clipboard.h"

#include <QCoreApplication>
#include <QUrl>

namespace {
const QLatin1String LineBreak("\r\n");
}

void addReportItem(QString& text, const QString& label, const QString& value, bool breakAfter) {
    if (value.isEmpty())
        return;
    if (!text.isEmpty() && !label.isEmpty())
        text += LineBreak;
    if (!label.isEmpty())
        text += label + QLatin1String(" : ");
    if (label == QLatin1String("Price"))
        text += QLatin1Char('$');
    text += value;
    if (label == QLatin1String("Size") && !upperAscii(value).contains(QLatin1Char('K')))
        text += QLatin1String("kb");
    if (breakAfter)
        text += LineBreak;
}

QString report(const ProductRecord& record, const QString& longDescription, const QLocale& locale) {
    auto field = [&record](Field f) { return record.text(f); };
    QString longDesc = longDescription;
    longDesc.remove(QLatin1Char('\r'));
    longDesc.remove(QLatin1Char('\n'));

    QString t;
    addReportItem(t, QStringLiteral("Company name"), field(Field::CompanyName), false);
    addReportItem(t, QStringLiteral("Address1"), field(Field::Address1), false);
    if (!trimControls(field(Field::Address2)).isEmpty())
        addReportItem(t, QStringLiteral("Address2"), field(Field::Address2), false);
    addReportItem(t, QStringLiteral("City"), field(Field::City), false);
    addReportItem(t, QStringLiteral("State"),
                  field(Field::State) + QLatin1String("  ") + field(Field::Zip), false);
    addReportItem(t, QStringLiteral("Country"), field(Field::Country), false);
    addReportItem(t, QStringLiteral("Phone"), field(Field::Phone), false);
    addReportItem(t, QStringLiteral("Company Home Page"), field(Field::CompanyURL), true);
    addReportItem(t, QStringLiteral("Author"), field(Field::Author), false);
    addReportItem(t, QStringLiteral("Email"), field(Field::Email), true);
    t += LineBreak;
    addReportItem(t, QStringLiteral("Program Name"), field(Field::ProductName), true);
    addReportItem(t, QStringLiteral("Version"), field(Field::Version), true);
    addReportItem(t, QStringLiteral("Submit type"), field(Field::SubmitType), true);
    addReportItem(t, QStringLiteral("Short description"), field(Field::ShortDesc), true);
    addReportItem(t, QStringLiteral("Long description"), QStringLiteral(" "), true);
    addReportItem(t, QString(), longDesc, false);
    t += LineBreak;
    addReportItem(t, QStringLiteral("Demo Limitations"), field(Field::Limitations), true);
    addReportItem(t, QStringLiteral("Supported Platform(s)"), field(Field::Platforms), true);
    addReportItem(t, QStringLiteral("System Requirements"), field(Field::Requirements), true);
    addReportItem(t, QStringLiteral("Suggested categories"), field(Field::Category), true);
    addReportItem(t, QStringLiteral("Keywords"), field(Field::Keywords), true);
    addReportItem(t, QStringLiteral("Install options"), field(Field::InstallSupport), true);
    addReportItem(t, QStringLiteral("Size"), field(Field::FileSize), true);
    addReportItem(t, QStringLiteral("File Date"), shortDateText(record.fileDate(), locale), true);
    addReportItem(t, QStringLiteral("Type"), field(Field::ProgramType), true);
    addReportItem(t, QStringLiteral("Price"), field(Field::Price), true);
    addReportItem(t, QStringLiteral("Product Home Page"), field(Field::ProductURL), true);
    addReportItem(t, QStringLiteral("Download URL No.1"), field(Field::DownloadURL1), true);
    addReportItem(t, QStringLiteral("Download URL No.2"), field(Field::DownloadURL2), true);
    addReportItem(t, QStringLiteral("Screen Shot URL"), field(Field::ScreenshotURL), true);
    addReportItem(t, QStringLiteral("Program Icon URL"), field(Field::IconURL), true);
    addReportItem(t, QStringLiteral("PAD file URL"), field(Field::PadURL), true);
    t += LineBreak;
    return t;
}

void reportToClipboard(const ProductRecord& record, const QString& longDescription,
                       Clipboard& clipboard, const QLocale& locale) {
    clipboard.setText(report(record, longDescription, locale));
}

QString postSubject(const ProductRecord& record) {
    QString subject = record.text(Field::ProductName);
    const QString version = record.text(Field::Version);
    if (!version.isEmpty())
        subject += QLatin1String(" v") + version;
    return subject;
}

QString postAddress(const ProductRecord& record) {
    const QString subject = QStringLiteral("Submit ") + postSubject(record);
    return QStringLiteral("mailto:?subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(subject));
}

ShellResult postReport(const ProductRecord& record, const QString& longDescription,
                       Clipboard& clipboard, Shell& shell, Dialogs& dialogs,
                       const QLocale& locale) {
    reportToClipboard(record, longDescription, clipboard, locale);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return openWithMessages(dialogs, shell, postAddress(record));
}

#include "core/publish/appstreammetainfo.h"

#include "core/records/productrecord.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

// Flathub's quality guidelines.
constexpr int FlathubNameLength = 20;
constexpr int FlathubSummaryLength = 35;
// AppStream's own limit on a summary.
constexpr int SummaryLength = 100;

} // namespace

PublishResult exportAppStream(const ProductRecord& record, const ListingFacts& facts) {
    PublishResult r;
    r.format = QStringLiteral("AppStream metainfo file");
    ExportValues values(record, facts, r);
    const QString id = values.fact(ListingFact::AppId, true);
    const QString name = values.field(Field::ProductName, QStringLiteral("product name"), true);
    const QString summary =
        values.field(Field::ShortDesc, QStringLiteral("short description"), true);
    const QString license = values.fact(ListingFact::License, true);
    const QString longDescription =
        values.field(Field::LongDesc, QStringLiteral("long description"), true);
    const QString version = values.field(Field::Version, QStringLiteral("version"), true);
    const QDate date = values.fileDate(true);
    const QString releaseNotes = values.fact(ListingFact::ReleaseNotes, false);
    const QString developer =
        values.field(Field::CompanyName, QStringLiteral("company name"), false);
    const QString homepage =
        values.field(Field::ProductURL, QStringLiteral("product homepage"), false);
    const QString screenshot =
        values.field(Field::ScreenshotURL, QStringLiteral("screenshot URL"), false);
    const QStringList paragraphs = descriptionParagraphs(longDescription);

    static const QRegularExpression idPattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$"));
    if (!id.isEmpty() && !idPattern.match(id).hasMatch())
        r.problems << QStringLiteral("The application id \"%1\" is no reverse-DNS name (parts of "
                                     "letters, digits and underscores joined by full stops, "
                                     "none starting with a digit)")
                          .arg(id);
    else if (!id.isEmpty() && id.count(QLatin1Char('.')) < 2)
        r.notes << QStringLiteral("Flathub asks for an application id of at least three parts");
    if (summary.endsWith(QLatin1Char('.')))
        r.problems << QStringLiteral("The short description must not end with a full stop in "
                                     "AppStream");
    if (summary.size() > SummaryLength)
        r.problems << QStringLiteral("The short description must have at most %1 characters in "
                                     "AppStream (it has %2)")
                          .arg(SummaryLength)
                          .arg(summary.size());
    else if (summary.size() > FlathubSummaryLength)
        r.notes << QStringLiteral("Flathub asks for a short description of at most %1 "
                                  "characters (it has %2)")
                       .arg(FlathubSummaryLength)
                       .arg(summary.size());
    if (name.size() > FlathubNameLength)
        r.notes << QStringLiteral("Flathub asks for a name of at most %1 characters (it has %2)")
                       .arg(FlathubNameLength)
                       .arg(name.size());
    static const QRegularExpression versionPattern(QStringLiteral("^[^\\s<>&\"']+$"));
    if (!version.isEmpty() && !versionPattern.match(version).hasMatch())
        r.problems << QStringLiteral("The version \"%1\" holds a blank or a character AppStream "
                                     "refuses in a release")
                          .arg(version);
    if (!homepage.isEmpty() && !isWebAddress(homepage))
        r.problems << QStringLiteral("The product homepage must be an http or https address");
    if (!screenshot.isEmpty() && !isWebAddress(screenshot))
        r.problems << QStringLiteral("The screenshot URL must be an http or https address");
    if (!r.ok())
        return r;

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeComment(QStringLiteral(" Created with Formhawk "));
    w.writeStartElement(QStringLiteral("component"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("desktop-application"));
    w.writeTextElement(QStringLiteral("id"), id);
    w.writeTextElement(QStringLiteral("metadata_license"), QStringLiteral("CC0-1.0"));
    // AppStream spells the closed licence in lower case.
    w.writeTextElement(QStringLiteral("project_license"),
                       license == QLatin1String("LicenseRef-Proprietary")
                           ? QStringLiteral("LicenseRef-proprietary")
                           : license);
    w.writeTextElement(QStringLiteral("name"), name);
    w.writeTextElement(QStringLiteral("summary"), summary);
    if (!developer.isEmpty())
        w.writeTextElement(QStringLiteral("developer_name"), developer);
    w.writeStartElement(QStringLiteral("description"));
    for (const QString& p : paragraphs)
        w.writeTextElement(QStringLiteral("p"), p);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("launchable"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("desktop-id"));
    w.writeCharacters(id + QStringLiteral(".desktop"));
    w.writeEndElement();
    if (!homepage.isEmpty()) {
        w.writeStartElement(QStringLiteral("url"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("homepage"));
        w.writeCharacters(homepage);
        w.writeEndElement();
    }
    if (!screenshot.isEmpty()) {
        w.writeStartElement(QStringLiteral("screenshots"));
        w.writeStartElement(QStringLiteral("screenshot"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("default"));
        w.writeTextElement(QStringLiteral("image"), screenshot);
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("releases"));
    w.writeStartElement(QStringLiteral("release"));
    w.writeAttribute(QStringLiteral("version"), version);
    w.writeAttribute(QStringLiteral("date"), date.toString(Qt::ISODate));
    const QStringList notes = descriptionParagraphs(releaseNotes);
    if (!notes.isEmpty()) {
        w.writeStartElement(QStringLiteral("description"));
        for (const QString& p : notes)
            w.writeTextElement(QStringLiteral("p"), p);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("content_rating"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("oars-1.1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    r.files << PublishFile{id + QStringLiteral(".metainfo.xml"), xml};
    return r;
}

/*
 * Builds a product's Scoop manifest: it reads the version, homepage, licence, short description
 * and product name through ExportValues, collects each download's address, SHA-256 and, when there
 * are several, architecture, then checks them against Scoop's rules. Only when nothing is missing
 * and no problem was found does it write one indented JSON file named after the product. A single
 * download puts url and hash at the top level; several go into an architecture object keyed by
 * Scoop's names, so each must have its own architecture.
 */
#include "core/publish/scoopmanifest.h"

#include "core/records/productrecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Scoop's names of winget's architectures.
QString scoopArchitecture(const QString& architecture) {
    // Any other value, such as "neutral" or an empty string, gives empty, which the download loop
    // reports as a problem.
    if (architecture == QLatin1String("x64"))
        return QStringLiteral("64bit");
    if (architecture == QLatin1String("x86"))
        return QStringLiteral("32bit");
    if (architecture == QLatin1String("arm64"))
        return QStringLiteral("arm64");
    return {};
}

} // namespace

PublishResult exportScoop(const ProductRecord& record, const ListingFacts& facts) {
    PublishResult r;
    r.format = QStringLiteral("Scoop manifest");
    ExportValues values(record, facts, r);
    // The order of these reads sets the order of the captions in the missing message.
    const QString version = values.field(Field::Version, QStringLiteral("version"), true);
    const QString homepage =
        values.field(Field::ProductURL, QStringLiteral("product homepage"), true);
    const QString license = values.fact(ListingFact::License, true);
    const QString description =
        values.field(Field::ShortDesc, QStringLiteral("short description"), false);
    const QString name = values.field(Field::ProductName, QStringLiteral("product name"), true);

    struct Download {
        QString label, url, architecture, sha256;
    };
    QList<Download> downloads;
    const QList<ListingDownload> listed = facts.downloads();
    // Together with the ok() check below, this keeps downloads.first() from being reached with no
    // download.
    if (listed.isEmpty())
        r.missing << QStringLiteral("download address (D/L URL 1)");
    // A single download needs no architecture, so its architecture fact is neither asked for nor
    // required.
    const bool perArchitecture = listed.size() > 1;
    for (const ListingDownload& d : listed)
        downloads << Download{d.label, d.url,
                              perArchitecture ? values.fact(ListingFact::Architecture, true, d)
                                              : QString(),
                              values.fact(ListingFact::InstallerSha256, true, d)};

    // \w takes the underscore, so "1.2.0-beta+3" passes while "1.2 beta" fails.
    static const QRegularExpression versionPattern(QStringLiteral("^[\\w.\\-+]+$"));
    if (!version.isEmpty() && !versionPattern.match(version).hasMatch())
        r.problems << QStringLiteral("The version \"%1\" may hold only letters, digits and . - + _ "
                                     "for Scoop")
                          .arg(version);
    if (!homepage.isEmpty() && !isWebAddress(homepage))
        r.problems << QStringLiteral("The product homepage must be an http or https address");
    static const QRegularExpression sha256Pattern(QStringLiteral("^[A-Fa-f0-9]{64}$"));
    QStringList architectures;
    for (const Download& d : downloads) {
        // Scoop downloads over ftp too.
        const bool ftp = d.url.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive) &&
                         !QUrl(d.url).host().isEmpty();
        if ((!isWebAddress(d.url) && !ftp) || d.url.contains(QLatin1Char('$')))
            r.problems << QStringLiteral("%1 must be an http, https or ftp address without \"$\" "
                                         "for Scoop")
                              .arg(d.label);
        if (!d.sha256.isEmpty() && !sha256Pattern.match(d.sha256).hasMatch())
            r.problems << QStringLiteral("The installer SHA-256 of %1 is not 64 hexadecimal digits")
                              .arg(d.label);
        // With one download, or an architecture already noted as missing, there is nothing to tell
        // apart.
        if (!perArchitecture || d.architecture.isEmpty())
            continue;
        const QString architecture = scoopArchitecture(d.architecture);
        if (architecture.isEmpty())
            r.problems << QStringLiteral("The architecture of %1, \"%2\", is none Scoop tells "
                                         "apart (x86, x64, arm64)")
                              .arg(d.label, d.architecture);
        else if (architectures.contains(architecture))
            r.problems << QStringLiteral("Both downloads are for %1: Scoop needs one per "
                                         "architecture")
                              .arg(d.architecture);
        architectures << architecture;
    }
    if (!r.ok())
        return r;

    // Scoop's words for closed licences say how the program may be used.
    QString shownLicense = license;
    // Only this closed id is replaced, by a word from the program type compared after trimming and
    // in any case, so " FreeWare " gives "Freeware" and any other type gives "Proprietary"; other
    // ids are written as they are.
    if (license == QLatin1String("LicenseRef-Proprietary")) {
        const QString type = record.text(Field::ProgramType).trimmed().toLower();
        shownLicense = type == QLatin1String("freeware")    ? QStringLiteral("Freeware")
                       : type == QLatin1String("shareware") ? QStringLiteral("Shareware")
                                                            : QStringLiteral("Proprietary");
    }
    QJsonObject manifest{{QStringLiteral("version"), version},
                         {QStringLiteral("homepage"), homepage},
                         {QStringLiteral("license"), shownLicense}};
    if (!description.isEmpty())
        manifest.insert(QStringLiteral("description"), description);
    // Hashes are written in lower case whatever case was kept.
    if (perArchitecture) {
        QJsonObject byArchitecture;
        for (const Download& d : downloads)
            byArchitecture.insert(scoopArchitecture(d.architecture),
                                  QJsonObject{{QStringLiteral("url"), d.url},
                                              {QStringLiteral("hash"), d.sha256.toLower()}});
        manifest.insert(QStringLiteral("architecture"), byArchitecture);
    } else {
        manifest.insert(QStringLiteral("url"), downloads.first().url);
        manifest.insert(QStringLiteral("hash"), downloads.first().sha256.toLower());
    }
    // Runs of characters outside the set become one hyphen after lowering, so "Fast Zip Pro" gives
    // "fast-zip-pro.json".
    static const QRegularExpression notFileName(QStringLiteral("[^A-Za-z0-9._+-]+"));
    QString fileName = name.toLower().replace(notFileName, QStringLiteral("-"));
    r.files << PublishFile{fileName + QStringLiteral(".json"),
                           QJsonDocument(manifest).toJson(QJsonDocument::Indented)};
    return r;
}

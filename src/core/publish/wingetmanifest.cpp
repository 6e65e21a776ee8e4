/*
 * Builds a product's three winget manifests, version, default locale and installer, as YAML text.
 * exportWinget reads every value through ExportValues, checks them against the limits of winget's
 * schemas (lengths, patterns, known architectures and installer types, installers that differ) and
 * writes nothing while a value is missing or a problem stands. Each file goes through document(),
 * which adds the schema comment, the body and the closing ManifestType and ManifestVersion keys.
 * emitPair drops empty values and emitText chooses a literal, quoted or plain style so each value
 * reads back as text.
 */
#include "core/publish/wingetmanifest.h"

#include "core/records/productrecord.h"

#include <QRegularExpression>
#include <functional>
#include <yaml-cpp/yaml.h>

namespace {

// Every file is written for this one locale, and the locale file's name carries it.
const QString DefaultLocale = QStringLiteral("en-US");

// A YAML 1.1 reader takes these plain scalars for numbers, booleans, dates
// or null: they are written in quotes to stay text.
bool needsQuotes(const QString& value) {
    // "1.0", "-5", ".5", "yes" and "Off" match and are quoted, while "v1.0" stays plain; an empty
    // value is quoted too so it does not read back as null.
    static const QRegularExpression special(
        QStringLiteral("^(?:[-+.]?[0-9].*|y|n|yes|no|true|false|on|off|null|~|\\.inf|\\.nan)$"),
        QRegularExpression::CaseInsensitiveOption);
    return value.isEmpty() || special.match(value).hasMatch();
}

void emitText(YAML::Emitter& out, const QString& value) {
    const std::string text = value.toStdString();
    // Checked before quoting, so a multi-line value that starts with a digit still goes out as a
    // literal block keeping its line breaks.
    if (value.contains(QLatin1Char('\n')))
        out << YAML::Literal << text;
    else if (needsQuotes(value))
        out << YAML::DoubleQuoted << text;
    else
        out << text;
}

void emitPair(YAML::Emitter& out, const char* key, const QString& value) {
    // An empty value writes no key at all, so optional fields drop out; required ones have already
    // been caught as missing.
    if (value.isEmpty())
        return;
    out << YAML::Key << key << YAML::Value;
    emitText(out, value);
}

// The body goes between the opening map and ManifestType, so the type and version are the last
// keys of every file; the version is double-quoted so it stays a string, and a newline ends the
// text.
QByteArray document(const QString& schema, const std::function<void(YAML::Emitter&)>& body) {
    YAML::Emitter out;
    out.SetIndent(2);
    out << YAML::Comment(std::string("Created with Formhawk\nyaml-language-server: "
                                     "$schema=https://aka.ms/winget-manifest.") +
                         schema.toStdString() + "." + WingetManifestVersion + ".schema.json");
    out << YAML::Newline << YAML::BeginMap;
    body(out);
    out << YAML::Key << "ManifestType" << YAML::Value << schema.toStdString();
    out << YAML::Key << "ManifestVersion" << YAML::Value << YAML::DoubleQuoted
        << WingetManifestVersion;
    out << YAML::EndMap;
    return QByteArray(out.c_str()) + '\n';
}

void checkLength(PublishResult& r, const QString& caption, const QString& value, int least,
                 int most) {
    // An empty value is skipped here: it is either optional or already listed as missing.
    if (value.isEmpty())
        return;
    // Lengths count UTF-16 code units; a one-letter company name "X" is reported as shorter than
    // 2.
    if (value.size() < least)
        r.problems << QStringLiteral("The %1 must have at least %2 characters for winget")
                          .arg(caption)
                          .arg(least);
    else if (value.size() > most)
        r.problems << QStringLiteral(
                          "The %1 must have at most %2 characters for winget (it has %3)")
                          .arg(caption)
                          .arg(most)
                          .arg(value.size());
}

void checkAddress(PublishResult& r, const QString& caption, const QString& value) {
    // Besides the scheme and host check, an address longer than 2048 characters is refused.
    if (!value.isEmpty() && (!isWebAddress(value) || value.size() > 2048))
        r.problems
            << QStringLiteral("The %1 must be an http or https address for winget").arg(caption);
}

} // namespace

// "Zip Tool; archive, ZIP  tool, file_manager" gives "zip-tool", "archive" and "file-manager":
// commas and semicolons split, blanks and underscores become one hyphen, and duplicates after
// lowering are dropped.
QStringList wingetTags(const QString& keywords) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    static const QRegularExpression blanks(QStringLiteral("[\\s_]+"));
    QStringList tags;
    for (const QString& keyword : keywords.split(separators, Qt::SkipEmptyParts)) {
        const QString tag = keyword.trimmed().toLower().replace(blanks, QStringLiteral("-"));
        if (!tag.isEmpty() && !tags.contains(tag))
            tags << tag;
    }
    return tags;
}

PublishResult exportWinget(const ProductRecord& record, const ListingFacts& facts) {
    PublishResult r;
    r.format = QStringLiteral("winget manifests");
    ExportValues values(record, facts, r);
    // The order of these reads sets the order of the captions in the missing message.
    const QString identifier = values.fact(ListingFact::PackageIdentifier, true);
    const QString version = values.field(Field::Version, QStringLiteral("version"), true);
    const QString publisher =
        values.field(Field::CompanyName, QStringLiteral("company name"), true);
    const QString name = values.field(Field::ProductName, QStringLiteral("product name"), true);
    const QString license = values.fact(ListingFact::License, true);
    const QString summary =
        values.field(Field::ShortDesc, QStringLiteral("short description"), true);
    const QString description =
        values.field(Field::LongDesc, QStringLiteral("long description"), false);
    const QString publisherUrl =
        values.field(Field::CompanyURL, QStringLiteral("company home page URL"), false);
    const QString packageUrl =
        values.field(Field::ProductURL, QStringLiteral("product homepage"), false);
    const QString purchaseUrl = values.field(Field::OrderURL, QStringLiteral("order URL"), false);
    const QString author = values.field(Field::Author, QStringLiteral("author"), false);
    const QString releaseNotes = values.fact(ListingFact::ReleaseNotes, false);
    const QStringList tags = wingetTags(record.text(Field::Keywords));
    const QDate releaseDate = values.fileDate(false);

    struct Installer {
        QString label, url, architecture, type, sha256;
    };
    QList<Installer> installers;
    const QList<ListingDownload> downloads = facts.downloads();
    if (downloads.isEmpty())
        r.missing << QStringLiteral("download address (D/L URL 1)");
    // Every download needs all three of its per-download facts; any one missing is named with the
    // download's label.
    for (const ListingDownload& d : downloads)
        installers << Installer{d.label, d.url, values.fact(ListingFact::Architecture, true, d),
                                values.fact(ListingFact::InstallerType, true, d),
                                values.fact(ListingFact::InstallerSha256, true, d)};

    // The limits of the schemas.
    static const QRegularExpression identifierPattern(
        QStringLiteral("^[^.\\s\\\\/:*?\"<>|\\x01-\\x1f]{1,32}(\\.[^.\\s\\\\/:*?\"<>|\\x01-\\x1f]"
                       "{1,32}){1,7}$"));
    // Two to eight parts joined by full stops, each 1 to 32 characters, and 128 at most in all:
    // "Example.FastZip" passes, a single "FastZip" does not.
    if (!identifier.isEmpty() &&
        (!identifierPattern.match(identifier).hasMatch() || identifier.size() > 128))
        r.problems << QStringLiteral(
                          "The package identifier \"%1\" does not fit winget's pattern: two to "
                          "eight parts of 1 to 32 characters joined by full stops, without blanks "
                          "or \\ / : * ? \" < > |")
                          .arg(identifier);
    static const QRegularExpression versionPattern(
        QStringLiteral("^[^\\\\/:*?\"<>|\\x01-\\x1f]+$"));
    if (!version.isEmpty() && (!versionPattern.match(version).hasMatch() || version.size() > 128))
        r.problems << QStringLiteral("The version \"%1\" holds a character winget refuses "
                                     "(\\ / : * ? \" < > |)")
                          .arg(version);
    checkLength(r, QStringLiteral("company name"), publisher, 2, 256);
    checkLength(r, QStringLiteral("product name"), name, 2, 256);
    checkLength(r, QStringLiteral("SPDX licence id"), license, 3, 512);
    checkLength(r, QStringLiteral("short description"), summary, 3, 256);
    checkLength(r, QStringLiteral("release notes"), releaseNotes, 1, 10000);
    // Tags are counted after duplicates were dropped, so repeated keywords do not push the count
    // past 16.
    if (tags.size() > 16)
        r.problems << QStringLiteral("winget takes at most 16 tags; the keywords give %1")
                          .arg(tags.size());
    for (const QString& tag : tags)
        if (tag.size() > 40)
            r.problems
                << QStringLiteral("The tag \"%1\" is longer than winget's 40 characters").arg(tag);
    checkAddress(r, QStringLiteral("company home page URL"), publisherUrl);
    checkAddress(r, QStringLiteral("product homepage"), packageUrl);
    checkAddress(r, QStringLiteral("order URL"), purchaseUrl);
    static const QRegularExpression sha256Pattern(QStringLiteral("^[A-Fa-f0-9]{64}$"));
    for (const Installer& i : installers) {
        checkAddress(r, i.label, i.url);
        // The list is looked up again for the message so it names every architecture winget
        // accepts.
        if (!i.architecture.isEmpty() && !wingetArchitectures().contains(i.architecture))
            r.problems << QStringLiteral(
                              "The architecture of %1, \"%2\", is none winget knows (%3)")
                              .arg(i.label, i.architecture,
                                   wingetArchitectures().join(QStringLiteral(", ")));
        if (!i.type.isEmpty() && !wingetInstallerTypes().contains(i.type))
            r.problems << QStringLiteral(
                              "The installer type of %1, \"%2\", is none winget knows (%3)")
                              .arg(i.label, i.type,
                                   wingetInstallerTypes().join(QStringLiteral(", ")));
        // ZIP is a type winget knows, yet it is reported because the nested installer it needs is
        // not kept.
        if (i.type == QLatin1String("zip"))
            r.problems << QStringLiteral("%1 is a ZIP archive: winget needs the installer inside "
                                         "it named, which Formhawk does not keep; publish an "
                                         "installer or set another installer type")
                              .arg(i.label);
        if (!i.sha256.isEmpty() && !sha256Pattern.match(i.sha256).hasMatch())
            r.problems << QStringLiteral("The installer SHA-256 of %1 is not 64 hexadecimal digits")
                              .arg(i.label);
    }
    // Compares every pair: two installers sharing architecture and type, such as two x64 exe
    // files, are reported; an empty type was already listed as missing and is skipped.
    for (qsizetype a = 0; a < installers.size(); ++a)
        for (qsizetype b = a + 1; b < installers.size(); ++b)
            if (installers[a].architecture == installers[b].architecture &&
                installers[a].type == installers[b].type && !installers[a].type.isEmpty())
                r.problems << QStringLiteral("%1 and %2 are both %3 installers for %4: winget "
                                             "needs them to differ")
                                  .arg(installers[a].label, installers[b].label, installers[a].type,
                                       installers[a].architecture);
    if (!r.ok())
        return r;

    // winget shows the licence as written; a closed licence reads as a word.
    const QString shownLicense = license == QLatin1String("LicenseRef-Proprietary")
                                     ? QStringLiteral("Proprietary")
                                     : license;
    // Identifier and version open all three files.
    auto head = [&](YAML::Emitter& out) {
        emitPair(out, "PackageIdentifier", identifier);
        emitPair(out, "PackageVersion", version);
    };
    r.files << PublishFile{identifier + QStringLiteral(".yaml"),
                           document(QStringLiteral("version"), [&](YAML::Emitter& out) {
                               head(out);
                               emitPair(out, "DefaultLocale", DefaultLocale);
                           })};
    r.files << PublishFile{identifier + QStringLiteral(".locale.") + DefaultLocale +
                               QStringLiteral(".yaml"),
                           document(QStringLiteral("defaultLocale"), [&](YAML::Emitter& out) {
                               head(out);
                               emitPair(out, "PackageLocale", DefaultLocale);
                               emitPair(out, "Publisher", publisher);
                               emitPair(out, "PublisherUrl", publisherUrl);
                               // An author under 2 characters is left out rather than reported,
                               // and a description under 3 is left out while one over 10000 is cut
                               // to that length.
                               if (author.size() >= 2)
                                   emitPair(out, "Author", author);
                               emitPair(out, "PackageName", name);
                               emitPair(out, "PackageUrl", packageUrl);
                               emitPair(out, "License", shownLicense);
                               emitPair(out, "ShortDescription", summary);
                               if (description.size() >= 3)
                                   emitPair(out, "Description", description.left(10000));
                               // Each tag goes through emitText, so a tag such as "2d" is quoted
                               // and stays text.
                               if (!tags.isEmpty()) {
                                   out << YAML::Key << "Tags" << YAML::Value << YAML::BeginSeq;
                                   for (const QString& tag : tags)
                                       emitText(out, tag);
                                   out << YAML::EndSeq;
                               }
                               emitPair(out, "ReleaseNotes", releaseNotes);
                               emitPair(out, "PurchaseUrl", purchaseUrl);
                           })};
    r.files << PublishFile{identifier + QStringLiteral(".installer.yaml"),
                           document(QStringLiteral("installer"), [&](YAML::Emitter& out) {
                               head(out);
                               // The date appears only when the record gives a valid one, in ISO
                               // form such as 2024-05-01.
                               if (releaseDate.isValid())
                                   emitPair(out, "ReleaseDate", releaseDate.toString(Qt::ISODate));
                               out << YAML::Key << "Installers" << YAML::Value << YAML::BeginSeq;
                               for (const Installer& i : installers) {
                                   out << YAML::BeginMap;
                                   emitPair(out, "Architecture", i.architecture);
                                   emitPair(out, "InstallerType", i.type);
                                   emitPair(out, "InstallerUrl", i.url);
                                   // Hashes are written in upper case whatever case was kept.
                                   emitPair(out, "InstallerSha256", i.sha256.toUpper());
                                   out << YAML::EndMap;
                               }
                               out << YAML::EndSeq;
                           })};
    return r;
}

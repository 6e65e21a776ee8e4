#include "core/publish/listingfacts.h"

#include "core/records/productrecord.h"
#include "core/validation/releasecheck.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtEndian>
#include <algorithm>

QString listingFactKey(ListingFact fact) {
    switch (fact) {
    case ListingFact::PackageIdentifier:
        return QStringLiteral("package-identifier");
    case ListingFact::AppId:
        return QStringLiteral("app-id");
    case ListingFact::License:
        return QStringLiteral("license");
    case ListingFact::ReleaseNotes:
        return QStringLiteral("release-notes");
    case ListingFact::Architecture:
        return QStringLiteral("architecture");
    case ListingFact::InstallerType:
        return QStringLiteral("installer-type");
    case ListingFact::InstallerSha256:
        return QStringLiteral("installer-sha256");
    }
    return {};
}

QString listingFactCaption(ListingFact fact) {
    switch (fact) {
    case ListingFact::PackageIdentifier:
        return QStringLiteral("package identifier");
    case ListingFact::AppId:
        return QStringLiteral("application id");
    case ListingFact::License:
        return QStringLiteral("SPDX licence id");
    case ListingFact::ReleaseNotes:
        return QStringLiteral("release notes");
    case ListingFact::Architecture:
        return QStringLiteral("architecture");
    case ListingFact::InstallerType:
        return QStringLiteral("installer type");
    case ListingFact::InstallerSha256:
        return QStringLiteral("installer SHA-256");
    }
    return {};
}

bool isPerDownload(ListingFact fact) {
    return fact == ListingFact::Architecture || fact == ListingFact::InstallerType ||
           fact == ListingFact::InstallerSha256;
}

ListingFacts::ListingFacts(const ProductRecord& record, QList<SubmissionLog::ListingFact> kept)
    : m_companyName(record.text(Field::CompanyName).trimmed())
    , m_companyUrl(record.text(Field::CompanyURL).trimmed())
    , m_productName(record.text(Field::ProductName).trimmed())
    , m_version(record.text(Field::Version).trimmed())
    , m_programType(record.text(Field::ProgramType).trimmed())
    , m_longDescription(record.text(Field::LongDesc))
    , m_kept(std::move(kept)) {
    const QString first = record.text(Field::DownloadURL1).trimmed();
    const QString second = record.text(Field::DownloadURL2).trimmed();
    if (!first.isEmpty())
        m_downloads << ListingDownload{QStringLiteral("D/L URL 1"), first};
    if (!first.isEmpty() && !second.isEmpty())
        m_downloads << ListingDownload{QStringLiteral("D/L URL 2"), second};
}

QList<ListingDownload> ListingFacts::downloads() const {
    return m_downloads;
}

QString ListingFacts::scopeOf(ListingFact fact, const QString& url) const {
    if (isPerDownload(fact))
        return url;
    if (fact == ListingFact::ReleaseNotes)
        return m_version;
    return {};
}

const SubmissionLog::ListingFact* ListingFacts::find(ListingFact fact, const QString& scope) const {
    const QString key = listingFactKey(fact);
    for (const SubmissionLog::ListingFact& f : m_kept)
        if (f.name == key && f.scope == scope)
            return &f;
    return nullptr;
}

QString ListingFacts::userValue(ListingFact fact, const QString& url) const {
    const SubmissionLog::ListingFact* kept = find(fact, scopeOf(fact, url));
    return kept && !kept->proposed ? kept->value : QString();
}

ListingValue ListingFacts::proposal(ListingFact fact, const QString& url) const {
    const SubmissionLog::ListingFact* kept = find(fact, scopeOf(fact, url));
    if (kept && kept->proposed)
        return {kept->value, true, QStringLiteral("from the file the download check found")};
    switch (fact) {
    case ListingFact::PackageIdentifier:
        return {proposePackageIdentifier(m_companyName, m_productName), true,
                QStringLiteral("from the company and product names")};
    case ListingFact::AppId:
        return {proposeAppId(m_companyUrl, m_productName), true,
                QStringLiteral("from the company URL and the product name")};
    case ListingFact::License: {
        QString basis;
        const QString id = proposeLicense(m_programType, m_longDescription, &basis);
        return {id, true, basis};
    }
    case ListingFact::Architecture:
        return {proposeArchitecture(url, {}, {}), true, QStringLiteral("from the address")};
    case ListingFact::InstallerType:
        return {proposeInstallerType(url, {}, {}), true,
                QStringLiteral("from the address's file extension")};
    case ListingFact::ReleaseNotes:
    case ListingFact::InstallerSha256:
        break;
    }
    return {};
}

ListingValue ListingFacts::value(ListingFact fact, const QString& url) const {
    const QString set = userValue(fact, url);
    if (!set.isEmpty())
        return {set, false, {}};
    ListingValue proposed = proposal(fact, url);
    if (proposed.value.isEmpty())
        return {};
    return proposed;
}

namespace {

bool isLegalForm(QString word) {
    static const QSet<QString> forms{
        QStringLiteral("inc"),  QStringLiteral("ltd"),     QStringLiteral("llc"),
        QStringLiteral("gmbh"), QStringLiteral("corp"),    QStringLiteral("corporation"),
        QStringLiteral("co"),   QStringLiteral("limited"), QStringLiteral("gbr"),
        QStringLiteral("ag"),   QStringLiteral("sa"),      QStringLiteral("bv"),
        QStringLiteral("oy"),   QStringLiteral("ab"),      QStringLiteral("pty"),
        QStringLiteral("plc"),  QStringLiteral("srl"),     QStringLiteral("sarl"),
        QStringLiteral("ug"),   QStringLiteral("kg"),      QStringLiteral("lp")};
    word.remove(QRegularExpression(QStringLiteral("[.,]")));
    return forms.contains(word.toLower());
}

// The words of `name` joined with capitals; `breaks` ends a word and is
// left out.
QString joinedWords(const QString& name, const QRegularExpression& refused, bool dropLegalForm) {
    QStringList words = QString(name)
                            .replace(refused, QStringLiteral(" "))
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (dropLegalForm)
        while (words.size() > 1 && isLegalForm(words.last()))
            words.removeLast();
    QString out;
    for (QString w : words) {
        w.remove(QLatin1Char(','));
        if (w.isEmpty())
            continue;
        w[0] = w[0].toUpper();
        out += w;
    }
    return out;
}

// A part of an application id: ASCII letters, digits and underscores, not
// starting with a digit.
QString appIdPart(const QString& text) {
    QString out;
    for (QChar c : text)
        out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    if (!out.isEmpty() && out[0].isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

} // namespace

QString proposePackageIdentifier(const QString& companyName, const QString& productName) {
    // Blanks, punctuation that joins words and the refused characters all
    // end a word; an ampersand is kept by winget but reads badly in an id.
    static const QRegularExpression breaks(
        QStringLiteral("[.,\\s\\\\/:*?\"<>|\\x01-\\x1f&()\\[\\]{}]+"));
    const QString publisher = joinedWords(companyName, breaks, true).left(32);
    const QString product = joinedWords(productName, breaks, false).left(32);
    if (publisher.isEmpty() || product.isEmpty())
        return {};
    return publisher + QLatin1Char('.') + product;
}

QString proposeAppId(const QString& companyUrl, const QString& productName) {
    QString address = companyUrl.trimmed();
    if (address.isEmpty())
        return {};
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("https://"));
    const QUrl url(address);
    QString host = url.host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    if (host.isEmpty() || !host.contains(QLatin1Char('.')))
        return {};
    static const QRegularExpression notWord(QStringLiteral("[^A-Za-z0-9]+"));
    const QString product = appIdPart(joinedWords(productName, notWord, false));
    if (product.isEmpty())
        return {};
    const QStringList path = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList parts;
    if (host == QLatin1String("github.com") && !path.isEmpty()) {
        parts = {QStringLiteral("io"), QStringLiteral("github"), path.first()};
    } else if (host.endsWith(QLatin1String(".github.io"))) {
        parts = {QStringLiteral("io"), QStringLiteral("github"),
                 host.section(QLatin1Char('.'), 0, 0)};
    } else if (host == QLatin1String("sourceforge.net") && path.size() >= 2 &&
               path.first() == QLatin1String("projects")) {
        parts = {QStringLiteral("io"), QStringLiteral("sourceforge"), path.at(1)};
    } else if (host.endsWith(QLatin1String(".sourceforge.net")) ||
               host.endsWith(QLatin1String(".sourceforge.io"))) {
        parts = {QStringLiteral("io"), QStringLiteral("sourceforge"),
                 host.section(QLatin1Char('.'), 0, 0)};
    } else {
        const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        for (auto it = labels.crbegin(); it != labels.crend(); ++it)
            parts << *it;
    }
    QStringList id;
    for (const QString& p : parts) {
        const QString part = appIdPart(p);
        if (!part.isEmpty())
            id << part;
    }
    if (id.size() < 2)
        return {};
    id << product;
    return id.join(QLatin1Char('.'));
}

namespace {

struct NamedLicense {
    const char* pattern;
    const char* id;
};

// Licences named by one phrase, each with its own id.
const NamedLicense FixedLicenses[] = {
    {"\\bMIT\\s+licen[cs]e\\b|\\bMIT/X11\\b|\\(MIT\\)", "MIT"},
    {"\\bApache\\s+(?:Software\\s+)?Licen[cs]e,?\\s*(?:v|version\\s*)?2(?:\\.0)?|\\bApache[- "
     "]2\\.0\\b",
     "Apache-2.0"},
    {"\\b(?:Mozilla\\s+Public\\s+Licen[cs]e|MPL)\\s*(?:v|version\\s*)?2(?:\\.0)?\\b", "MPL-2.0"},
    {"\\bArtistic\\s+Licen[cs]e\\s*(?:v|version\\s*)?2(?:\\.0)?\\b", "Artistic-2.0"},
    {"\\b(?:BSD[- ]3[- ]Clause|3[- ]clause\\s+BSD|new\\s+BSD|modified\\s+BSD)\\b", "BSD-3-Clause"},
    {"\\b(?:BSD[- ]2[- ]Clause|2[- ]clause\\s+BSD|simplified\\s+BSD|FreeBSD\\s+licen[cs]e)\\b",
     "BSD-2-Clause"},
    {"\\bEUPL\\s*(?:v|version\\s*)?1\\.2\\b", "EUPL-1.2"},
    {"\\bISC\\s+licen[cs]e\\b", "ISC"},
    {"\\bzlib\\s+licen[cs]e\\b", "Zlib"},
    {"\\bthe\\s+Unlicense\\b", "Unlicense"},
    {"\\b(?:Eclipse\\s+Public\\s+Licen[cs]e|EPL)\\s*(?:v|version\\s*)?2(?:\\.0)?\\b", "EPL-2.0"},
};

struct GnuFamily {
    const char* pattern;
    const char* prefix;
};

// The GNU licences carry a version, and "or later" or not, after their name.
const GnuFamily GnuLicenses[] = {
    {"\\b(?:GNU\\s+)?Affero\\s+General\\s+Public\\s+Licen[cs]e|\\bAGPL", "AGPL"},
    {"\\b(?:GNU\\s+)?(?:Lesser|Library)\\s+(?:General\\s+)?Public\\s+Licen[cs]e|\\bLGPL", "LGPL"},
    {"\\b(?:GNU\\s+)?General\\s+Public\\s+Licen[cs]e|\\bGNU\\s+Public\\s+Licen[cs]e|\\bGPL", "GPL"},
};

QString gnuLicense(const QString& text, const GnuFamily& family) {
    const QRegularExpression name(QString::fromLatin1(family.pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression version(
        QStringLiteral(
            "^[\\s,]*(?:\\((?:A|L)?GPL\\)\\s*)?(?:v|version\\s*)?\\s*([123])(?:\\.(\\d))?"
            "(\\+|\\s*,?\\s*or\\s+(?:\\(at\\s+your\\s+option\\)\\s+)?(?:any\\s+)?later)?"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = name.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch v = version.match(text.mid(m.capturedEnd(), 60));
        if (!v.hasMatch())
            continue;
        const QString major = v.captured(1);
        QString number = major + QLatin1Char('.') +
                         (v.captured(2).isEmpty() ? QStringLiteral("0") : v.captured(2));
        const QString prefix = QString::fromLatin1(family.prefix);
        // The versions each licence has.
        if (prefix == QLatin1String("AGPL") && major != QLatin1String("3"))
            continue;
        if (prefix == QLatin1String("LGPL") && number != QLatin1String("2.0") &&
            number != QLatin1String("2.1") && number != QLatin1String("3.0"))
            continue;
        if (prefix == QLatin1String("GPL") && number != QLatin1String("1.0") &&
            number != QLatin1String("2.0") && number != QLatin1String("3.0"))
            continue;
        return prefix + QLatin1Char('-') + number +
               (v.captured(3).isEmpty() ? QStringLiteral("-only") : QStringLiteral("-or-later"));
    }
    return {};
}

} // namespace

QString proposeLicense(const QString& programType, const QString& longDescription, QString* basis) {
    const QString type = programType.trimmed().toLower();
    const bool closed = type == QLatin1String("shareware") || type == QLatin1String("commercial") ||
                        type == QLatin1String("demo") || type == QLatin1String("adware");
    if (!closed) {
        for (const GnuFamily& family : GnuLicenses) {
            const QString id = gnuLicense(longDescription, family);
            if (!id.isEmpty()) {
                if (basis)
                    *basis = QStringLiteral("named in the long description");
                return id;
            }
        }
        for (const NamedLicense& l : FixedLicenses) {
            const QRegularExpression re(QString::fromLatin1(l.pattern),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(longDescription).hasMatch()) {
                if (basis)
                    *basis = QStringLiteral("named in the long description");
                return QString::fromLatin1(l.id);
            }
        }
    }
    if (closed || type == QLatin1String("freeware") || type == QLatin1String("data only")) {
        if (basis)
            *basis = QStringLiteral("from the program type \"%1\"").arg(programType.trimmed());
        return QStringLiteral("LicenseRef-Proprietary");
    }
    return {};
}

namespace {

// The file name at the end of an address, in lower case.
QString fileNameOf(const QString& url) {
    return QUrl(url).path().section(QLatin1Char('/'), -1).toLower();
}

// The machine a Windows program is built for, from its PE header.
QString peMachine(const QByteArray& head) {
    if (head.size() < 0x40 || !head.startsWith("MZ"))
        return {};
    const quint32 offset = qFromLittleEndian<quint32>(head.constData() + 0x3C);
    if (offset > quint32(head.size() - 6) || head.mid(offset, 4) != QByteArray("PE\0\0", 4))
        return {};
    switch (qFromLittleEndian<quint16>(head.constData() + offset + 4)) {
    case 0x014C:
        return QStringLiteral("x86");
    case 0x8664:
        return QStringLiteral("x64");
    case 0xAA64:
        return QStringLiteral("arm64");
    case 0x01C4:
        return QStringLiteral("arm");
    default:
        return {};
    }
}

} // namespace

QString proposeArchitecture(const QString& url, const QByteArray& head, const QString& fileType) {
    const QString name = fileNameOf(url);
    static const QRegularExpression arm64(
        QStringLiteral("(?:^|[^a-z0-9])(?:arm64|aarch64)(?:[^a-z0-9]|$)"));
    static const QRegularExpression x64(
        QStringLiteral("(?:^|[^a-z0-9])(?:x64|x86_64|amd64|win64|64bit|64-bit)(?:[^a-z0-9]|$)"));
    static const QRegularExpression x86(
        QStringLiteral("(?:^|[^a-z0-9])(?:x86|i386|i686|win32|32bit|32-bit)(?:[^a-z0-9]|$)"));
    if (arm64.match(name).hasMatch())
        return QStringLiteral("arm64");
    if (x64.match(name).hasMatch())
        return QStringLiteral("x64");
    if (x86.match(name).hasMatch())
        return QStringLiteral("x86");
    const QString machine = peMachine(head);
    if (!machine.isEmpty())
        return machine;
    if (fileType.startsWith(QLatin1String("ZIP archive")) || name.endsWith(QLatin1String(".zip")))
        return QStringLiteral("neutral");
    return {};
}

QString proposeInstallerType(const QString& url, const QByteArray& head, const QString& fileType) {
    if (!fileType.isEmpty()) {
        if (fileType.startsWith(QLatin1String("Windows Installer package")))
            return QStringLiteral("msi");
        if (fileType.startsWith(QLatin1String("ZIP archive")))
            return fileNameOf(url).endsWith(QLatin1String(".msix")) ? QStringLiteral("msix")
                                                                    : QStringLiteral("zip");
        if (fileType.startsWith(QLatin1String("Windows program"))) {
            if (head.contains("Inno Setup"))
                return QStringLiteral("inno");
            if (head.contains("Nullsoft") || head.contains("NSIS"))
                return QStringLiteral("nullsoft");
            return QStringLiteral("exe");
        }
        return {};
    }
    const QString name = fileNameOf(url);
    if (name.endsWith(QLatin1String(".msi")))
        return QStringLiteral("msi");
    if (name.endsWith(QLatin1String(".msix")))
        return QStringLiteral("msix");
    if (name.endsWith(QLatin1String(".zip")))
        return QStringLiteral("zip");
    if (name.endsWith(QLatin1String(".exe")))
        return QStringLiteral("exe");
    return {};
}

QList<SubmissionLog::ListingFact> factsFromDownload(const ReleaseFileCheck& file) {
    QList<SubmissionLog::ListingFact> out;
    if (!file.download.complete())
        return out;
    out << SubmissionLog::ListingFact{listingFactKey(ListingFact::InstallerSha256), file.url,
                                      QString::fromLatin1(file.download.sha256.toHex()).toUpper(),
                                      false};
    const QString architecture = proposeArchitecture(file.url, file.download.head, file.fileType);
    if (!architecture.isEmpty())
        out << SubmissionLog::ListingFact{listingFactKey(ListingFact::Architecture), file.url,
                                          architecture, true};
    const QString type = proposeInstallerType(file.url, file.download.head, file.fileType);
    if (!type.isEmpty())
        out << SubmissionLog::ListingFact{listingFactKey(ListingFact::InstallerType), file.url,
                                          type, true};
    return out;
}

bool keepDownloadFacts(SubmissionLog& log, const QString& productName,
                       const QList<ReleaseFileCheck>& files) {
    const QList<SubmissionLog::ListingFact> kept = log.listingFacts(productName);
    auto userSet = [&kept](const SubmissionLog::ListingFact& f) {
        return std::any_of(kept.cbegin(), kept.cend(), [&f](const SubmissionLog::ListingFact& k) {
            return k.name == f.name && k.scope == f.scope && !k.proposed;
        });
    };
    for (const ReleaseFileCheck& file : files)
        for (const SubmissionLog::ListingFact& fact : factsFromDownload(file))
            if (!(fact.proposed && userSet(fact)) && !log.keepListingFact(productName, fact))
                return false;
    return true;
}

QList<QPair<QString, QString>> downloadsWithoutHash(const ListingFacts& facts) {
    QList<QPair<QString, QString>> out;
    for (const ListingDownload& d : facts.downloads())
        if (facts.value(ListingFact::InstallerSha256, d.url).isEmpty())
            out.append({d.label, d.url});
    return out;
}

QStringList wingetArchitectures() {
    return {QStringLiteral("x86"), QStringLiteral("x64"), QStringLiteral("arm"),
            QStringLiteral("arm64"), QStringLiteral("neutral")};
}

QStringList wingetInstallerTypes() {
    return {QStringLiteral("msix"),     QStringLiteral("msi"),     QStringLiteral("appx"),
            QStringLiteral("exe"),      QStringLiteral("zip"),     QStringLiteral("inno"),
            QStringLiteral("nullsoft"), QStringLiteral("wix"),     QStringLiteral("burn"),
            QStringLiteral("pwa"),      QStringLiteral("portable")};
}

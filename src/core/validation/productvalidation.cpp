/*
 * Builds the product details report. The synchronous validateProductDetails runs each check in a
 * fixed order and adds one line per problem through Problems; addresses are judged only through
 * the optional `urlFound` answer. The asynchronous overload sends the non-blank URL fields to a
 * UrlChecker and maps its answers back to fields by position before running the same checks. With
 * a PadRuleCheck, addPadRuleReport writes the record's PAD file, checks it against the rules and
 * adds a separate section and notes to the same report.
 */
#include "core/validation/productvalidation.h"

#include "core/exchange/conversions.h"
#include "core/exchange/padreader.h"
#include "core/exchange/padrules.h"
#include "core/records/platformlist.h"
#include "core/records/productrecord.h"
#include "platform/urlchecker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace {

// Blank means nothing is left after trimControls.
bool isBlank(const QString& text) {
    return trimControls(text).isEmpty();
}

// Appends one report line and counts it.
class Problems {
public:
    // Holds a reference: the report must outlive this object.
    explicit Problems(ValidationReport& report)
        : m_report(report) {}
    void add(const QString& message) {
        m_report.problems += QStringLiteral("* ") + message + QStringLiteral(".\r\n");
        ++m_report.problemCount;
    }

private:
    ValidationReport& m_report;
};

// The two report messages for one URL field.
struct UrlCheckTexts {
    Field field;
    const char* missing;  // when the field is blank; nullptr when that is allowed
    const char* notFound; // when the address is not found
};

// Only the eight URL fields have texts; for Download URL 2 and the order page `missing` is null,
// so a blank one is no problem.
constexpr UrlCheckTexts urlTexts(Field field) {
    switch (field) {
    case Field::CompanyURL:
        return {field, "No Company Home Page",
                "Company Home Page not found (have you uploaded the file to the web?)"};
    case Field::ProductURL:
        return {field, "No Product Home Page",
                "Product Home Page not found (have you uploaded the file to the web?)"};
    case Field::DownloadURL1:
        return {field, "No Download URL 1",
                "Download URL 1 not found (have you uploaded the file to the web?)"};
    case Field::DownloadURL2:
        return {field, nullptr,
                "Download URL 2 not found (have you uploaded the file to the web?)"};
    case Field::ScreenshotURL:
        return {field, "No Screenshot URL",
                "Screenshot URL not found (have you uploaded the file to the web?)"};
    case Field::PadURL:
        return {field, "No PAD file URL",
                "PAD file URL not found (have you uploaded the file to the web?)"};
    case Field::IconURL:
        return {field, "No Icon URL",
                "Icon URL not found (have you uploaded the file to the web?)"};
    case Field::OrderURL:
        return {field, nullptr,
                "Order form URL not found (have you uploaded the file to the web?)"};
    default:
        return {field, nullptr, nullptr};
    }
}

// The digit's value 0 to 15, or -1 for any other character.
int hexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

// With no name the text starts with the count, e.g. "0 problems were found:". Since each problem
// line ends in CR LF, the extra CR LF before the PAD section makes an empty line; it is left out
// when there are no problem lines.
QString ValidationReport::text() const {
    const QString name = trimControls(productName);
    QString text = (name.isEmpty() ? QString() : name + QStringLiteral(": ")) +
                   QString::number(problemCount) +
                   (problemCount == 1 ? QStringLiteral(" problem was found:")
                                      : QStringLiteral(" problems were found:")) +
                   QStringLiteral("\r\n\r\n") + problems;
    if (!padRuleSection.isEmpty())
        text += (problems.isEmpty() ? QString() : QStringLiteral("\r\n")) + padRuleSection;
    if (!notes.isEmpty())
        text += QStringLiteral("\r\n") + notes;
    return text;
}

QString noProblemsTitle() {
    return QStringLiteral("No problems detected");
}

QString noProblemsText() {
    return QStringLiteral(
        "The product details appear to meet the PAD standards, and the URLs seem to be valid.");
}

// Only spaces are skipped at the start, and nothing may follow the digits, so "12 " and "\t12"
// give nothing.
std::optional<qint32> parseWholeNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // "$" and "x" are checked before "0x": "0x1F" is not a "$"/"x" start, so the second branch
    // takes both characters.
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') ||
                  text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing after the sign or prefix, as in "-" or "0x", gives nothing.
    if (i == n)
        return std::nullopt;
    // The magnitude may reach 2^31 for a negative number only.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 value = 0;
    for (; i < n; ++i) {
        const int digit = hexDigit(text[i]);
        // A digit is rejected when it is not valid in the base, so "1A" fails in decimal.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Checked after every digit, so the value never exceeds 2^31 before the next multiply and
        // cannot overflow qint64.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -value : value);
}

QStringList unknownPlatforms(const QString& platformsText) {
    return unknownPlatformPieces(platformsText);
}

namespace {

// The URL elements of a 3.11 file that must start with http:// (the order
// page may be https://).
constexpr const char* HttpOnlyPaths311[] = {
    "XML_DIZ_INFO/Company_Info/Company_WebSite_URL",
    "XML_DIZ_INFO/Web_Info/Application_URLs/Application_Info_URL",
    "XML_DIZ_INFO/Web_Info/Application_URLs/Application_Screenshot_URL",
    "XML_DIZ_INFO/Web_Info/Application_URLs/Application_Icon_URL",
    "XML_DIZ_INFO/Web_Info/Application_URLs/Application_XML_File_URL",
    "XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL",
    "XML_DIZ_INFO/Web_Info/Download_URLs/Secondary_Download_URL"};

// Matches on the last path segment only, so a leaf name such as Primary_Download_URL is enough.
bool httpOnly311(const QString& name) {
    for (const char* path : HttpOnlyPaths311)
        if (QLatin1String(path).endsWith(QLatin1Char('/') + name))
            return true;
    return false;
}

// A value as the report quotes it: at most 80 characters, line breaks shown.
QString quotedValue(const QString& value) {
    // CR LF is replaced first so it becomes one "\n", not two; a 100-character value is cut to 77
    // characters plus "...", 80 in all.
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    v.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    if (v.size() > 80)
        v = v.left(77) + QStringLiteral("...");
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

void addPadRuleReport(const ProductRecord& record, const PadRuleCheck& check,
                      ValidationReport& report) {
    // The file is written with no padmap URL, in the checked version and with the user's identity,
    // then decoded so the rules see text.
    const bool v40 = check.version == PadVersion::V40;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePad(record, QString(), buffer, QLocale(), check.version, check.identity);
    const QString file = decodePadFile(buffer.data());

    QStringList lines;
    QStringList notes;
    auto fail = [&](const QString& line) {
        lines << QStringLiteral("* ") + line + QStringLiteral(".\r\n");
    };
    for (const PadRuleFailure& f : checkPadRules(padRules40(), file, !v40)) {
        // An empty PublisherID or AppID is no problem; for 4.0 one note is added below instead.
        const bool identity =
            f.name == QLatin1String("PublisherID") || f.name == QLatin1String("AppID");
        if (identity && f.value.isEmpty())
            continue; // one note below
        // Windows names for which isNewerWindowsName holds are dropped from the value. If any were
        // dropped, a note is added and the failure is forgiven when nothing else is left or the
        // rest meets the rule; otherwise it is reported as usual.
        if (f.name == QLatin1String("Program_OS_Support")) {
            QStringList listed;
            for (const QString& name : f.value.split(QLatin1Char(',')))
                if (!isNewerWindowsName(name))
                    listed << name;
            // The rule for the element, the last one with its name if several match.
            const PadRule* rule = nullptr;
            for (const PadRule& r : padRules40())
                if (r.name == f.name)
                    rule = &r;
            if (listed.size() < f.value.split(QLatin1Char(',')).size()) {
                notes << QStringLiteral(
                    "Note: the PAD 4.0 list of operating systems has no name for Windows 8.1, "
                    "10 or 11; the file names them as the record does.\r\n");
                if (rule && (listed.isEmpty() || rule->accepts(listed.join(QLatin1Char(',')))))
                    continue;
            }
        }
        if (!v40 && httpOnly311(f.name) &&
            f.value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            continue; // judged by the 3.11 URL rule below
        fail(QStringLiteral("%1: %2 does not meet the rule \"%3\"")
                 .arg(f.title, quotedValue(f.value), f.documentation));
    }
    if (!v40) {
        for (const char* path : HttpOnlyPaths311) {
            const QString value = padValueAt(file, QLatin1String(path));
            if (value.isEmpty() || value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
                continue;
            QString title = QLatin1String(path).mid(QLatin1String(path).lastIndexOf('/') + 1);
            for (const PadRule& r : padRules40())
                if (r.path == QLatin1String(path))
                    title = r.title;
            fail(QStringLiteral("%1: %2 does not meet the PAD 3.11 rule \"URL http:// only\"; "
                                "export PAD 4.0, which accepts https://")
                     .arg(title, quotedValue(value)));
        }
    } else if (trimControls(check.identity.publisherId).isEmpty() ||
               trimControls(check.identity.appId).isEmpty()) {
        notes << QStringLiteral(
            "Note: PublisherID and AppID are handed out by a PAD repository; they are left "
            "empty and not counted as problems until you enter them in the PAD Files "
            "dialog.\r\n");
    }
    // Notes are appended to any already in the report, while the PAD section below replaces the
    // old one.
    notes.removeDuplicates();
    report.notes += notes.join(QString());
    // With no failures the section and counts stay as they were; the notes are kept all the same.
    if (lines.isEmpty())
        return;
    report.padRuleSection = QStringLiteral("The PAD %1 file of this product breaks these rules of "
                                           "the PAD format:\r\n")
                                .arg(padVersionName(check.version)) +
                            lines.join(QString());
    // Each failed rule counts as one problem in the report's total.
    report.padRuleFailures = int(lines.size());
    report.problemCount += int(lines.size());
}

// Follows ValidatedUrlFields, so this list and the URLs sent to the checker share their order.
QList<Field> urlFieldsToCheck(const EditorTexts& texts) {
    QList<Field> fields;
    for (Field f : ValidatedUrlFields)
        if (!isBlank(texts[f]))
            fields << f;
    return fields;
}

ValidationReport validateProductDetails(const EditorTexts& texts,
                                        const std::function<bool(Field)>& urlFound,
                                        const std::optional<PadRuleCheck>& rules) {
    ValidationReport report;
    report.productName = texts[Field::ProductName];
    // True only when a non-empty `urlFound` was given.
    report.urlsChecked = static_cast<bool>(urlFound);
    Problems problems(report);
    auto required = [&](Field f, const char* message) {
        if (isBlank(texts[f]))
            problems.add(QLatin1String(message));
    };
    // A blank field gets its `missing` message if it has one; a filled field is reported only when
    // `urlFound` exists and says not found.
    auto address = [&](Field f) {
        const UrlCheckTexts t = urlTexts(f);
        if (isBlank(texts[f])) {
            if (t.missing)
                problems.add(QLatin1String(t.missing));
        } else if (urlFound && !urlFound(f)) {
            problems.add(QLatin1String(t.notFound));
        }
    };

    // The calls below set the order of the report lines.
    required(Field::CompanyName, "No Company Name");
    required(Field::Phone, "No Phone Number");
    required(Field::Author, "No Author Name");
    required(Field::Email, "No Contact Email");
    address(Field::CompanyURL);
    required(Field::ProductName, "No Product Name");
    required(Field::Version, "No Version Number");
    // "0", "-5", "abc" and an empty field are invalid; "$10" is 16 and valid.
    const std::optional<qint32> size = parseWholeNumber(texts[Field::FileSize]);
    if (!size || *size < 1)
        problems.add(QStringLiteral("Invalid file size"));
    // A date equal to the date of day count 0 is reported as invalid.
    if (dayCountToDate(texts.fileDate) == dayCountToDate(0))
        problems.add(QStringLiteral("Invalid file date"));
    required(Field::ShortDesc, "No short product description");
    required(Field::LongDesc, "No long product description");
    required(Field::Platforms, "No platforms");
    required(Field::Keywords, "No keywords");
    address(Field::ProductURL);
    required(Field::Price, "No price (set to 0 if free)");
    // All unknown pieces share one problem line, so they count as one problem; a piece with a
    // known spelling adds it, as in "\"win10\" (expected \"...\")".
    const QStringList unknown = unknownPlatforms(texts[Field::Platforms]);
    if (!unknown.isEmpty()) {
        QStringList quoted;
        for (const QString& piece : unknown) {
            const QString expected = expectedPlatformSpelling(piece);
            quoted << QLatin1Char('"') + piece + QLatin1Char('"') +
                          (expected.isEmpty() ? QString()
                                              : QStringLiteral(" (expected \"%1\")").arg(expected));
        }
        problems.add(
            QStringLiteral("Warning, the following platforms may not meet the PAD standard: \r\n") +
            quoted.join(QStringLiteral(", ")));
    }
    address(Field::DownloadURL1);
    address(Field::DownloadURL2);
    address(Field::ScreenshotURL);
    address(Field::PadURL);
    address(Field::IconURL);
    address(Field::OrderURL);
    // The record is rebuilt from the editor texts, and the PAD rule failures follow all other
    // problems.
    if (rules) {
        ProductRecord record;
        storeEditorTexts(texts, record);
        addPadRuleReport(record, *rules, report);
    }
    return report;
}

void validateProductDetails(const EditorTexts& texts, UrlChecker* checker, QObject* context,
                            std::function<void(const ValidationReport&)> done,
                            const std::optional<PadRuleCheck>& rules) {
    // Without a checker the report is still delivered later, from the event loop, on `context` or
    // else the application object.
    if (!checker) {
        QObject* receiver = context ? context : QCoreApplication::instance();
        QTimer::singleShot(0, receiver, [texts, rules, done = std::move(done)] {
            done(validateProductDetails(texts, nullptr, rules));
        });
        return;
    }
    // The answers are paired with the fields by position, as far as both lists go; a field without
    // an answer counts as not found.
    const QList<Field> fields = urlFieldsToCheck(texts);
    QStringList urls;
    for (Field f : fields)
        urls << texts[f];
    checker->check(urls, context,
                   [texts, fields, rules, done = std::move(done)](const QList<UrlCheck>& results) {
                       QHash<Field, bool> found;
                       for (qsizetype i = 0; i < fields.size() && i < results.size(); ++i)
                           found.insert(fields[i], results[i].found());
                       // `found` is captured by reference; the synchronous call uses it only
                       // before it returns.
                       done(validateProductDetails(
                           texts, [&found](Field f) { return found.value(f, false); }, rules));
                   });
}

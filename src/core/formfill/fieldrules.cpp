/*
 * Decides which editor value belongs in one web form element and produces that value. Each field
 * kind from PadFile to LicenceType owns one entry in a static rule table. A rule is a list of
 * alternatives, each an AND of clauses, and each clause an OR of keyword tests on the element's
 * upper-cased NAME or TYPE. classifyField picks the precedence list for the element's tag and
 * returns the first kind whose rule holds; inputs first get a chance at PadFile, and selection
 * lists are judged by name alone. fieldValue then maps the kind to an editor text, and it expects
 * fillTexts to have put the formatted file date in place first.
 */
#include "core/formfill/fieldrules.h"

#include "core/records/dateformat.h"

#include <QLocale>
#include <vector>

namespace formfill {
namespace {

// One test of a rule: a keyword against Name (or, in one place, Type).
enum class Subject { Name, Type };
// NotEquals is only useful inside an alternative with other clauses, where it rules out one exact
// name that the other tests would accept.
enum class Match { Contains, Equals, NotEquals };

// A single keyword test. The comparison is case-sensitive, so it only matches names that were
// upper-cased with asciiUpper beforehand.
struct Test {
    Subject subject;
    Match match;
    const char* keyword;
};

// Any one of its tests holds.
struct Clause {
    // Implicit, so that a bare Test in the table, or in an Alternative's brace list, becomes a
    // one-test clause.
    Clause(Test t)
        : anyOf{t} {}
    // Explicit, so that a vector of tests is never taken for a list of clauses; anyOf() is the
    // builder that uses it.
    explicit Clause(std::vector<Test> tests)
        : anyOf(std::move(tests)) {}
    std::vector<Test> anyOf;
};

// All of its clauses hold.
struct Alternative {
    // Implicit, so that a lone test in a rule's list is a whole alternative and the rule holds
    // whenever that one test does.
    Alternative(Test t)
        : allOf{Clause(t)} {}
    // A braced list in the table, such as {has("PROG"), has("NAME")}, lands here. Every clause
    // must hold, so that example needs both words in the name.
    Alternative(std::initializer_list<Clause> clauses)
        : allOf(clauses) {}
    std::vector<Clause> allOf;
};

// A rule holds when any one of its alternatives does; they are tried in
// order.
struct Rule {
    // The public function that checks this rule, kept beside it for reading the table.
    const char* name;
    // Tried in order, stopping at the first one that holds.
    std::vector<Alternative> alternatives;
};

// Builders that keep the table short: has is a substring test on NAME, is and isNot are whole-name
// comparisons, and typeIs is a whole comparison on TYPE.
Test has(const char* k) {
    return {Subject::Name, Match::Contains, k};
}
Test is(const char* k) {
    return {Subject::Name, Match::Equals, k};
}
Test isNot(const char* k) {
    return {Subject::Name, Match::NotEquals, k};
}
Test typeIs(const char* k) {
    return {Subject::Type, Match::Equals, k};
}
// Builds a single clause from two tests. Inside a braced alternative it expresses (A or B) and C.
Clause anyOf(Test a, Test b) {
    return Clause(std::vector<Test>{a, b});
}

// The one table of rules, in FieldKind order from PadFile (None has no rule
// and SubmitType is recognised by select name only).
const std::vector<Rule>& rules() {
    // clang-format off
    static const std::vector<Rule> table{
        {"isPadFileField", {has("PAD"), has("XML")}},
        {"isProductNameField", {{has("TITLE"), isNot("SUBTITLE")}, {has("PROG"), has("NAME")},
            is("PROGN"), is("SOFTWARE"), is("TXTNAME"), is("PROGRAMMA"), is("GAMENAME"),
            is("APPNAME"), is("PROGRAM_TITLE"), is("PROGRAMTITLE"), has("_NAME"), is("PRODUCT"),
            {has("APPLICATION"), has("NAME")}}},
        {"isVersionField", {has("VERS"), is("NUMBER"), is("SUBTITLE")}},
        {"isFileSizeField", {has("SIZE")}},
        {"isCompanyHomePageField", {has("PUBLISHER HOMEPAGE"), {has("COMPANY"), has("PAGE")},
            {anyOf(has("PUBLISHER"), has("COMPANY")), has("URL")},
            {has("AUTHOR"), has("SITE")}}},
        {"isProductHomePageField", {has("HOMEPAGE"), has("HOME PAGE"), is("HURL"), is("HOMEURL"),
            is("HOME_URL"), is("WEBADDRESS"), is("WWW"), is("WEBPAGE"), is("WEBSITE"),
            is("DESC_URL"), is("WEB_SITE"), is("HOME_PAGE"), is("WEB SITE"), is("PCKG_APPURL"),
            is("P_HP"), {has("SOFTWARE"), has("INFORMATION")}}},
        {"isDownloadField", {has("DOWNLOAD"), is("URL"), is("DIRECTURL"), is("LOCATION"),
            has("FILEPATH"), is("FTP"), is("URLS"), is("LOCATION_URL"), is("UP_URL"), has("_DOWN"),
            has("_PATH"), is("TXTFILE"), is("FILENAME"), is("FILEURL"), is("FILE_URL")}},
        {"isShortDescField", {{anyOf(has("SHORT"), has("BRIEF")), has("DESCRIPTION")}, is("SHORTD"),
            has("_SHORT"), has("_DESC1"), has("SHORTDESC"), is("SDESCRIPTION"), is("SUMMARY"),
            has("80CHAR")}},
        {"isLongDescField", {{anyOf(has("LONG"), has("FULL")), has("DESCRIPTION")}, is("LONGD"),
            is("DESCRIPTION"), is("DESCRIPTION:"), is("PROGRAMDESCRIPTION"),
            is("GAMEDESCRIPTION"), is("SOFTWARE DESCRIPTION"), is("FULL_DESCRIPTION"),
            has("_OPIS"), has("_DESC2"), has("LONGDESC"), is("LDESCRIPTION"), is("DES"),
            is("APPLICATION DESCRIPTION"), has("2000CHAR")}},
        {"isScreenshotField", {has("SCREEN"), is("IMAGE_LOCATION")}},
        {"isPriceField", {has("PRICE"), is("PRICING"), has("COST"), is("MULTI2")}},
        {"isOrderField", {has("TXTPURCHASEURL"), is("PASS"), typeIs("PASSWORD"), has("_REG"),
            {has("SOFTWARE"), has("ORDER")}}},
        {"isRequirementsField", {has("REQUIRE"), is("MINR"), has("REQUIRMENTS")}},
        {"isAuthorField", {is("AUTHORNAME"), is("NAME"), is("LAST_NAME"), is("REALNAME"),
            has("AUTHORS NAME"), has("SUBMITTED BY"), is("SUBMITTER"), has("AUTOR")}},
        {"isCompanyNameField", {{anyOf(has("COMPANY"), has("PUBLISHER")), has("NAME")}, is("CN"),
            is("COMPANY"), is("PUBLISHER"), is("ORGANIZATION"), is("COMPANY NAME"),
            is("P_SUBM")}},
        {"isContactNameField", {{has("CONTACT"), has("NAME")}}},
        {"isEmailField", {has("MAIL"), is("SUBMIT_BY"), is("FROM")}},
        {"isFileDateField", {has("DATE"), is("WHEN")}},
        {"isKeywordsField", {has("KEY")}},
        {"isLimitationsField", {has("LIMITATIONS")}},
        {"isIconField", {has("ICON")}},
        {"isPlatformsField", {has("PLATFORM"), is("OS"), has("OPERATING SYSTEM"),
            has("OPERATINGSYSTEM"), is("OSID"), is("O_S"), is("SYSTEM"), is("OSS"), has("_OS"),
            is("OPERSYS")}},
        {"isPhoneField", {has("PHONE")}},
        {"isLicenceTypeField", {has("LICENCE"), has("LICENSE"), is("PTYPE"), is("TYPE"),
            has("_LIC")}},
    };
    // clang-format on
    return table;
}

bool holds(const Test& t, const QString& name, const QString& type) {
    // TYPE is read only for tests built with typeIs.
    const QString& subject = t.subject == Subject::Name ? name : type;
    // The table's keywords are ASCII literals, so they are wrapped as a Latin-1 view for QString
    // to compare against directly.
    const QLatin1String keyword(t.keyword);
    switch (t.match) {
    case Match::Contains:
        return subject.contains(keyword);
    case Match::Equals:
        return subject == keyword;
    case Match::NotEquals:
        return subject != keyword;
    }
    // Reached only if match holds a value outside the three enumerators.
    return false;
}

// Alternatives are ORed and the clauses within one are ANDed, and the function returns at the
// first alternative that holds. For NAME "PUBLISHER_URL", the CompanyHomePage rule fails its first
// two alternatives. Its third then holds, because PUBLISHER satisfies the anyOf clause and URL
// satisfies the second clause.
bool ruleHolds(FieldKind kind, const QString& name, const QString& type) {
    // The table starts at PadFile, so PadFile maps to 0 and LicenceType to 23. Kinds outside that
    // range, None included, give no valid index and trip the assertion in debug builds.
    const auto index = static_cast<size_t>(kind) - static_cast<size_t>(FieldKind::PadFile);
    Q_ASSERT(index < rules().size());
    for (const Alternative& alternative : rules()[index].alternatives) {
        bool all = true;
        for (const Clause& clause : alternative.allOf) {
            bool any = false;
            // Once one test holds, the || skips the remaining tests of the clause.
            for (const Test& t : clause.anyOf)
                any = any || holds(t, name, type);
            all = all && any;
        }
        if (all)
            return true;
    }
    return false;
}

// Precedence for inputs (after the PAD rule, which has its own conditions)
// and for text areas: the first kind whose rule holds.
const FieldKind InputSteps[]{
    // Earlier kinds win when several rules hold. NAME "SUBTITLE" fails ProductName, whose TITLE
    // alternative excludes that exact name, and then matches Version through is("SUBTITLE").
    // LongDesc is absent from this list, so an input never gets that kind, and PadFile is decided
    // before the list is consulted.
    FieldKind::ProductName,
    FieldKind::Version,
    FieldKind::FileSize,
    FieldKind::CompanyHomePage,
    FieldKind::ProductHomePage,
    FieldKind::Download,
    FieldKind::ShortDesc,
    FieldKind::Screenshot,
    FieldKind::Price,
    FieldKind::Order,
    FieldKind::Requirements,
    FieldKind::Author,
    FieldKind::CompanyName,
    FieldKind::ContactName,
    FieldKind::Email,
    FieldKind::FileDate,
    FieldKind::Keywords,
    FieldKind::Limitations,
    FieldKind::Icon,
    FieldKind::Platforms,
    FieldKind::Phone,
    FieldKind::LicenceType,
};
// Text areas consider only these five kinds. ShortDesc comes before LongDesc, so
// "SHORT_DESCRIPTION" stops at ShortDesc, while plain "DESCRIPTION" passes no ShortDesc test and
// lands on LongDesc.
const FieldKind TextAreaSteps[]{
    FieldKind::ShortDesc, FieldKind::LongDesc, FieldKind::Requirements,
    FieldKind::Keywords,  FieldKind::Download,
};

// Walks a precedence list in order and returns the first kind whose rule holds for the field's
// NAME and TYPE, or None when no rule does.
template <size_t N> FieldKind firstMatch(const FieldKind (&steps)[N], const FormField& f) {
    for (const FieldKind kind : steps)
        if (ruleHolds(kind, f.name, f.type))
            return kind;
    return FieldKind::None;
}

// Selection lists bypass the rule table and are judged by the normalised name alone. LISTING gives
// SubmitType. An exact TYPE or PTYPE, or any name containing LICENCE or LICENSE, gives
// LicenceType. Every other name, SENDCODE and OS included, gives None.
FieldKind classifySelect(const QString& name) {
    if (name == QLatin1String("SENDCODE") || name == QLatin1String("OS"))
        return FieldKind::None;
    if (name == QLatin1String("LISTING"))
        return FieldKind::SubmitType;
    if (name == QLatin1String("TYPE") || name == QLatin1String("PTYPE") ||
        name.contains(QLatin1String("LICENCE")) || name.contains(QLatin1String("LICENSE")))
        return FieldKind::LicenceType;
    return FieldKind::None;
}

} // namespace

// Looks the name up by the enum's integer value, so the array must list every kind in enum order.
// A kind added to FieldKind needs its name at the same position here.
const char* fieldKindName(FieldKind kind) {
    static const char* const names[]{"None",
                                     "PadFile",
                                     "ProductName",
                                     "Version",
                                     "FileSize",
                                     "CompanyHomePage",
                                     "ProductHomePage",
                                     "Download",
                                     "ShortDesc",
                                     "LongDesc",
                                     "Screenshot",
                                     "Price",
                                     "Order",
                                     "Requirements",
                                     "Author",
                                     "CompanyName",
                                     "ContactName",
                                     "Email",
                                     "FileDate",
                                     "Keywords",
                                     "Limitations",
                                     "Icon",
                                     "Platforms",
                                     "Phone",
                                     "LicenceType",
                                     "SubmitType",
                                     "Category",
                                     "DownloadURL2",
                                     "Address",
                                     "Address2",
                                     "City",
                                     "State",
                                     "Zip",
                                     "Country",
                                     "AuthorFirstName",
                                     "AuthorLastName",
                                     "DateDay",
                                     "DateMonth",
                                     "DateYear",
                                     "SizeUnit"};
    // The 40 entries cover None at index 0 through SizeUnit.
    return names[static_cast<int>(kind)];
}

// Works on a copy and changes only the 26 ASCII lower-case letters. Unlike QChar::toUpper, it
// leaves accented and other non-ASCII letters as they are, so those never match the all-ASCII rule
// keywords.
QString asciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// clang-format off
bool isPadFileField(const QString& n, const QString& t) { return ruleHolds(FieldKind::PadFile, n, t); }
// Each wrapper tests one table rule, selected by its kind. The kinds passed must stay within
// PadFile to LicenceType for ruleHolds to find a valid index.
bool isProductNameField(const QString& n, const QString& t) { return ruleHolds(FieldKind::ProductName, n, t); }
bool isVersionField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Version, n, t); }
bool isFileSizeField(const QString& n, const QString& t) { return ruleHolds(FieldKind::FileSize, n, t); }
bool isCompanyHomePageField(const QString& n, const QString& t) { return ruleHolds(FieldKind::CompanyHomePage, n, t); }
bool isProductHomePageField(const QString& n, const QString& t) { return ruleHolds(FieldKind::ProductHomePage, n, t); }
bool isDownloadField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Download, n, t); }
bool isShortDescField(const QString& n, const QString& t) { return ruleHolds(FieldKind::ShortDesc, n, t); }
bool isLongDescField(const QString& n, const QString& t) { return ruleHolds(FieldKind::LongDesc, n, t); }
bool isScreenshotField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Screenshot, n, t); }
bool isPriceField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Price, n, t); }
bool isOrderField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Order, n, t); }
bool isRequirementsField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Requirements, n, t); }
bool isAuthorField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Author, n, t); }
bool isCompanyNameField(const QString& n, const QString& t) { return ruleHolds(FieldKind::CompanyName, n, t); }
bool isContactNameField(const QString& n, const QString& t) { return ruleHolds(FieldKind::ContactName, n, t); }
bool isEmailField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Email, n, t); }
bool isFileDateField(const QString& n, const QString& t) { return ruleHolds(FieldKind::FileDate, n, t); }
bool isKeywordsField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Keywords, n, t); }
bool isLimitationsField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Limitations, n, t); }
bool isIconField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Icon, n, t); }
bool isPlatformsField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Platforms, n, t); }
bool isPhoneField(const QString& n, const QString& t) { return ruleHolds(FieldKind::Phone, n, t); }
bool isLicenceTypeField(const QString& n, const QString& t) { return ruleHolds(FieldKind::LicenceType, n, t); }
// clang-format on

FieldKind classifyField(const FormField& field, bool padUrlEmpty) {
    // Tags, names and types are compared case-sensitively against upper-case text, so the caller
    // must have passed them through asciiUpper.
    if (field.tag == QLatin1String("INPUT")) {
        // PadFile needs three things at once: the PAD rule holds, the input is not hidden, and
        // there is a PAD URL to write. When any of them fails, the input falls through to
        // InputSteps, which has no PadFile entry, and takes the first other kind whose rule holds.
        if (isPadFileField(field.name, field.type) && field.type != QLatin1String("HIDDEN") &&
            !padUrlEmpty)
            return FieldKind::PadFile;
        return firstMatch(InputSteps, field);
    }
    // Text areas use their own shorter list, and the PAD rule is never tried for them.
    if (field.tag == QLatin1String("TEXTAREA"))
        return firstMatch(TextAreaSteps, field);
    if (field.tag == QLatin1String("SELECT"))
        return classifySelect(field.name);
    // Any tag other than the three compared above gives None.
    return FieldKind::None;
}

// Maps each kind directly to one editor field; the tag matters only for Download. Kinds that only
// the smart recognition produces still map to their editor text here, except the element-specific
// parts at the end.
QString fieldValue(FieldKind kind, const QString& tag, const EditorTexts& texts) {
    switch (kind) {
    case FieldKind::None:
        return {};
    case FieldKind::PadFile:
        // PadFile writes the PAD URL text.
        return texts[Field::PadURL];
    case FieldKind::ProductName:
        return texts[Field::ProductName];
    case FieldKind::Version:
        return texts[Field::Version];
    case FieldKind::FileSize:
        return texts[Field::FileSize];
    case FieldKind::CompanyHomePage:
        return texts[Field::CompanyURL];
    case FieldKind::ProductHomePage:
        return texts[Field::ProductURL];
    case FieldKind::Download:
        // Only a text area gets both URLs joined by a CR LF break. An input always gets URL1
        // alone, and so does a text area when URL2 is empty.
        if (tag == QLatin1String("TEXTAREA") && !texts[Field::DownloadURL2].isEmpty())
            return texts[Field::DownloadURL1] + QStringLiteral("\r\n") + texts[Field::DownloadURL2];
        return texts[Field::DownloadURL1];
    case FieldKind::ShortDesc:
        return texts[Field::ShortDesc];
    case FieldKind::LongDesc:
        return texts[Field::LongDesc];
    case FieldKind::Screenshot:
        return texts[Field::ScreenshotURL];
    case FieldKind::Price:
        return texts[Field::Price];
    case FieldKind::Order:
        return texts[Field::OrderURL];
    case FieldKind::Requirements:
        return texts[Field::Requirements];
    case FieldKind::Author:
        return texts[Field::Author];
    case FieldKind::CompanyName:
    // A contact-name field receives the same company-name text as CompanyName.
    case FieldKind::ContactName:
        return texts[Field::CompanyName];
    case FieldKind::Email:
        return texts[Field::Email];
    case FieldKind::FileDate:
        return texts[Field::FileDate];
    case FieldKind::Keywords:
        return texts[Field::Keywords];
    case FieldKind::Limitations:
        return texts[Field::Limitations];
    case FieldKind::Icon:
        return texts[Field::IconURL];
    case FieldKind::Platforms:
        return texts[Field::Platforms];
    case FieldKind::Phone:
        return texts[Field::Phone];
    case FieldKind::LicenceType:
        return texts[Field::ProgramType];
    case FieldKind::SubmitType:
        return texts[Field::SubmitType];
    case FieldKind::Category:
        return texts[Field::Category];
    case FieldKind::DownloadURL2:
        return texts[Field::DownloadURL2];
    case FieldKind::Address:
        return texts[Field::Address1];
    case FieldKind::Address2:
        return texts[Field::Address2];
    case FieldKind::City:
        return texts[Field::City];
    case FieldKind::State:
        return texts[Field::State];
    case FieldKind::Zip:
        return texts[Field::Zip];
    case FieldKind::Country:
        return texts[Field::Country];
    case FieldKind::AuthorFirstName:
    case FieldKind::AuthorLastName:
    case FieldKind::DateDay:
    case FieldKind::DateMonth:
    case FieldKind::DateYear:
    case FieldKind::SizeUnit:
        // Parts and units depend on the element; the smart recognition
        // makes these values.
        return {};
    }
    // Reached only for a value outside the enumerators, which gets empty text just like None.
    return {};
}

QString fileDateText(double days, const QLocale& locale) {
    // The comparison with 0 is exact, so any nonzero count, fractional ones too, goes to
    // shortDateText.
    if (days == 0)
        return {};
    return shortDateText(days, locale);
}

EditorTexts fillTexts(EditorTexts texts, const QLocale& locale) {
    // Reads the day count kept in texts.fileDate and overwrites the FileDate text with its
    // formatted form. Because texts arrives by value, the caller's copy is left unchanged, so
    // fieldValue must be given the returned copy for FileDate fields to come out right.
    texts[Field::FileDate] = fileDateText(texts.fileDate, locale);
    return texts;
}

} // namespace formfill

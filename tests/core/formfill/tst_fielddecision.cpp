// The decision per element in both ways of recognising fields: what a person
// reads (labels, captions, names without the form's shared prefix, series,
// bare names, log-in forms, captchas), the values made for lists, sizes and
// dates, the mends both ways keep, and the --explain listing.
#include "core/formfill/explain.h"
#include "core/formfill/fielddecision.h"
#include "core/formfill/fillsettings.h"
#include "core/formfill/smartrecognition.h"

#include <QDate>
#include <QTest>

using namespace formfill;

namespace {

// A form element built by its facts.
struct El {
    // The snapshot under construction; each setter returns *this, so facts chain, as in
    // input("f").label("x").readOnly().
    ElementSnapshot e;

    // The comma operator assigns first, then yields *this for chaining.
    El& label(const char* t) { return e.labels = QString::fromUtf8(t), *this; }
    El& caption(const char* t) { return e.caption = QString::fromUtf8(t), *this; }
    El& placeholder(const char* t) { return e.placeholder = QString::fromUtf8(t), *this; }
    El& after(const char* t) { return e.after = QString::fromUtf8(t), *this; }
    El& legend(const char* t) { return e.legend = QString::fromUtf8(t), *this; }
    El& id(const char* t) { return e.id = QString::fromUtf8(t), *this; }
    // Setting the type also recomputes textEdit: only an INPUT of one of the listed types edits
    // text. So "hidden", "file", "submit" and "date" inputs, and a SELECT given a type, are not
    // text edits.
    El& type(const char* t) {
        e.type = QString::fromLatin1(t);
        e.textEdit =
            e.tag == QLatin1String("INPUT") &&
            QStringList{"text", "url", "email", "number", "tel", "password", "search"}.contains(
                e.type);
        return *this;
    }
    El& autocomplete(const char* t) { return e.autocomplete = QString::fromLatin1(t), *this; }
    El& maxLength(int n) { return e.maxLength = n, *this; }
    El& readOnly() { return e.readOnly = true, *this; }
    El& disabled() { return e.disabled = true, *this; }
    El& hiddenFromView() { return e.visible = false, *this; }
    El& multiple() { return e.multiple = true, *this; }
    El& holding(const char* t) { return e.value = QString::fromUtf8(t), *this; }
    El& form(int f) { return e.form = f, *this; }
    // Options as "value=text" pairs; a text alone is both.
    El& options(std::initializer_list<const char*> list) {
        for (const char* o : list) {
            const QString s = QString::fromUtf8(o);
            const qsizetype eq = s.indexOf(QLatin1Char('='));
            OptionSnapshot opt;
            opt.value = eq < 0 ? s : s.left(eq);
            opt.text = eq < 0 ? s : s.mid(eq + 1);
            e.options << opt;
        }
        return *this;
    }
};

// Elements start in no form (-1) until form() sets one. Without a type, only a TEXTAREA counts as
// a text edit, so a SELECT never does.
El element(const char* tag, const char* name, const char* type) {
    El el;
    el.e.tag = QString::fromLatin1(tag);
    el.e.name = QString::fromUtf8(name);
    el.e.form = -1;
    if (type)
        el.type(type);
    else
        el.e.textEdit = el.e.tag == QLatin1String("TEXTAREA");
    return el;
}
// An input is a text INPUT whose name may be left empty, for rows where only a label, id or
// caption speaks.
El input(const char* name = "") {
    return element("INPUT", name, "text");
}
El textArea(const char* name = "") {
    return element("TEXTAREA", name, nullptr);
}
El select(const char* name = "") {
    return element("SELECT", name, nullptr);
}

// Each element's index is set to its position, the index that decisions and write items must
// report back.
Snapshot page(const QList<El>& elements) {
    Snapshot s;
    for (int i = 0; i < elements.size(); ++i) {
        ElementSnapshot e = elements[i].e;
        e.index = i;
        s.elements << e;
    }
    return s;
}

// Days from 30 December 1899 to the given date, the count the record keeps as its file date; for
// example, 31 December 1899 gives 1.
double dayCount(int y, int m, int d) {
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

// A fixed record the rows read from. Price and Phone are left unset, which gives the "empty in the
// record" outcomes.
EditorTexts record() {
    EditorTexts t;
    t[Field::ProductName] = QStringLiteral("Hawk Editor");
    t[Field::Version] = QStringLiteral("2.5");
    t[Field::Author] = QStringLiteral("Ada Lovelace");
    t[Field::CompanyName] = QStringLiteral("Hawk Soft");
    t[Field::Email] = QStringLiteral("ada@example.com");
    t[Field::DownloadURL1] = QStringLiteral("https://example.com/hawk.zip");
    t[Field::DownloadURL2] = QStringLiteral("https://mirror.example.com/hawk.zip");
    t[Field::PadURL] = QStringLiteral("https://example.com/hawk.xml");
    t[Field::ProductURL] = QStringLiteral("https://example.com/hawk");
    t[Field::CompanyURL] = QStringLiteral("https://example.com");
    t[Field::ShortDesc] = QStringLiteral("A small editor");
    t[Field::LongDesc] = QStringLiteral("A small editor for large files.");
    t[Field::Keywords] = QStringLiteral("editor,text,hawk");
    t[Field::ProgramType] = QStringLiteral("Freeware");
    t[Field::Platforms] = QStringLiteral("Win7 x32,WinXP,Linux");
    t[Field::Category] = QStringLiteral("Utilities::File Managers");
    // 1572864 bytes is what the size rows convert: 1572864/1048576 = 1.5 for megabytes, and
    // 1572864/1024 = 1536 for kilobytes.
    t[Field::FileSize] = QStringLiteral("1572864");
    t[Field::Requirements] = QStringLiteral("64 MB RAM");
    t[Field::Country] = QStringLiteral("Germany");
    t[Field::OrderURL] = QStringLiteral("https://example.com/buy");
    // The editor's date text is kept beside the day count: names mode writes this text as it is,
    // while smart mode formats the day count to the field's pattern.
    t[Field::FileDate] = QStringLiteral("3/5/26");
    t.fileDate = dayCount(2026, 3, 5);
    return t;
}

} // namespace

// Lets the element list and the way be QTest data columns.
Q_DECLARE_METATYPE(QList<El>)
Q_DECLARE_METATYPE(Recognition)

class TestFieldDecision : public QObject {
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
    void multipleListGetsEveryPlatform();
    void unitListBesideSize();
    void splitDate_data();
    void splitDate();
    void nameWordsSplit_data();
    void nameWordsSplit();
    void explainListing();
    void settingValue_data();
    void settingValue();
};

// Each row: a form, the element looked at, the way, then the kind and what
// is written ("=value", a list's option value) or the reason it is not.
void TestFieldDecision::decision_data() {
    // An empty outcome means the element is left alone with no reason given.
    QTest::addColumn<QList<El>>("form");
    QTest::addColumn<int>("at");
    QTest::addColumn<Recognition>("way");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");

    const Recognition smart = Recognition::Smart;
    const Recognition names = Recognition::Names;
    // The kind is compared with fieldKindName's Latin-1 text, and the outcome is read as UTF-8 so
    // reasons may hold any text.
    auto row = [](const char* name, QList<El> form, int at, Recognition way, const char* kind,
                  const char* outcome) {
        QTest::newRow(name) << form << at << way << QString::fromLatin1(kind)
                            << QString::fromUtf8(outcome);
    };

    // Prefixes every field shares.
    const QList<El> phoca{input("phocadownloaduploadtitle"),
                          textArea("phocadownloaduploaddescription"),
                          input("phocadownloaduploadauthor"), input("phocadownloaduploadversion")};
    // Smart mode strips the run-together prefix all four names share, leaving title, description,
    // author and version to decide.
    row("run-together vendor prefix stripped", phoca, 0, smart, "ProductName", "=Hawk Editor");
    row("run-together vendor prefix, text area", phoca, 1, smart, "LongDesc",
        "=A small editor for large files.");
    // Once smart mode strips "download_", licence and os decide the field. Names mode still sees
    // "download" and writes the download address.
    const QList<El> vendor{input("download_title"), input("download_license"), input("download_os"),
                           textArea("download_description")};
    row("vendor prefix: licence is no download", vendor, 1, smart, "LicenceType", "=Freeware");
    row("vendor prefix: os is no download", vendor, 2, smart, "Platforms", "=Win7 x32,WinXP,Linux");
    row("vendor prefix: names mode hijacked as before", vendor, 1, names, "Download",
        "=https://example.com/hawk.zip");
    const QList<El> joomla{input("jform[title]"), input("jform[url_home]"),
                           textArea("jform[description]"), input("jform[version]")};
    // Only the words inside the brackets count, so url_home is the product's home page.
    row("brackets read inside", joomla, 1, smart, "ProductHomePage", "=https://example.com/hawk");
    const QList<El> pafile{input("file_name"), input("file_creator"), input("file_version")};
    row("shared prefix: a bare name after it", pafile, 0, smart, "ProductName", "=Hawk Editor");
    // The lone word "download" on a url input names the download address. After the shared "dl_"
    // is stripped from dl_url, only "url" is left, which does not say which address.
    row("address field named by a lone word", {input("download").type("url")}, 0, smart, "Download",
        "=https://example.com/hawk.zip");
    const QList<El> dl{input("dl_name"), input("dl_url"), input("dl_version")};
    row("download said by the words after the prefix", dl, 1, smart, "None",
        "which address is not said");

    // What a person reads.
    row("label beats the name", {input("download_url").label("Program version")}, 0, smart,
        "Version", "=2.5");
    // With no name, the id alone decides; camel case splits it into words.
    row("id only", {input().id("programVersion")}, 0, smart, "Version", "=2.5");
    row("caption of the cell before", {input("cid").caption("Category:")}, 0, smart, "Category",
        "=Utilities::File Managers");
    row("short placeholder", {input("f3").placeholder("Program version")}, 0, smart, "Version",
        "=2.5");
    // A placeholder this long is not read as a label, so nothing is decided and no reason is
    // given.
    row("long placeholder ignored",
        {input("f3").placeholder("Please tell us the version number of your program here")}, 0,
        smart, "None", "");
    // In these rows a field word appears, but the whole label asks for something else, so nothing
    // is written.
    row("downloads counter", {input("downloads").label("Downloads")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("key features are no keywords", {textArea("features").label("Key features")}, 0, smart,
        "None", "asks for something the record does not hold");
    row("page title is no product name", {input("title").label("Page title")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("file name of an upload", {input("filename").label("File name")}, 0, smart, "None",
        "asks for something the record does not hold");
    // A bare URL name says no address in smart mode; a PAD label settles it, while names mode
    // takes it as the download address.
    row("generic URL left alone", {input("URL")}, 0, smart, "None", "which address is not said");
    row("generic URL with a PAD label", {input("URL").label("PAD file URL")}, 0, smart, "PadFile",
        "=https://example.com/hawk.xml");
    row("generic URL in names mode", {input("URL")}, 0, names, "Download",
        "=https://example.com/hawk.zip");
    row("autocomplete token", {input("f1").autocomplete("section-a email")}, 0, smart, "Email",
        "=ada@example.com");
    row("type email alone", {input("f1").type("email")}, 0, smart, "Email", "=ada@example.com");
    // The label makes it Author, but a url input takes only an address, so nothing is written.
    row("url input refuses a name", {input("website").label("Your name").type("url")}, 0, smart,
        "Author", "asks for an address");
    row("description in a one-line input", {input("desc").label("Description")}, 0, smart,
        "ShortDesc", "=A small editor");
    // maxLength 8 cuts the summary to "A small". With a single description field, the short
    // description is chosen even in a text area.
    row("long description cut to the field", {textArea("text").label("Description").maxLength(8)},
        0, smart, "ShortDesc", "=A small");
    row("whose e-mail", {input("f").label("Author e-mail")}, 0, smart, "Email", "=ada@example.com");
    row("whose phone", {input("f").label("Company phone")}, 0, smart, "Phone",
        "empty in the record");
    // The author's name "Ada Lovelace" is split at the space for separate first- and last-name
    // fields.
    row("first name", {input("fn").label("First name")}, 0, smart, "AuthorFirstName", "=Ada");
    row("last name", {input("ln").label("Last name")}, 0, smart, "AuthorLastName", "=Lovelace");

    // Languages.
    row("German", {input("f").label("Programmname")}, 0, smart, "ProductName", "=Hawk Editor");
    // Labels in other languages map to the same kinds as their English counterparts.
    row("French", {input("f").label("Mots-clés")}, 0, smart, "Keywords", "=editor,text,hawk");
    row("Spanish", {textArea("f").label("Descripción corta")}, 0, smart, "ShortDesc",
        "=A small editor");
    row("Italian", {textArea("f").label("Requisiti di sistema")}, 0, smart, "Requirements",
        "=64 MB RAM");
    row("Portuguese", {input("f").label("Tamanho do arquivo")}, 0, smart, "FileSize", "=1572864");
    row("Dutch", {input("f").label("Trefwoorden")}, 0, smart, "Keywords", "=editor,text,hawk");
    row("Russian", {input("f").label("Версия программы")}, 0, smart, "Version", "=2.5");
    row("Chinese", {input("f").label("软件名称：")}, 0, smart, "ProductName", "=Hawk Editor");
    row("Japanese", {input("f").label("ダウンロードURL")}, 0, smart, "Download",
        "=https://example.com/hawk.zip");
    // Words about a download count rule the field out, just as "downloads" does in English.
    row("Chinese download counter", {input("f").label("下载次数")}, 0, smart, "None",
        "asks for something the record does not hold");

    // The form as a whole.
    const QList<El> titles{input("TITLE1"), input("TITLE2"), input("TITLE3")};
    // In a numbered series only the first member is filled; later members get a reason instead.
    row("series: first member", titles, 0, smart, "ProductName", "=Hawk Editor");
    row("series: later member", titles, 2, smart, "ProductName",
        "later member of a numbered series");
    // A download URL series is the exception: its second member takes the second download address.
    const QList<El> urls{input("download_url1"), input("download_url2"), input("name")};
    row("download series: second URL", urls, 1, smart, "DownloadURL2",
        "=https://mirror.example.com/hawk.zip");
    // A bare "name" beside an author field is the program's name in smart mode; names mode writes
    // the author.
    const QList<El> withAuthor{input("name"), input("author"), input("email")};
    row("bare name beside an author field", withAuthor, 0, smart, "ProductName", "=Hawk Editor");
    row("bare name in names mode", withAuthor, 0, names, "Author", "=Ada Lovelace");
    const QList<El> contact{input("name"), input("email"), textArea("message")};
    // Beside e-mail and message fields only, the form is about a person, so "name" is the author.
    row("bare name in a form about a person", contact, 0, smart, "Author", "=Ada Lovelace");
    const QList<El> legend{input("name").legend("Your details"), input("version"),
                           input("name2").label("Name").legend("Software")};
    // The legend "Your details" makes the first name field the author's.
    row("bare name read by its legend", legend, 0, smart, "Author", "=Ada Lovelace");

    // Never written.
    const QList<El> login{input("user").label("Username"), input("pass").type("password")};
    // A user name beside a password marks a log-in form, and nothing in it is written.
    row("log-in form: user name", login, 0, smart, "None", "log-in form");
    row("log-in form: password", login, 1, smart, "None", "log-in form");
    // Names mode has no such rule: it writes the order URL into the password field.
    row("password in names mode", login, 1, names, "Order", "=https://example.com/buy");
    const QList<El> signup{input("program_name"), input("email"), input("pw").type("password")};
    // A password field is never written by smart mode, even among other fields.
    row("password beside other fields", signup, 2, smart, "None", "password");
    // A captcha is recognised by its name, its label or its caption.
    row("captcha by name", {input("captcha_code")}, 0, smart, "None", "captcha");
    row("captcha by label", {input("program_code").label("Security code")}, 0, smart, "None",
        "captcha");
    row("captcha by its caption", {input("code").caption("Enter the code from the image:")}, 0,
        smart, "None", "captcha");
    // These element types and states are skipped whatever their names say.
    row("search box", {input("s").type("search")}, 0, smart, "None", "search box");
    row("hidden input", {input("pad_url").type("hidden")}, 0, smart, "None", "hidden");
    row("file input", {input("screenshot").type("file")}, 0, smart, "None", "file input");
    row("not visible", {input("program_name").hiddenFromView()}, 0, smart, "None", "not visible");
    row("empty in the record", {input("price").label("Price")}, 0, smart, "Price",
        "empty in the record");
    // A lone e-mail field with a submit button in its own form is taken as a newsletter and left
    // alone. The next row shows that a lone PAD field is still written.
    row("newsletter form of one field",
        {input("email").form(2), input("go").type("submit").form(2)}, 0, smart, "Email",
        "a form of one field");
    row("PAD URL form of one field", {input("pad").form(2)}, 0, smart, "PadFile",
        "=https://example.com/hawk.xml");
    row("additional details stay empty", {textArea("details").label("Additional details")}, 0,
        smart, "None", "");

    // Mends in every way.
    for (const auto& [way, wayName] : {std::pair{smart, "smart"}, std::pair{names, "names"}}) {
        // These mends apply in both ways: read-only, disabled, and a number input that cannot take
        // non-numeric text but does take 2.5.
        row(qPrintable(QStringLiteral("read-only, %1").arg(QLatin1String(wayName))),
            {input("program_name").readOnly()}, 0, way, "ProductName", "read-only");
        row(qPrintable(QStringLiteral("disabled, %1").arg(QLatin1String(wayName))),
            {input("program_name").disabled()}, 0, way, "ProductName", "disabled");
        row(qPrintable(QStringLiteral("number field refuses text, %1").arg(QLatin1String(wayName))),
            {input("keywords").type("number")}, 0, way, "Keywords", "not a number");
        row(qPrintable(
                QStringLiteral("number field takes a number, %1").arg(QLatin1String(wayName))),
            {input("version").type("number")}, 0, way, "Version", "=2.5");
    }

    // Selection lists.
    row("licence by whole word",
        {select("lic").label("License").options({"0=-- Select --", "1=Free", "2=Shareware"})}, 0,
        smart, "LicenceType", "=1");
    // A list gets the value of the chosen option, not its text: Freeware matches the option Free,
    // value 1.
    row("licence by value", {select("type").options({"Shareware", "Freeware", "Demo"})}, 0, smart,
        "LicenceType", "=Freeware");
    row("licence case-insensitive", {select("licence").options({"a=SHAREWARE", "b=FREEWARE"})}, 0,
        smart, "LicenceType", "=b");
    // "Non-freeware" is passed over as an opposite, and "Freeware only" is chosen, giving value f.
    row("never an opposite",
        {select("license").options({"=Please choose", "nc=Non-freeware", "f=Freeware only"})}, 0,
        smart, "LicenceType", "=f");
    // When no option matches, the reason is given and the list keeps its current choice.
    row("only an opposite: no option",
        {select("license").options({"=Please choose", "nc=Non-free"})}, 0, smart, "LicenceType",
        "no option matches");
    row("nothing matches keeps the choice",
        {select("license").options({"1=Commercial", "2=Shareware"})}, 0, smart, "LicenceType",
        "no option matches");
    // Among the record's platforms, the Windows ones match the option Windows, whose value is 5.
    row("platform list by whole words",
        {select("os").label("Operating system").options({"0=Select", "5=Windows", "6=Mac"})}, 0,
        smart, "Platforms", "=5");
    // Category "Utilities::File Managers" first matches its sub part, File Managers (4). When the
    // list lacks that, it matches its main part, Utilities (7).
    row("category by the sub part",
        {select("cid").label("Category").options({"0=- Choose -", "3=Games", "4=File Managers"})},
        0, smart, "Category", "=4");
    row("category by the main part",
        {select("catid").options({"0=- Choose -", "3=Games", "7=Utilities"})}, 0, smart, "Category",
        "=7");
    // Names mode writes the editor's text into a list, even though no option holds it.
    row("selection list in names mode writes the text", {select("LICENSE").options({"1=Free"})}, 0,
        names, "LicenceType", "=Freeware");

    // Sizes and dates.
    row("size in megabytes", {input("size").label("File size (MB)")}, 0, smart, "FileSize", "=1.5");
    // The unit in the text after the field sets the conversion: 1572864 bytes is 1536 KB.
    row("size in kilobytes by the text after", {input("filesize").after("KB")}, 0, smart,
        "FileSize", "=1536");
    // Names mode ignores the unit in the name and keeps the byte count.
    row("size in names mode stays bytes", {input("size_mb")}, 0, names, "FileSize", "=1572864");
    // The day count for 5 March 2026 is formatted to each field: ISO for a date input, 05/03/2026
    // for dd/mm/yyyy, and 03-05-2026 for MM-DD-YYYY.
    row("date input", {input("release").label("Release date").type("date")}, 0, smart, "FileDate",
        "=2026-03-05");
    row("date pattern dd/mm/yyyy", {input("date").placeholder("dd/mm/yyyy")}, 0, smart, "FileDate",
        "=05/03/2026");
    row("date pattern MM-DD-YYYY", {input("date").caption("Date (MM-DD-YYYY)")}, 0, smart,
        "FileDate", "=03-05-2026");
    row("German date pattern", {input("datum").after("TT.MM.JJJJ")}, 0, smart, "FileDate",
        "=05.03.2026");
    row("date in names mode is the editor's text", {input("date")}, 0, names, "FileDate",
        "=3/5/26");
    row("publication date is no file date", {input("pub").label("Publication date")}, 0, smart,
        "None", "asks for something the record does not hold");
    // Day, month and year lists are told apart by their options alone; the years run from 2030 to
    // 2041 and so never contain 2026.
    QList<El> days{select("d"), select("m"), select("y")};
    for (int n = 1; n <= 31; ++n)
        days[0].e.options << OptionSnapshot{QString::number(n), QString::number(n)};
    for (int n = 1; n <= 12; ++n) {
        days[1].e.options << OptionSnapshot{QString::number(n), QString::number(n)};
        days[2].e.options << OptionSnapshot{QString::number(2029 + n), QString::number(2029 + n)};
    }
    // With no usable year, the day is not set either, since a partial date would be wrong.
    row("split date without the year: no day", days, 0, smart, "DateDay",
        "another part of the date cannot be set");
    row("split date without the year: the year", days, 2, smart, "DateYear", "no option matches");
    // A copy where the year list now offers 2026, but the day is labelled Created, so the whole
    // date is a creation date.
    QList<El> created = days;
    created[0].label("Created");
    created[2].e.options[0] = OptionSnapshot{QStringLiteral("2026"), QStringLiteral("2026")};
    row("split date of a creation is no file date", created, 0, smart, "None",
        "asks for something the record does not hold");
    // The month of that creation date is left alone with no reason.
    row("split date of a creation: its month", created, 1, smart, "None", "");

    // Whose thing, which address, and names that rule a field out.
    row("possessive: whose website", {input("f").label("Author's Website")}, 0, smart,
        "CompanyHomePage", "=https://example.com");
    // The possessive tells whose thing is asked: the author's website is the company home page.
    row("possessive: whose e-mail", {input("f").label("Author's Email")}, 0, smart, "Email",
        "=ada@example.com");
    row("French address of a file", {input("file_url").label("Adresse")}, 0, smart, "Download",
        "=https://example.com/hawk.zip");
    // A local or demo address is not one the record holds; an official website is the product's
    // home page.
    row("Chinese address of a server", {input("url1").caption("本地地址：")}, 0, smart, "None",
        "which address is not said");
    row("Chinese demo address", {input("demo").caption("演示地址：")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("Chinese official website", {input("f").caption("官方网址：")}, 0, smart, "ProductHomePage",
        "=https://example.com/hawk");
    row("spaced Chinese caption", {input("pic").caption("缩 略 图：")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("documentation address", {input("website").caption("Documentation URL")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("field holding an address takes no street",
        {input("f").label("Address").holding("http://")}, 0, smart, "Address", "holds an address");
    // A field holding a plain word is taken for text, so no address is written into it.
    row("field holding a word takes no address",
        {input("f").label("Download link").holding("Download")}, 0, smart, "Download",
        "holds a text, not an address");
    // Words in the name such as filename, link_text or token rule a field out, however its label
    // reads.
    row("file name outweighs a one-word label", {input("icon_filename").label("Icon")}, 0, smart,
        "None", "asks for something the record does not hold");
    row("link text outweighs an address label", {input("link_text").label("Download link")}, 0,
        smart, "None", "asks for something the record does not hold");
    row("token outweighs an address label", {input("token").label("Token (download link)")}, 0,
        smart, "None", "asks for something the record does not hold");
    row("page meta author", {input("meta_author").label("Author")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("note to the moderator", {textArea("submitter_notes")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("reason of a contribution", {textArea("contribution_text").label("Why this change")}, 0,
        smart, "None", "asks for something the record does not hold");
    row("title of a link", {input("t1").label("Title (Link 1)")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("extra fields of a price example",
        {textArea("extra").label("Extra fields").caption("e.g. Price: 5 USD")}, 0, smart, "None",
        "asks for something the record does not hold");
    row("core compatibility is no platform", {input("compat").label("Core compatibility")}, 0,
        smart, "None", "asks for something the record does not hold");
    row("title of a download is the program's", {input("f").caption("ダウンロードタイトル：")}, 0,
        smart, "ProductName", "=Hawk Editor");
    row("title of a homepage in Japanese", {input("f").label("ホームページタイトル")}, 0, smart,
        "None", "asks for something the record does not hold");
    // Mirror fields, in a text area or labelled "Mirror website", take the second download
    // address.
    row("mirrors in a text area", {textArea("f").label("Download Mirrors")}, 0, smart,
        "DownloadURL2", "=https://mirror.example.com/hawk.zip");
    row("a mirror's website is the mirror", {input("f").caption("Mirror website")}, 0, smart,
        "DownloadURL2", "=https://mirror.example.com/hawk.zip");
    // With two description fields, the plain one gets the summary and the detailed one the long
    // text.
    const QList<El> twoDescriptions{textArea("a").label("Description"),
                                    textArea("b").label("Detailed description")};
    row("first of two descriptions is the summary", twoDescriptions, 0, smart, "ShortDesc",
        "=A small editor");
    row("second of two descriptions is the long one", twoDescriptions, 1, smart, "LongDesc",
        "=A small editor for large files.");
    // The text field takes the platforms, while the picker list beside it is only an aid to that
    // field.
    const QList<El> picker{input("platform").label("Platforms"),
                           select("pick_platform").options({"=---", "Linux", "Mac", "Windows"})};
    row("platform text beside a picker list", picker, 0, smart, "Platforms",
        "=Win7 x32,WinXP,Linux");
    row("picker list beside the platform text", picker, 1, smart, "Platforms",
        "helps to fill the field before it");
    // A number inside the name also makes a series, so the second mirror field is a later member.
    const QList<El> mirrors{input("mirror1link").label("Mirror"),
                            input("mirror2link").label("Mirror")};
    row("series numbered inside the name", mirrors, 1, smart, "DownloadURL2",
        "later member of a numbered series");
}

void TestFieldDecision::decision() {
    QFETCH(QList<El>, form);
    QFETCH(int, at);
    QFETCH(Recognition, way);
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    const Snapshot s = page(form);
    const QList<FieldDecision> decisions = decideFields(s, record(), way);
    // decideFields returns one decision per element, in element order.
    QCOMPARE(decisions.size(), s.elements.size());
    const FieldDecision& d = decisions[at];
    QCOMPARE(d.element, at);
    QCOMPARE(QString::fromLatin1(fieldKindName(d.kind)), kind);
    // A write carries the expected value and the element's index, gives no reason, and cites
    // evidence.
    if (outcome.startsWith(QLatin1Char('='))) {
        QVERIFY2(d.write, qPrintable(d.reason));
        QCOMPARE(d.item.value, outcome.mid(1));
        QCOMPARE(d.item.index, at);
        // Writes into a selection list are not counted; every other write is.
        QCOMPARE(d.counted, !d.item.selectList);
        QVERIFY(d.reason.isEmpty());
        QVERIFY(!d.evidence.isEmpty());
    } else {
        QVERIFY(!d.write);
        QVERIFY(!d.counted);
        QCOMPARE(d.reason, outcome);
    }
}

// A multiple-choice list gets every platform the record names: Win7 x32 gives w7, WinXP gives xp,
// and Linux gives lin. Windows 10 and Mac OS X stay unchosen.
void TestFieldDecision::multipleListGetsEveryPlatform() {
    const Snapshot s = page({select("platforms[]")
                                 .label("Platforms")
                                 .multiple()
                                 .options({"w7=Windows 7", "w10=Windows 10", "xp=Windows XP",
                                           "lin=Linux", "mac=Mac OS X"})});
    const FieldDecision d = decideFields(s, record(), Recognition::Smart).first();
    QVERIFY(d.write);
    // The explain line lists the chosen options by their texts.
    QCOMPARE(d.item.selectValues, (QStringList{"w7", "xp", "lin"}));
    QVERIFY(explainDecisions(s, {d}).endsWith(
        QLatin1String(": chooses \"Windows 7\", \"Windows XP\", \"Linux\"\n")));
}

// The size field and the unit list beside it must agree. 1572864 bytes is written as 1.5 with unit
// m.
void TestFieldDecision::unitListBesideSize() {
    const Snapshot s =
        page({input("filesize").label("File size"),
              select("sizeunit").options({"b=Bytes", "k=KB", "m=MB", "g=GB"}), input("version")});
    const QList<FieldDecision> d = decideFields(s, record(), Recognition::Smart);
    QCOMPARE(d[0].item.value, QStringLiteral("1.5"));
    QCOMPARE(fieldKindName(d[1].kind), "SizeUnit");
    QVERIFY(d[1].write);
    QCOMPARE(d[1].item.value, QStringLiteral("m"));
    // 2048 bytes becomes 2 with unit k, so the unit follows the size in the record.
    EditorTexts small = record();
    small[Field::FileSize] = QStringLiteral("2048");
    const QList<FieldDecision> k = decideFields(s, small, Recognition::Smart);
    QCOMPARE(k[0].item.value, QStringLiteral("2"));
    QCOMPARE(k[1].item.value, QStringLiteral("k"));
}

void TestFieldDecision::splitDate_data() {
    QTest::addColumn<QList<El>>("form");
    QTest::addColumn<QStringList>("values");
    // Inputs limited to two characters get zero-padded parts, giving 05 and 03.
    QTest::newRow("named inputs") << QList<El>{input("rel_day").maxLength(2),
                                               input("rel_month").maxLength(2), input("rel_year")}
                                  << QStringList{"05", "03", "2026"};
    // Lists get their option values: an unpadded day 5, the month value "mar", and the year 2026.
    QTest::newRow("lists told by their options")
        << QList<El>{select("d").options({"=Day", "1",  "2",  "3",  "4",  "5",  "6",  "7",
                                          "8",    "9",  "10", "11", "12", "13", "14", "15",
                                          "16",   "17", "18", "19", "20", "21", "22", "23",
                                          "24",   "25", "26", "27", "28", "29", "30", "31"}),
                     select("m").options({"=Month", "jan=January", "feb=February", "mar=March",
                                          "apr=April", "may=May", "jun=June", "jul=July",
                                          "aug=August", "sep=September", "oct=October",
                                          "nov=November", "dec=December"}),
                     select("y").options({"=Year", "2024", "2025", "2026", "2027"})}
        << QStringList{"5", "mar", "2026"};
}

void TestFieldDecision::splitDate() {
    QFETCH(QList<El>, form);
    QFETCH(QStringList, values);
    const QList<FieldDecision> d = decideFields(page(form), record(), Recognition::Smart);
    QStringList got;
    for (const FieldDecision& f : d)
        got << (f.write ? f.item.value : QStringLiteral("(%1)").arg(f.reason));
    QCOMPARE(got, values);
    QCOMPARE(fieldKindName(d[0].kind), "DateDay");
    QCOMPARE(fieldKindName(d[1].kind), "DateMonth");
    QCOMPARE(fieldKindName(d[2].kind), "DateYear");
}

// Words come out in lowercase. Digits are split off, and run-together names are split at known
// words; an unknown word stays whole.
void TestFieldDecision::nameWordsSplit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("camel case") << "websiteUrl" << QStringList{"website", "url"};
    QTest::newRow("acronym") << "URLHome" << QStringList{"url", "home"};
    QTest::newRow("brackets") << "jform[url_home]" << QStringList{"jform", "url", "home"};
    QTest::newRow("digits") << "TITLE1" << QStringList{"title", "1"};
    QTest::newRow("run together") << "phocadownloaduploadtitle"
                                  << QStringList{"phoca", "download", "upload", "title"};
    QTest::newRow("unknown word kept") << "catalogue" << QStringList{"catalogue"};
}

void TestFieldDecision::nameWordsSplit() {
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    QCOMPARE(nameWords(name), words);
}

// Each explain line gives the index, tag/type, name, kind and evidence, then either the value
// written or "left alone" with its reason.
void TestFieldDecision::explainListing() {
    const Snapshot s = page({input("download_url").label("Program version"),
                             input("counter").label("Program name").readOnly(),
                             select("license").options({"1=Commercial"}), input("f7")});
    const QList<FieldDecision> d = decideFields(s, record(), Recognition::Smart);
    const QStringList lines = explainDecisions(s, d).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four elements give four lines.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0],
             QStringLiteral("0 input/text name=download_url Version [label: Program version]: "
                            "writes \"2.5\""));
    QVERIFY2(lines[1].endsWith(QLatin1String("left alone: read-only")), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QLatin1String("LicenceType")) &&
                 lines[2].endsWith(QLatin1String("left alone: no option matches")),
             qPrintable(lines[2]));
    // An element with no kind and no reason ends at "left alone".
    QCOMPARE(lines[3], QStringLiteral("3 input/text name=f7 None: left alone"));
}

// Only the exact text "Names" selects names mode. Anything else, including "names" and a missing
// value, gives Smart.
void TestFieldDecision::settingValue_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<Recognition>("expected");
    QTest::newRow("missing") << QString() << false << Recognition::Smart;
    QTest::newRow("Names") << "Names" << true << Recognition::Names;
    QTest::newRow("Smart") << "Smart" << true << Recognition::Smart;
    QTest::newRow("anything else") << "names" << true << Recognition::Smart;
}

void TestFieldDecision::settingValue() {
    QFETCH(QString, stored);
    QFETCH(bool, present);
    QFETCH(Recognition, expected);
    MemorySettingsStore store;
    // The setting is stored only for rows where one is present, so the missing row reads an empty
    // store.
    if (present)
        store.write(QStringLiteral("FieldRecognition"), stored);
    QCOMPARE(readFillSettings(store).recognition, expected);
    // Writing a way to its setting text and reading it back gives the same way.
    QCOMPARE(recognitionFromSetting(recognitionSettingValue(expected)), expected);
}

QTEST_GUILESS_MAIN(TestFieldDecision)
#include "tst_fielddecision.moc"

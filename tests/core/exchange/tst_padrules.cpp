// The PAD 4.0 rules: the pattern translation, the bundled description, the
// 4.0 export judged by them (real PAD files of the corpus, imported and
// exported again, and records made to break one rule kind each), and the
// rules section of the validation report.
#include "core/exchange/padreader.h"
#include "core/exchange/padrules.h"
#include "core/exchange/padwriter.h"
#include "core/records/editortexts.h"
#include "core/validation/productvalidation.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QTest>

namespace {

// Checks the PAD 4.0 rule machinery: described patterns are translated into QRegularExpression
// patterns, the bundled rule list is compared with its fixture, and files written by writePad are
// judged by those rules. Most slots go through padText, which writes a record into a memory buffer
// and decodes it back to text, and failedNames, which lists the names of the rules that text
// breaks. The corpus slots import each real file with imported() and then check the file as
// published, as exported in 4.0 and as exported in 3.11. ruleKinds breaks one rule per record, and
// reportSection checks the counts, notes and wording that addPadRuleReport produces.
QString padText(const ProductRecord& record, PadVersion version, const PadIdentity& identity = {}) {
    QBuffer buffer;
    // The buffer must be open for writing before writePad can fill it; the C locale keeps number
    // and date formatting independent of the machine.
    buffer.open(QIODevice::WriteOnly);
    writePad(record, QString(), buffer, QLocale::c(), version, identity);
    // The written bytes are decoded the same way a real PAD file is read, so the rules judge
    // exported and published files as the same kind of text.
    return decodePadFile(buffer.data());
}

// skipMissing is handed straight to checkPadRules. positiveControl shows its effect: with true,
// elements absent from the file are not reported; with false, each absent element counts as a
// failure.
QStringList failedNames(const QString& fileText, bool skipMissing = false) {
    QStringList names;
    // Only the rule names are kept, in the order checkPadRules returns them, so that tests can
    // compare whole lists.
    for (const PadRuleFailure& f : checkPadRules(padRules40(), fileText, skipMissing))
        names << f.name;
    return names;
}

// This identity is passed wherever a 4.0 file must meet every rule. fourZeroValues writes without
// it, and reportSection turns an empty identity into a note about the IDs.
const PadIdentity SomeIdentity{QStringLiteral("pid-0123456789ab"),
                               QStringLiteral("app-0123456789ab")};

// A record whose 4.0 file meets every rule.
ProductRecord validRecord() {
    // The result is fullRecord with two fields replaced. The "valid" row of ruleKinds proves it
    // breaks no rule, so each other row there differs from it in exactly one field.
    ProductRecord r = fullRecord();
    r.setText(Field::ShortDesc, QStringLiteral("Zips files fast"));
    r.setText(Field::IconURL, QStringLiteral("https://tarnwick.example/zip.png"));
    return r;
}

// The record a real PAD file gives when imported into a new record.
ProductRecord imported(const QString& fileText) {
    // The editor texts of an empty record are the starting point; padImportTexts overlays the
    // file's values on them and storeEditorTexts writes the result into the new record, the same
    // path an import into a new record takes.
    ProductRecord record;
    storeEditorTexts(padImportTexts(fileText, recordToEditorTexts(ProductRecord())), record);
    return record;
}

QDir corpusFolder() {
    return QDir(fixturePath(QStringLiteral("pad/real")));
}

} // namespace

// Registering the type lets QTest::addColumn<ProductRecord> carry whole records as test data.
Q_DECLARE_METATYPE(ProductRecord)

class TestPadRules : public QObject {
    Q_OBJECT

private slots:
    void translation_data();
    void translation();
    void bundledDescription();
    void escapedCategoryMatches();
    void valuesByPath();
    void corpus_data();
    void corpus();
    void positiveControl();
    void ruleKinds_data();
    void ruleKinds();
    void fourZeroValues();
    void reportSection();
};

// Each row gives a pattern as the description writes it, the pattern expected after translation,
// and a value with whether the translated rule should accept it.
void TestPadRules::translation_data() {
    QTest::addColumn<QString>("described");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // .NET's \Z allows one final line break; the element's whole text is
    // judged here.
    QTest::newRow("end is absolute") << "^[YyNn]\\Z"
                                     << "^[YyNn]\\z"
                                     << "Y\n"
                                     << false;
    // Lower-case n lies inside [YyNn], and with no line break after it the absolute end \z
    // matches.
    QTest::newRow("end accepts") << "^[YyNn]\\Z"
                                 << "^[YyNn]\\z"
                                 << "n" << true;
    // ü is U+00FC, inside \xbc-\xff, so "münchen" is seven characters of the class and within
    // {2,40}.
    QTest::newRow("Latin-1 range") << "^[a-z\\xbc-\\xff]{2,40}\\Z"
                                   << "^[a-z\\xbc-\\xff]{2,40}\\z"
                                   << "m\u00fcnchen" << true;
    // "ab" fills .{2,30}, \@ matches @, "cd" fills .{2,63}, \. matches the dot, and "ef" fills
    // .{2,20}.
    QTest::newRow("escaped punctuation") << "^.{2,30}\\@.{2,63}\\..{2,20}\\Z"
                                         << "^.{2,30}\\@.{2,63}\\..{2,20}\\z"
                                         << "ab@cd.ef" << true;
    // The class range runs from ')' to '/' and therefore takes the hyphen. "+1 (555) 010-0" is one
    // '+' followed by 11 class characters, each with optional blanks after it, which is within
    // {7,40}.
    QTest::newRow("range through a slash") << "^\\+{0,2}(([0-9#*()-\\/_] *){7,40})?\\Z"
                                           << "^\\+{0,2}(([0-9#*()-\\/_] *){7,40})?\\z"
                                           << "+1 (555) 010-0" << true;
    // Blanks and line breaks around the described pattern are trimmed away before \Z is
    // translated.
    QTest::newRow("blanks around") << "  ^a\\Z \n"
                                   << "^a\\z"
                                   << "a" << true;
    // An empty description translates to an empty pattern, which places no constraint on the
    // value.
    QTest::newRow("empty places no constraint") << ""
                                                << ""
                                                << "anything" << true;
    QTest::newRow("escaped backslash before Z") << "^a\\\\Z"
                                                << "^a\\\\Z"
                                                << "a\\Z" << true;
}

void TestPadRules::translation() {
    QFETCH(QString, described);
    QFETCH(QString, translated);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QCOMPARE(padRegexPattern(described), translated);
    // The rule is built by hand from the pattern alone, so accepts() is tested on the translated
    // regex without any parsing of a description.
    PadRule rule;
    rule.pattern = described.trimmed();
    rule.regex = QRegularExpression(padRegexPattern(described));
    QVERIFY2(rule.regex.isValid(), qPrintable(rule.regex.errorString()));
    QCOMPARE(rule.accepts(value), accepted);
}

void TestPadRules::bundledDescription() {
    const QList<PadRule>& rules = padRules40();
    // The count guards against rules being lost or added in the bundled copy.
    QCOMPARE(rules.size(), 104);
    // The bundled copy is the fixture's file.
    const QList<PadRule> fixture =
        parsePadRules(readAll(fixturePath(QStringLiteral("pad/pad_spec.xml"))));
    QCOMPARE(fixture.size(), rules.size());
    int constrained = 0;
    // The bundled rules and the fixture rules are compared pairwise by index, so their order must
    // match as well as their contents.
    for (qsizetype i = 0; i < rules.size(); ++i) {
        QCOMPARE(rules[i].path, fixture[i].path);
        QCOMPARE(rules[i].pattern, fixture[i].pattern);
        QVERIFY2(rules[i].regex.isValid(),
                 qPrintable(rules[i].name + QLatin1String(": ") + rules[i].regex.errorString()));
        // The bool from constrains() is added as 0 or 1, so the sum counts the rules that
        // constrain their value.
        constrained += rules[i].constrains();
    }
    QCOMPARE(constrained, 95);
    QCOMPARE(rules[1].title, QStringLiteral("PAD Editor"));
    QCOMPARE(rules[1].documentation, QStringLiteral("Text string 0-100 characters"));
    QCOMPARE(rules[1].pattern, QStringLiteral("^[^<\\x09]{0,100}\\Z")); // &lt; decoded
    // A description cut off before any complete Field yields no rules.
    QVERIFY(parsePadRules("<PAD_Spec><Fields><Field>").isEmpty());
}

void TestPadRules::escapedCategoryMatches() {
    // The description writes the category list XML-escaped ("Audio &amp;
    // Multimedia"), the writer writes the category escaped once: both are
    // compared as an XML reader reads them.
    ProductRecord r = validRecord();
    r.setText(Field::Category, QStringLiteral("Audio & Multimedia::Rippers & Converters"));
    // The identity is passed so that the ID rules pass and only the category rule is under test.
    const QString file = padText(r, PadVersion::V40, SomeIdentity);
    QVERIFY(file.contains(QStringLiteral(
        "<Program_Category_Class>Audio &amp; Multimedia::Rippers &amp; Converters<")));
    QVERIFY(!failedNames(file).contains(QStringLiteral("Program_Category_Class")));
}

// padValueAt selects by full path, which is why two Keywords elements in different sections give
// different values; the value comes back unescaped and trimmed, so " a &amp; b " becomes "a & b".
void TestPadRules::valuesByPath() {
    const QString file = QStringLiteral(
        "<XML_DIZ_INFO><Press_Release><Keywords>press</Keywords></Press_Release>"
        "<Program_Descriptions><English><Keywords> a &amp; b </Keywords></English>"
        "</Program_Descriptions><Company_Info><Country /></Company_Info></XML_DIZ_INFO>");
    bool found = false;
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Descriptions/English/Keywords"),
                        &found),
             QStringLiteral("a & b"));
    QVERIFY(found);
    // The found pointer is optional and is left out here.
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Press_Release/Keywords")),
             QStringLiteral("press"));
    // A self-closing element is found and has an empty value.
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Company_Info/Country"), &found),
             QString());
    QVERIFY(found);
    // An empty value alone cannot tell an absent element from an empty one; the found flag tells
    // them apart.
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/NewsFeed/NewsFeed_Title"), &found),
             QString());
    QVERIFY(!found);
}

void TestPadRules::corpus_data() {
    QTest::addColumn<QString>("file");
    const QStringList files = corpusFolder().entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Checking the file count makes a lost fixture show up here, instead of silently producing
    // fewer rows.
    QCOMPARE(files.size(), 15);
    for (const QString& name : files)
        QTest::newRow(qPrintable(name)) << name;
}

void TestPadRules::corpus() {
    QFETCH(QString, file);
    const QString text = decodePadFile(readAll(corpusFolder().filePath(file)));
    const ProductRecord record = imported(text);
    const QStringList asIs = failedNames(text);
    const QStringList v40 = failedNames(padText(record, PadVersion::V40, SomeIdentity));
    // A 3.11 file lacks elements that only 4.0 has, so skipMissing keeps those absences out of the
    // 3.11 list.
    const QStringList v311 = failedNames(padText(record, PadVersion::V311), true);
    // The figures of the corpus, for the closing note.
    qInfo("%s: as published %s; exported 4.0 %s; exported 3.11 %s", qPrintable(file),
          asIs.isEmpty() ? "passes" : qPrintable(asIs.join(QLatin1Char(' '))),
          v40.isEmpty() ? "passes" : qPrintable(v40.join(QLatin1Char(' '))),
          v311.isEmpty() ? "passes" : qPrintable(v311.join(QLatin1Char(' '))));

    // What the 4.0 writer formats itself holds whatever the file held.
    for (const char* own :
         {"MASTER_PAD_VERSION", "CERTIFIED", "PublisherID", "AppID", "Program_Release_Month",
          "Program_Release_Day", "Has_Expire_Info", "Char_Desc_45", "Char_Desc_250",
          "Char_Desc_450", "ASP_Member", "Program_Cost_Other_Code", "Program_Language"})
        QVERIFY2(!v40.contains(QLatin1String(own)), own);
    // A type or install support the file spelled from the lists is
    // written in the lists' spelling.
    if (!asIs.contains(QLatin1String("Program_Type")))
        QVERIFY(!v40.contains(QLatin1String("Program_Type")));
    // 3.11 writes the expiry flag empty, as it always did.
    QVERIFY(v311.contains(QLatin1String("Has_Expire_Info")));
}

void TestPadRules::positiveControl() {
    // The one file of the corpus whose project checks it against 4.0: every
    // element it has meets its rule; it leaves out the two IDs, the town and
    // the ASP section.
    const QString text = decodePadFile(readAll(
        corpusFolder().filePath(QStringLiteral("tandemcommander__tandemcommander-web__pad.xml"))));
    // With skipMissing true, every element the file does contain meets its rule.
    QCOMPARE(failedNames(text, true), QStringList());
    // Without skipMissing, the four absent elements are reported, in exactly this order.
    QCOMPARE(failedNames(text),
             QStringList({QStringLiteral("PublisherID"), QStringLiteral("City_Town"),
                          QStringLiteral("AppID"), QStringLiteral("ASP_Member")}));
}

// Each row starts again from validRecord and breaks one rule kind, and it expects that single
// rule's name as the only failure.
void TestPadRules::ruleKinds_data() {
    QTest::addColumn<ProductRecord>("record");
    QTest::addColumn<QStringList>("failed");
    QTest::newRow("valid") << validRecord() << QStringList();
    ProductRecord r = validRecord();
    // 41 characters are too many for the company name rule.
    r.setText(Field::CompanyName, QString(41, QLatin1Char('A')));
    QTest::newRow("length") << r << QStringList{QStringLiteral("Company_Name")};
    r = validRecord();
    r.setText(Field::Address1, QStringLiteral("1 Main Street; rear"));
    QTest::newRow("characters") << r << QStringList{QStringLiteral("Address_1")};
    r = validRecord();
    r.setText(Field::ProductURL, QStringLiteral("www.tarnwick.example/zip"));
    QTest::newRow("URL") << r << QStringList{QStringLiteral("Application_Info_URL")};
    r = validRecord();
    r.setText(Field::Category, QStringLiteral("Audio"));
    QTest::newRow("category") << r << QStringList{QStringLiteral("Program_Category_Class")};
    r = validRecord();
    // WinXP is a name from the list, so only "Windows 12" breaks the OS rule.
    r.setText(Field::Platforms, QStringLiteral("WinXP,Windows 12"));
    QTest::newRow("OS name") << r << QStringList{QStringLiteral("Program_OS_Support")};
    r = validRecord();
    // With a zero date only the year rule fails; the month and day are among the elements the 4.0
    // writer formats itself, which the corpus slot checks.
    r.setFileDate(0);
    QTest::newRow("date") << r << QStringList{QStringLiteral("Program_Release_Year")};
}

void TestPadRules::ruleKinds() {
    QFETCH(ProductRecord, record);
    QFETCH(QStringList, failed);
    // The whole list is compared, so a row that fails any extra rule breaks the test too.
    QCOMPARE(failedNames(padText(record, PadVersion::V40, SomeIdentity)), failed);
}

// Values are given in editor or loose spellings; the 4.0 writer must rewrite them in the spelling
// the rule lists use.
void TestPadRules::fourZeroValues() {
    ProductRecord r = validRecord();
    r.setText(Field::ProgramType, QStringLiteral("open-source"));
    r.setText(Field::InstallSupport, QStringLiteral("No install support"));
    r.setText(Field::Platforms, QStringLiteral("winxp, Win7 x32,Windows 10"));
    r.setText(Field::LongDesc, QStringLiteral("Line one.  \r\n\r\n  Line two."));
    // Written without an identity, because only the values are read back here, not the rule
    // results.
    const QString file = padText(r, PadVersion::V40);
    QCOMPARE(
        padValueAt(file, QStringLiteral("XML_DIZ_INFO/MASTER_PAD_VERSION_INFO/MASTER_PAD_VERSION")),
        QStringLiteral("4.0"));
    // Month and day are written with two digits and a leading zero.
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Info/Program_Release_Month")),
             QStringLiteral("01"));
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Info/Program_Release_Day")),
             QStringLiteral("05"));
    // Both the type and the install support come out in the capitalisation the 4.0 list uses.
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Info/Program_Type")),
             QStringLiteral("Freeware"));
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Info/Program_Install_Support")),
             QStringLiteral("No Install Support"));
    // Windows 10 is written as it stands: the list has no name for it.
    QCOMPARE(padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Info/Program_OS_Support")),
             QStringLiteral("WinXP,Win7 x32,Windows 10"));
    // Line breaks and runs of blanks collapse into a single space: "Line one.  \r\n\r\n  Line
    // two." becomes "Line one. Line two.".
    QCOMPARE(
        padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_250")),
        QStringLiteral("Line one. Line two."));
    QCOMPARE(
        padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Info/Expire_Info/Has_Expire_Info")),
        QStringLiteral("N"));
    // Lines end in CRLF, and each section is indented by two spaces.
    QVERIFY(file.contains(QStringLiteral("\r\n  <Press_Release>\r\n")));
    QVERIFY(file.contains(QStringLiteral("<ASP_Member>N</ASP_Member>")));
    // The 2000-character description keeps its lines.
    QVERIFY(
        padValueAt(file, QStringLiteral("XML_DIZ_INFO/Program_Descriptions/English/Char_Desc_2000"))
            .contains(QLatin1Char('\n')));
    // Install texts of the editor's list and of 3.11 files.
    QCOMPARE(padInstallSupport40(QStringLiteral("Install & Uninstall support")),
             QStringLiteral("Install and Uninstall"));
    // Install texts from the editor's list and from 3.11 files both map onto the 4.0 names.
    QCOMPARE(padInstallSupport40(QStringLiteral("Install support only")),
             QStringLiteral("Install Only"));
    QCOMPARE(padInstallSupport40(QStringLiteral("Uninstall")), QStringLiteral("Uninstall Only"));
    QCOMPARE(padInstallSupport40(QStringLiteral("Community Forum Support Only")),
             QStringLiteral("Community Forum"));
}

void TestPadRules::reportSection() {
    // 4.0: no problem, two notes (the IDs, Windows 10).
    ProductRecord r = validRecord();
    r.setText(Field::Platforms, QStringLiteral("WinXP,Windows 10"));
    ValidationReport report;
    // The report options are the PAD version and the identity; here the identity is empty.
    addPadRuleReport(r, {PadVersion::V40, {}}, report);
    QCOMPARE(report.problemCount, 0);
    QVERIFY(report.padRuleSection.isEmpty());
    QVERIFY(report.notes.contains(QStringLiteral("PublisherID and AppID")));
    QVERIFY(report.notes.contains(QStringLiteral("Windows 8.1, 10 or 11")));

    // A malformed ID is a problem, with title, value and documentation.
    report = {};
    // Only the publisher ID is malformed; the app ID is valid, so exactly one problem results.
    addPadRuleReport(r, {PadVersion::V40, {QStringLiteral("12"), SomeIdentity.appId}}, report);
    QCOMPARE(report.problemCount, 1);
    QCOMPARE(report.padRuleSection,
             QStringLiteral("The PAD 4.0 file of this product breaks these rules of the PAD "
                            "format:\r\n* Publisher ID: \"12\" does not meet the rule "
                            "\"Server generated # from AppVisor\".\r\n"));

    // 3.11: https addresses break its own URL rule, with the advice.
    report = {};
    // The 3.11 check is run on validRecord itself, whose https addresses are valid under 4.0.
    addPadRuleReport(validRecord(), {PadVersion::V311, {}}, report);
    QVERIFY(report.padRuleSection.startsWith(QStringLiteral("The PAD 3.11 file")));
    QVERIFY(report.padRuleSection.contains(
        QStringLiteral("* Website: \"https://tarnwick.example/\" does not meet the PAD 3.11 rule "
                       "\"URL http:// only\"; export PAD 4.0, which accepts https://.\r\n")));
    // The order page may be https; 4.0's URL rule is not applied twice.
    QVERIFY(!report.padRuleSection.contains(QStringLiteral("Ordering URL")));
    QVERIFY(!report.padRuleSection.contains(QStringLiteral(
        "Application info URL: \"https://tarnwick.example/zip\" does not meet the rule")));
    // Every problem in this report comes from a rule failure.
    QCOMPARE(report.problemCount, report.padRuleFailures);
    // 6 https URLs; the empty expiry flag, month and day without a leading
    // zero, the two descriptions with a line break, as 3.11 writes them.
    QCOMPARE(report.problemCount, 11);
    QVERIFY(report.padRuleSection.contains(
        QStringLiteral("* Release month: \"1\" does not meet the rule \"2 digits 01-12\".\r\n")));
}

// The tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestPadRules)
#include "tst_padrules.moc"

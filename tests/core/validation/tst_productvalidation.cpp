// Product details validation: the checks in their order with their exact
// texts, the size parse, the platform-name check, and the URL checks of a
// run going out together.
#include "core/validation/productvalidation.h"
#include "scriptedurlchecker.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A product that passes every check, its addresses on example.com.
EditorTexts completeProduct() {
    // Tests product validation in two modes, along with the size parser and the platform-name
    // check it uses. The asynchronous mode runs through run with a ScriptedUrlChecker, whose
    // answers map each address text to a result and whose calls list holds each batch of addresses
    // it was asked to check. The offline mode goes through offline, which passes no checker and
    // reads the returned report's problems at once. completeProduct is a baseline that passes
    // every check; each test changes only the fields it is about. Problems always appear in a
    // fixed check order, one line each, and the report text adds a count line naming the product
    // when it has a name.
    EditorTexts t;
    t[Field::CompanyName] = QStringLiteral("Tarnwick & Sons");
    t[Field::Phone] = QStringLiteral("+44 20 7946 0000");
    t[Field::Author] = QStringLiteral("Ada Tarnwick");
    t[Field::Email] = QStringLiteral("ada@example.com");
    t[Field::CompanyURL] = QStringLiteral("https://example.com/");
    t[Field::ProductName] = QStringLiteral("Zip Wizard");
    t[Field::Version] = QStringLiteral("2.1");
    t[Field::FileSize] = QStringLiteral("1048576");
    // The file date is a number, not a text; fileDate_data shows which values pass.
    t.fileDate = 45000;
    t[Field::ShortDesc] = QStringLiteral("Zips files.");
    t[Field::LongDesc] = QStringLiteral("Zips files.\nQuickly.");
    // Both names are on the known list, so no platform warning appears.
    t[Field::Platforms] = QStringLiteral("Win98,WinXP");
    t[Field::Keywords] = QStringLiteral("zip");
    t[Field::ProductURL] = QStringLiteral("https://example.com/zip");
    // A price of "0" counts as present; an empty price is a problem.
    t[Field::Price] = QStringLiteral("0");
    t[Field::DownloadURL1] = QStringLiteral("https://example.com/zip.exe");
    // Download URL 2 and the order form are optional: the empty-product report names neither.
    t[Field::DownloadURL2] = QStringLiteral("http://mirror.example.com/zip.exe");
    t[Field::ScreenshotURL] = QStringLiteral("https://example.com/zip.png");
    t[Field::PadURL] = QStringLiteral("https://example.com/zip.xml");
    t[Field::IconURL] = QStringLiteral("https://example.com/zip.ico");
    t[Field::OrderURL] = QStringLiteral("https://example.com/buy");
    return t;
}

// Every validated address text gets the same answer; tests then override single addresses by
// inserting again under the same text.
void answerAll(ScriptedUrlChecker& checker, const EditorTexts& texts, const UrlCheck& answer) {
    for (Field f : ValidatedUrlFields)
        checker.answers.insert(texts[f], answer);
}

// Starts the validation and waits up to 5 seconds for its callback. On a time-out it warns and
// returns a default report, so the comparisons that follow fail instead of hanging.
ValidationReport run(const EditorTexts& texts, UrlChecker* checker) {
    ValidationReport report;
    bool done = false;
    QObject context;
    validateProductDetails(texts, checker, &context, [&](const ValidationReport& r) {
        report = r;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("the validation never ended");
    return report;
}

// The report checked without any address.
QString offline(const EditorTexts& texts) {
    // With no checker this overload returns the report directly, and no address is requested.
    return validateProductDetails(texts, nullptr).problems;
}

} // namespace

class TestProductValidation : public QObject {
    Q_OBJECT

private slots:
    void completeProductHasNoProblems();
    void emptyProductReportsEveryCheckInOrder();
    void everyAddressNotFound();
    void countLine_data();
    void countLine();
    void addressesAsTypedAndBlanksNotRequested();
    void withoutNetwork();
    void fileSize_data();
    void fileSize();
    void fileDate_data();
    void fileDate();
    void platformNames_data();
    void platformNames();
};

void TestProductValidation::completeProductHasNoProblems() {
    const EditorTexts texts = completeProduct();
    ScriptedUrlChecker checker;
    answerAll(checker, texts, ScriptedUrlChecker::found(100));
    const ValidationReport report = run(texts, &checker);
    QVERIFY(!report.hasProblems());
    QCOMPARE(report.problems, QString());
    // urlsChecked is set when a checker answered the run.
    QVERIFY(report.urlsChecked);
    // Every address of the run goes out in one call, in check order.
    QCOMPARE(checker.calls.size(), 1);
    QStringList expected;
    for (Field f : ValidatedUrlFields)
        expected << texts[f];
    QCOMPARE(checker.calls.first(), expected);

    QCOMPARE(noProblemsTitle(), QStringLiteral("No problems detected"));
    QCOMPARE(noProblemsText(), QStringLiteral("The product details appear to meet the PAD "
                                              "standards, and the URLs seem to be valid."));
}

void TestProductValidation::emptyProductReportsEveryCheckInOrder() {
    ScriptedUrlChecker checker;
    // Every check fails on empty texts, even the file date. With no product name the count line
    // starts at the number. The empty platform field yields both "No platforms" and a warning
    // naming one empty platform.
    const ValidationReport report = run(EditorTexts(), &checker);
    QCOMPARE(report.problemCount, 20);
    QCOMPARE(report.text(),
             QStringLiteral("20 problems were found:\r\n\r\n"
                            "* No Company Name.\r\n"
                            "* No Phone Number.\r\n"
                            "* No Author Name.\r\n"
                            "* No Contact Email.\r\n"
                            "* No Company Home Page.\r\n"
                            "* No Product Name.\r\n"
                            "* No Version Number.\r\n"
                            "* Invalid file size.\r\n"
                            "* Invalid file date.\r\n"
                            "* No short product description.\r\n"
                            "* No long product description.\r\n"
                            "* No platforms.\r\n"
                            "* No keywords.\r\n"
                            "* No Product Home Page.\r\n"
                            "* No price (set to 0 if free).\r\n"
                            "* Warning, the following platforms may not meet the PAD standard: "
                            "\r\n\"\".\r\n"
                            "* No Download URL 1.\r\n"
                            "* No Screenshot URL.\r\n"
                            "* No PAD file URL.\r\n"
                            "* No Icon URL.\r\n"));
    // Nothing to request.
    QCOMPARE(checker.calls, QList<QStringList>{QStringList{}});
}

void TestProductValidation::everyAddressNotFound() {
    const EditorTexts texts = completeProduct();
    ScriptedUrlChecker checker;
    // Start with every address found, then make each one fail in a different way.
    answerAll(checker, texts, ScriptedUrlChecker::found(100));
    // Each reason for "not found" counts alike.
    checker.answers.insert(texts[Field::CompanyURL], ScriptedUrlChecker::notFound(404));
    checker.answers.insert(texts[Field::ProductURL], ScriptedUrlChecker::notFound(500));
    // A plain 200 answer, a 204 answer and a status 0 with an error text are all reported like the
    // notFound ones.
    checker.answers.insert(texts[Field::DownloadURL1], {200, -1, {}});
    checker.answers.insert(texts[Field::DownloadURL2], {204, 10, {}});
    checker.answers.insert(texts[Field::ScreenshotURL], {0, -1, QStringLiteral("time-out")});
    checker.answers.insert(texts[Field::PadURL], ScriptedUrlChecker::notFound(0));
    checker.answers.insert(texts[Field::IconURL], ScriptedUrlChecker::notFound(403));
    checker.answers.insert(texts[Field::OrderURL], ScriptedUrlChecker::notFound(410));
    const ValidationReport report = run(texts, &checker);
    // One "not found" line per validated address, in check order, eight in all; the count line
    // names the product.
    QCOMPARE(
        report.text(),
        QStringLiteral("Zip Wizard: 8 problems were found:\r\n\r\n"
                       "* Company Home Page not found (have you uploaded the file to the web?).\r\n"
                       "* Product Home Page not found (have you uploaded the file to the web?).\r\n"
                       "* Download URL 1 not found (have you uploaded the file to the web?).\r\n"
                       "* Download URL 2 not found (have you uploaded the file to the web?).\r\n"
                       "* Screenshot URL not found (have you uploaded the file to the web?).\r\n"
                       "* PAD file URL not found (have you uploaded the file to the web?).\r\n"
                       "* Icon URL not found (have you uploaded the file to the web?).\r\n"
                       "* Order form URL not found (have you uploaded the file to the web?).\r\n"));
}

void TestProductValidation::countLine_data() {
    QTest::addColumn<int>("emptied"); // how many of the first fields are emptied
    QTest::addColumn<QString>("text");
    // The first line names the product the report is about.
    QTest::newRow("one") << 1 << "Zip Wizard: 1 problem was found:\r\n\r\n* No Company Name.\r\n";
    // One problem gives the singular "problem was"; two give "problems were".
    QTest::newRow("two") << 2
                         << "Zip Wizard: 2 problems were found:\r\n\r\n* No Company Name.\r\n"
                            "* No Phone Number.\r\n";
}

void TestProductValidation::countLine() {
    QFETCH(int, emptied);
    QFETCH(QString, text);
    EditorTexts texts = completeProduct();
    // The first two fields in check order, so emptying the first i of them yields exactly i
    // problems.
    const Field order[]{Field::CompanyName, Field::Phone};
    for (int i = 0; i < emptied; ++i)
        texts[order[i]].clear();
    ScriptedUrlChecker checker;
    answerAll(checker, texts, ScriptedUrlChecker::found(1));
    const ValidationReport report = run(texts, &checker);
    QCOMPARE(report.problemCount, emptied);
    QCOMPARE(report.text(), text);
}

void TestProductValidation::addressesAsTypedAndBlanksNotRequested() {
    EditorTexts texts = completeProduct();
    // A blank company page counts as missing, the same as an empty one.
    texts[Field::CompanyURL] = QStringLiteral(" \t ");
    // The surrounding blanks stay in the text the checker receives, as the expected list below
    // shows.
    texts[Field::DownloadURL1] = QStringLiteral(" https://example.com/zip.exe ");
    texts[Field::DownloadURL2].clear();
    texts[Field::OrderURL] = QStringLiteral("  ");
    ScriptedUrlChecker checker;
    answerAll(checker, texts, ScriptedUrlChecker::found(1));
    const ValidationReport report = run(texts, &checker);
    // A blank company page is missing; blank optional ones are no problem.
    QCOMPARE(report.problems, QStringLiteral("* No Company Home Page.\r\n"));
    // One batch that leaves out the blank company page, the empty Download URL 2 and the blank
    // order form.
    QCOMPARE(checker.calls,
             (QList<QStringList>{{texts[Field::ProductURL], texts[Field::DownloadURL1],
                                  texts[Field::ScreenshotURL], texts[Field::PadURL],
                                  texts[Field::IconURL]}}));
}

void TestProductValidation::withoutNetwork() {
    EditorTexts texts = completeProduct();
    texts[Field::IconURL].clear();
    // Without a checker the callback still comes, urlsChecked stays false and only the
    // address-free checks report.
    const ValidationReport report = run(texts, nullptr);
    QVERIFY(!report.urlsChecked);
    QCOMPARE(report.problems, QStringLiteral("* No Icon URL.\r\n"));
}

void TestProductValidation::fileSize_data() {
    QTest::addColumn<QString>("text");
    // number: whether parseWholeNumber gives a value; value: that value; valid: whether validation
    // accepts it as a file size.
    QTest::addColumn<bool>("number");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "1048576" << true << 1048576 << true;
    QTest::newRow("one") << "1" << true << 1 << true;
    // Zero and negatives parse but fail as file sizes, so only values from 1 up are valid.
    QTest::newRow("zero") << "0" << true << 0 << false;
    QTest::newRow("negative") << "-5" << true << -5 << false;
    QTest::newRow("plus sign") << "+7" << true << 7 << true;
    // Leading spaces are allowed, but a leading tab, a trailing blank or a blank after the sign
    // are not.
    QTest::newRow("leading blanks") << "  12" << true << 12 << true;
    QTest::newRow("leading zeros") << "0012" << true << 12 << true;
    QTest::newRow("trailing letters") << "12abc" << false << 0 << false;
    QTest::newRow("trailing blank") << "12 " << false << 0 << false;
    QTest::newRow("blank between sign and digits") << "- 5" << false << 0 << false;
    QTest::newRow("two signs") << "+-5" << false << 0 << false;
    QTest::newRow("leading tab") << "\t12" << false << 0 << false;
    QTest::newRow("thousands separator") << "1,024" << false << 0 << false;
    QTest::newRow("empty") << "" << false << 0 << false;
    QTest::newRow("blanks only") << "   " << false << 0 << false;
    QTest::newRow("sign only") << "-" << false << 0 << false;
    // $, x, X, 0x and 0X mark hexadecimal, and its digits may be in either case: XfF is 255.
    QTest::newRow("dollar hex") << "$1F" << true << 31 << true;
    QTest::newRow("x hex") << "x1f" << true << 31 << true;
    QTest::newRow("X hex") << "XfF" << true << 255 << true;
    QTest::newRow("0x hex") << "0x10" << true << 16 << true;
    QTest::newRow("0X hex") << "0X10" << true << 16 << true;
    QTest::newRow("negative hex") << "-$10" << true << -16 << false;
    // Spaces, a sign and a hex prefix combine: 0x7FFFFFFF is 2147483647.
    QTest::newRow("blanks, sign and hex") << " +0x7FFFFFFF" << true << 2147483647 << true;
    QTest::newRow("hex without digits") << "0x" << false << 0 << false;
    QTest::newRow("dollar alone") << "$" << false << 0 << false;
    QTest::newRow("hex digit in decimal") << "1A" << false << 0 << false;
    QTest::newRow("largest") << "2147483647" << true << 2147483647 << true;
    // One past the qint32 maximum gives no value at all instead of wrapping; $80000000 is the same
    // number in hex.
    QTest::newRow("overflow") << "2147483648" << false << 0 << false;
    QTest::newRow("hex overflow") << "$80000000" << false << 0 << false;
    QTest::newRow("far too long") << "99999999999999999999999" << false << 0 << false;
    // The minimum is written as -2147483647 - 1 because 2147483648 alone is not an int; it parses
    // but fails as a size.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1) << false;
    QTest::newRow("below smallest") << "-2147483649" << false << 0 << false;
    // Digits outside ASCII are not accepted.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << false << 0 << false;
}

void TestProductValidation::fileSize() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(int, value);
    QFETCH(bool, valid);
    // A nullopt row means the text must be rejected as a whole, not parsed partly.
    QCOMPARE(parseWholeNumber(text), number ? std::optional<qint32>(value) : std::nullopt);

    EditorTexts texts = completeProduct();
    texts[Field::FileSize] = text;
    // The same text placed in a complete product either passes or adds exactly the size problem.
    QCOMPARE(offline(texts), valid ? QString() : QStringLiteral("* Invalid file size.\r\n"));
}

void TestProductValidation::fileDate_data() {
    QTest::addColumn<double>("date");
    QTest::addColumn<bool>("valid");
    QTest::newRow("no date") << 0.0 << false;
    // A date whose whole-day part is zero fails even with a time part; a negative day passes.
    QTest::newRow("day zero with a time") << 0.75 << false;
    QTest::newRow("a day") << 45000.0 << true;
    QTest::newRow("the day before day zero") << -1.0 << true;
    // NaN fails as well.
    QTest::newRow("not a number") << std::nan("") << false;
}

void TestProductValidation::fileDate() {
    QFETCH(double, date);
    QFETCH(bool, valid);
    EditorTexts texts = completeProduct();
    texts.fileDate = date;
    QCOMPARE(offline(texts), valid ? QString() : QStringLiteral("* Invalid file date.\r\n"));
}

void TestProductValidation::platformNames_data() {
    QTest::addColumn<QString>("platforms");
    QTest::addColumn<QStringList>("unknown");
    QTest::addColumn<QString>("problems");
    const QString warning =
        QStringLiteral("* Warning, the following platforms may not meet the PAD standard: \r\n");
    QTest::newRow("known names") << "Win98,WinXP" << QStringList{} << QString();
    // Case does not matter for a known name.
    QTest::newRow("lower case") << "win98" << QStringList{} << QString();
    QTest::newRow("one unknown") << "Win98,Windows 12" << QStringList{"Windows 12"}
                                 << warning + "\"Windows 12\".\r\n";
    QTest::newRow("two unknown") << "Foo,Bar" << QStringList{"Foo", "Bar"}
                                 << warning + "\"Foo\", \"Bar\".\r\n";
    // Names are read as the PAD rules read them: any run of commas and
    // blanks separates them.
    QTest::newRow("blank after comma") << "WinXP, Win7 x32" << QStringList{} << QString();
    QTest::newRow("trailing comma") << "Win98," << QStringList{} << QString();
    QTest::newRow("two commas") << "Win98,,WinXP" << QStringList{} << QString();
    QTest::newRow("names between blanks") << "Win98 WinXP Mac OS X" << QStringList{} << QString();
    QTest::newRow("iPad of the 4.0 list") << "iPad,iPhone" << QStringList{} << QString();
    QTest::newRow("blanks around an unknown")
        << "Win98 , Foo " << QStringList{"Foo"} << warning + "\"Foo\".\r\n";
    // A name close to a known one gets an "(expected ...)" suggestion after it.
    QTest::newRow("close to a known name")
        << "Win10 x32,Win 7" << QStringList{"Win10 x32", "Win 7"}
        << warning +
               "\"Win10 x32\" (expected \"Windows 10\"), \"Win 7\" (expected \"Win7 x32\").\r\n";
    QTest::newRow("spelled in another case and blanks")
        << "windows xp" << QStringList{"windows xp"}
        << warning + "\"windows xp\" (expected \"WinXP\").\r\n";
    // An empty or blank field yields one empty name, so both the missing-platforms problem and the
    // warning appear.
    QTest::newRow("empty field") << "" << QStringList{""}
                                 << QStringLiteral("* No platforms.\r\n") + warning + "\"\".\r\n";
    QTest::newRow("blanks only") << "  " << QStringList{""}
                                 << QStringLiteral("* No platforms.\r\n") + warning + "\"\".\r\n";
}

void TestProductValidation::platformNames() {
    QFETCH(QString, platforms);
    QFETCH(QStringList, unknown);
    QFETCH(QString, problems);
    // unknownPlatforms keeps the order of the names as written.
    QCOMPARE(unknownPlatforms(platforms), unknown);
    EditorTexts texts = completeProduct();
    texts[Field::Platforms] = platforms;
    // Only the platform problems remain, since every other field is complete.
    QCOMPARE(offline(texts), problems);
}

QTEST_GUILESS_MAIN(TestProductValidation)
#include "tst_productvalidation.moc"

// The submission report, and the mail subject and address of the post.
#include "core/exchange/report.h"
#include "exchangedoubles.h"
#include "recordingdialogs.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

// US English fixes the month/day/year date order and number forms, so the expected texts below
// hold on any machine.
const QLocale UsEnglish(QLocale::English, QLocale::UnitedStates);

// One field and its UTF-8 text; a list of these describes a record in a data row.
struct fieldValue {
    Field field;
    const char* value;
};
using FieldValues = QList<fieldValue>;

// Builds a record holding only the listed fields, so each row checks one rule without the rest of
// a full record getting in the way.
ProductRecord recordWith(const FieldValues& values) {
    ProductRecord r;
    for (const fieldValue& v : values)
        r.setText(v.field, QString::fromUtf8(v.value));
    return r;
}

} // namespace

// Lets FieldValues be a QTest data column, which QFETCH in reportLines needs.
Q_DECLARE_METATYPE(FieldValues)

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void fullReport();
    void onlyAProductName();
    void reportLines_data();
    void reportLines();
    void subject_data();
    void subject();
    void mailProgramSeesTheWholeSubject();
    void post();
};

void TestReport::fullReport() {
    // The fixture path comes from FORMHAWK_FIXTURES; the non-empty check makes an unset variable
    // or missing file fail here rather than as a confusing text mismatch.
    const QByteArray want =
        readAll(qEnvironmentVariable("FORMHAWK_FIXTURES") + QStringLiteral("/exchange/report.txt"));
    QVERIFY(!want.isEmpty());
    // The memo's text, with its own line breaks, not the record's.
    const QString memo = QStringLiteral("Line one.\nLine two, caf\u00e9.");
    // The memo is passed beside the record and gives the report its long description.
    QCOMPARE(report(fullRecord(), memo, UsEnglish), QString::fromUtf8(want));
}

void TestReport::onlyAProductName() {
    // The smallest report: even with nothing but a name, the State, Long description and File Date
    // lines appear. The trailing spaces after "State :" and "Long description :" belong to the
    // expected text, and an unset file date prints as 12/30/1899.
    const ProductRecord r = recordWith({{Field::ProductName, "P"}});
    QCOMPARE(report(r, QString(), UsEnglish), QStringLiteral("State :   \r\n"
                                                             "\r\n"
                                                             "Program Name : P\r\n"
                                                             "\r\n"
                                                             "Long description :  \r\n"
                                                             "\r\n"
                                                             "\r\n"
                                                             "File Date : 12/30/1899\r\n"
                                                             "\r\n"));
}

void TestReport::reportLines_data() {
    QTest::addColumn<FieldValues>("values");
    QTest::addColumn<QString>("memo");
    // With present false, the row checks that the part appears nowhere in the report.
    QTest::addColumn<QString>("part"); // a literal part of the report
    QTest::addColumn<bool>("present");
    // A dollar sign is always put before the price, even one the text already has: 19.95 gives
    // $19.95, and $5 gives $$5.
    QTest::newRow("price gets a dollar") << FieldValues{{Field::Price, "19.95"}} << QString()
                                         << QStringLiteral("\r\nPrice : $19.95\r\n") << true;
    QTest::newRow("a second dollar") << FieldValues{{Field::Price, "$5"}} << QString()
                                     << QStringLiteral("\r\nPrice : $$5\r\n") << true;
    // Digits alone get "kb" appended (1536000 gives 1536000kb). A size already carrying a K unit,
    // in any case or spacing, is kept as typed.
    QTest::newRow("size in bytes gets kb") << FieldValues{{Field::FileSize, "1536000"}} << QString()
                                           << QStringLiteral("Size : 1536000kb\r\n") << true;
    QTest::newRow("1500K") << FieldValues{{Field::FileSize, "1500K"}} << QString()
                           << QStringLiteral("Size : 1500K\r\n") << true;
    QTest::newRow("1500 KB") << FieldValues{{Field::FileSize, "1500 KB"}} << QString()
                             << QStringLiteral("Size : 1500 KB\r\n") << true;
    QTest::newRow("1500k") << FieldValues{{Field::FileSize, "1500k"}} << QString()
                           << QStringLiteral("Size : 1500k\r\n") << true;
    // An Address2 of only spaces loses its line, so Address1 runs straight into City. A phone of
    // only spaces keeps its line, spaces and all.
    QTest::newRow("blank Address2 left out")
        << FieldValues{{Field::Address1, "A1"}, {Field::Address2, "   "}, {Field::City, "C"}}
        << QString() << QStringLiteral("Address1 : A1\r\nCity : C\r\n") << true;
    QTest::newRow("blank phone kept") << FieldValues{{Field::Phone, "   "}} << QString()
                                      << QStringLiteral("\r\nPhone :    \r\n") << true;
    // With no e-mail, Author is followed directly by the blank line before Program Name. The next
    // row shows the same for an empty home page between Phone and Author.
    QTest::newRow("empty email") << FieldValues{{Field::Author, "A"}, {Field::ProductName, "P"}}
                                 << QString()
                                 << QStringLiteral("\r\nAuthor : A\r\n\r\nProgram Name : P\r\n")
                                 << true;
    QTest::newRow("empty home page")
        << FieldValues{{Field::Phone, "555"}, {Field::Author, "A"}} << QString()
        << QStringLiteral("\r\nPhone : 555\r\nAuthor : A\r\n") << true;
    // Both CRLF and LF breaks in the memo are dropped without a space, joining the paragraphs on
    // the line after the header.
    QTest::newRow("paragraphs joined")
        << FieldValues{} << QStringLiteral("First ends here.\r\nSecond starts.\nThird.")
        << QStringLiteral("Long description :  \r\nFirst ends here.Second starts.Third.\r\n")
        << true;
    // An empty memo still leaves two empty lines between the description header and Demo
    // Limitations.
    QTest::newRow("empty long description")
        << FieldValues{{Field::Limitations, "L"}} << QString()
        << QStringLiteral("Long description :  \r\n\r\n\r\nDemo Limitations : L\r\n") << true;
    // Neither the order URL nor the notes text may appear anywhere, checked through the word
    // "order".
    QTest::newRow("no order URL, no notes")
        << FieldValues{{Field::OrderURL, "https://order"}, {Field::Notes, "secret"}} << QString()
        << QStringLiteral("order") << false;
}

void TestReport::reportLines() {
    QFETCH(FieldValues, values);
    QFETCH(QString, memo);
    QFETCH(QString, part);
    QFETCH(bool, present);
    const QString text = report(recordWith(values), memo, UsEnglish);
    // The whole report is printed when a row fails; every report, whatever the record holds, must
    // end with a blank line.
    QVERIFY2(text.contains(part) == present, qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("\r\n\r\n")));
}

void TestReport::subject_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("address");
    // The subject adds " v" and the version only when a version is set. The address
    // percent-encodes "Submit " plus the subject as the only mailto query item.
    QTest::newRow("with version") << QStringLiteral("Zip Wizard") << QStringLiteral("2.1")
                                  << QStringLiteral("Zip Wizard v2.1")
                                  << QStringLiteral("mailto:?subject=Submit%20Zip%20Wizard%20v2.1");
    QTest::newRow("without version")
        << QStringLiteral("Zip Wizard") << QString() << QStringLiteral("Zip Wizard")
        << QStringLiteral("mailto:?subject=Submit%20Zip%20Wizard");
    // &, #, ?, %, + and = are each percent-encoded (& becomes %26), so none can end the subject,
    // start another query item or begin a fragment.
    QTest::newRow("characters that end a subject")
        << QStringLiteral("R&D #1? 100%+=") << QStringLiteral("2")
        << QStringLiteral("R&D #1? 100%+= v2")
        << QStringLiteral("mailto:?subject=Submit%20R%26D%20%231%3F%20100%25%2B%3D%20v2");
    // é goes out as its two UTF-8 bytes, %C3%A9.
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("Caf\u00e9") << QString() << QStringLiteral("Caf\u00e9")
        << QStringLiteral("mailto:?subject=Submit%20Caf%C3%A9");
}

void TestReport::subject() {
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, subject);
    QFETCH(QString, address);
    ProductRecord r;
    r.setText(Field::ProductName, name);
    r.setText(Field::Version, version);
    QCOMPARE(postSubject(r), subject);
    QCOMPARE(postAddress(r), address);
}

// Parses the address strictly, as a mail program would. It must yield exactly one query item, no
// fragment, and the full decoded subject, so "body=x" does not become a body item.
void TestReport::mailProgramSeesTheWholeSubject() {
    ProductRecord r;
    r.setText(Field::ProductName, QStringLiteral("R&D body=x #1? ok"));
    r.setText(Field::Version, QStringLiteral("2.0"));
    const QUrl url(postAddress(r), QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QVERIFY(url.fragment().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Submit R&D body=x #1? ok v2.0"));
}

void TestReport::post() {
    ProductRecord r = fullRecord();
    RecordingClipboard clipboard;
    RecordingShell shell;
    RecordingDialogs dialogs;
    const QString memo = QStringLiteral("Line one.\nLine two, caf\u00e9.");
    // On success, the clipboard gets the report, the shell opens the mailto address, and no dialog
    // is shown.
    QCOMPARE(postReport(r, memo, clipboard, shell, dialogs, UsEnglish), ShellResult::Ok);
    QCOMPARE(clipboard.text(), report(r, memo, UsEnglish));
    QCOMPARE(shell.opened,
             QStringList{QStringLiteral("mailto:?subject=Submit%20Zip%20Wizard%20v2.1")});
    QVERIFY(dialogs.requests.isEmpty());

    // A mail program that cannot be opened is reported; the report stays.
    shell.result = ShellResult::NoAssociation;
    // With no mail program registered, postReport returns the shell's result and shows one dialog
    // with that title. The clipboard was written once per call and still holds the report.
    QCOMPARE(postReport(r, memo, clipboard, shell, dialogs, UsEnglish), ShellResult::NoAssociation);
    QCOMPARE(dialogs.titles(),
             QStringList{QStringLiteral("There is no application associated with this filename")});
    QCOMPARE(clipboard.writes, 2);
    QCOMPARE(clipboard.text(), report(r, memo, UsEnglish));
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"

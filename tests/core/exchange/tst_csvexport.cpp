// The CSV export: the whole file, the cells and their quotes, failing
// devices, and the "Export all as CSV file" command.
#include "core/exchange/csvexport.h"
#include "core/exchange/exchangeflows.h"
#include "core/records/codepage.h"
#include "core/records/recordtable.h"
#include "exchangedoubles.h"
#include "recordingdialogs.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace {

// Tests the CSV writer at three levels: a two-record table written by writeCsv must match the
// products.csv fixture byte for byte, each cell of one csvLine result is checked through a small
// parser, and a device that fails partway must make writeCsv return false. fixture reads files
// from the folder named by an environment variable. fillTable builds the two records the fixture
// holds. splitCells turns a data line back into cell texts so that a single column can be
// compared.
QByteArray fixture(const QString& name) {
    return readAll(qEnvironmentVariable("FORMHAWK_FIXTURES") + QStringLiteral("/exchange/") + name);
}

// The two records of products.csv: the full one and the empty one.
void fillTable(RecordTable& table) {
    // wholeFile compares whole bytes, so appending these two records in the other order would
    // change the expected output.
    table.append(fullRecord());
    table.append(ProductRecord());
}

// The cells of one line: the text between each cell's outer quotes, a
// doubled quote left doubled. Empty when the line is not quoted cells joined
// by commas.
QStringList splitCells(const QString& line) {
    QStringList cells;
    // pos always sits on the first character of a cell, so an unquoted cell makes the whole line
    // unparsable.
    qsizetype pos = 0;
    while (pos < line.size()) {
        if (line[pos] != QLatin1Char('"'))
            return {};
        QString text;
        qsizetype end = pos + 1;
        // Scans to the closing quote and keeps a doubled quote as two characters, so a quoted cell
        // holding a, two quotes and b gives a cell of those four characters.
        for (;; ++end) {
            // Running off the end before a closing quote means the cell never ends.
            if (end >= line.size())
                return {};
            if (line[end] != QLatin1Char('"')) {
                text += line[end];
            } else if (end + 1 < line.size() && line[end + 1] == QLatin1Char('"')) {
                text += QLatin1String("\"\"");
                ++end;
            } else {
                break;
            }
        }
        cells << text;
        pos = end + 1;
        // After a cell, only a comma or the end of the line may follow; pos++ steps past the
        // comma.
        if (pos < line.size() && line[pos++] != QLatin1Char(','))
            return {};
        // A trailing comma would end the loop with a final empty cell never read, so it is
        // rejected here. A cell whose text ends in a comma still passes, because the line then
        // ends in a quote.
        if (pos == line.size() && line.endsWith(QLatin1Char(',')))
            return {};
    }
    // An empty line also gives an empty list, just like a malformed one.
    return cells;
}

} // namespace

// These declarations let Field and DialogButton serve as QTest column types and in QFETCH.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(DialogButton)

class TestCsvExport : public QObject {
    Q_OBJECT

private slots:
    void wholeFile();
    void cells_data();
    void cells();
    void descriptionCutBeforeDoubling();
    void failingDevice();
};

void TestCsvExport::wholeFile() {
    RecordTable table;
    fillTable(table);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(writeCsv(table, buffer));
    const QByteArray want = fixture(QStringLiteral("products.csv"));
    // An empty read stops the test here, before the comparison, when the fixture file cannot be
    // read.
    QVERIFY(!want.isEmpty());
    QCOMPARE(buffer.data(), want);

    // One record without line breaks: exactly two lines.
    RecordTable one;
    one.append();
    QBuffer single;
    single.open(QIODevice::WriteOnly);
    QVERIFY(writeCsv(one, single));
    // Two CRLF pairs mean one header line and one record line, each ended by CRLF.
    QCOMPARE(single.data().count("\r\n"), 2);
    // The record's last cell is an empty quoted cell.
    QVERIFY(single.data().endsWith("\"\"\r\n"));
}

void TestCsvExport::cells_data() {
    QTest::addColumn<int>("column"); // counted from 1
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cell"); // between the outer quotes
    // ProductName goes to column 1, so the test's index is column minus 1.
    QTest::newRow("quote in a plain cell is doubled")
        << 1 << Field::ProductName << QStringLiteral("Say \"Hi\"")
        << QStringLiteral("Say \"\"Hi\"\"");
    QTest::newRow("comma in a plain cell")
        << 9 << Field::Platforms << QStringLiteral("WinXP,Win7") << QStringLiteral("WinXP,Win7");
    QTest::newRow("plain cells are not trimmed")
        << 2 << Field::Version << QStringLiteral(" 2.1 ") << QStringLiteral(" 2.1 ");
    // ShortDesc feeds both column 16 and column 17. This row checks quote doubling on the first,
    // and the next row checks trimming on the second.
    QTest::newRow("description quotes doubled")
        << 16 << Field::ShortDesc << QStringLiteral("\"hi\"") << QStringLiteral("\"\"hi\"\"");
    QTest::newRow("description trimmed")
        << 17 << Field::ShortDesc << QStringLiteral("  hi  ") << QStringLiteral("hi");
    // Category feeds column 12 whole, with & written as &amp;, while column 11 receives only the
    // shortened form shown next.
    QTest::newRow("category class keeps &amp;")
        << 12 << Field::Category << QStringLiteral("Audio & Multimedia::Speech")
        << QStringLiteral("Audio &amp; Multimedia::Speech");
    QTest::newRow("specific category")
        << 11 << Field::Category << QStringLiteral("Audio & Multimedia::Speech")
        << QStringLiteral("Audio");
    // Column 8 also holds a shortened form of the install support text.
    QTest::newRow("install support")
        << 8 << Field::InstallSupport << QStringLiteral("Install support only")
        << QStringLiteral("Install");
    // The value is short; cells() puts stale bytes after its terminating zero, and column 20 must
    // still hold only "new".
    QTest::newRow("long description stops at the NUL")
        << 20 << Field::LongDesc << QStringLiteral("new") << QStringLiteral("new");
}

void TestCsvExport::cells() {
    QFETCH(int, column);
    QFETCH(Field, field);
    QFETCH(QString, value);
    QFETCH(QString, cell);
    ProductRecord r;
    r.setText(field, value);
    if (field == Field::LongDesc) {
        // Older, longer text behind the terminating zero must not come out.
        const QByteArray stale = toAnsi(value) + '\0' + "old and much longer";
        // The bytes are written straight into the record buffer at the field's descriptor offset,
        // after setText, so the stored text is followed by a zero and then leftovers.
        std::memcpy(r.bytes.data() + descriptor(Field::LongDesc).offset, stale.constData(),
                    size_t(stale.size()));
    }
    const QStringList cells = splitCells(csvLine(r));
    // A parse failure gives zero cells and fails here, before the indexing below could go out of
    // range.
    QCOMPARE(cells.size(), 27);
    QCOMPARE(cells[column - 1], cell);
}

void TestCsvExport::descriptionCutBeforeDoubling() {
    ProductRecord r;
    // 44 x and one quote make 45 characters, so "tail" lies past the cut.
    const QString short45 = QString(44, QLatin1Char('x')) + QLatin1Char('"');
    r.setText(Field::ShortDesc, short45 + QStringLiteral("tail"));
    const QStringList cells = splitCells(csvLine(r));
    QCOMPARE(cells.size(), 27);
    // 45 characters cut, then the quote doubled: 46 inside the quotes.
    QCOMPARE(cells[15], QString(44, QLatin1Char('x')) + QStringLiteral("\"\""));
    // If the quote were doubled before the cut, cutting at 45 would split the pair and leave a
    // single quote, which would make the cell malformed.
    QCOMPARE(cells[15].size(), 46);
}

void TestCsvExport::failingDevice() {
    RecordTable table;
    fillTable(table);
    // Only the start of the output is checked below: the device must have received the header
    // before writeCsv reported the failure.
    FailingDevice device(400);
    QVERIFY(!writeCsv(table, device));
    // The header row's names are written without quotes, unlike the data cells that splitCells
    // parses.
    QVERIFY(device.written.startsWith("Program name,Version,"));
}

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"

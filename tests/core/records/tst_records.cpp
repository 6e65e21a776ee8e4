// The record image, programs.dat loading and saving, storing limits and new
// records.
#include "core/records/codepage.h"
#include "core/records/datafile.h"
#include "core/records/editingsession.h"
#include "core/records/editortexts.h"
#include "core/records/productrecord.h"
#include "doubles.h"
#include "recordingdialogs.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The record size is written out here rather than taken from ProductRecord::Size, so the layout
// checks and file sizes below are compared with a fixed number.
constexpr int RecordSize = 11041;

// Writes a counted text into a raw image at `offset`, independently of the
// code under test.
void putCounted(QByteArray& image, int offset, const QByteArray& text) {
    // The first byte holds the length, so text written this way must be shorter than 256 bytes.
    image[offset] = static_cast<char>(text.size());
    std::memcpy(image.data() + offset + 1, text.constData(), static_cast<size_t>(text.size()));
}

// A record image built byte by byte: every byte a pattern (the reserved
// areas included), then a product name, a version and a date.
QByteArray fixtureRecord(int variant) {
    // The byte pattern depends on the variant, so images with different variants differ in every
    // byte. For example, byte 0 of variant 1 is (0 + 31 + 3) % 256 = 34.
    QByteArray image(RecordSize, '\0');
    for (int i = 0; i < RecordSize; ++i)
        image[i] = static_cast<char>((i * 7 + variant * 31 + 3) % 256);
    // 1157, 1358 and 7281 are the ProductName, Version and FileDate offsets given in
    // fieldLayout_data.
    putCounted(image, 1157, "Product " + QByteArray::number(variant));
    putCounted(image, 1358, "1." + QByteArray::number(variant));
    // 45000.5 as a little-endian IEEE-754 double: 0x40E5F91000000000.
    const unsigned char date[8] = {0x00, 0x00, 0x00, 0x00, 0x10, 0xF9, 0xE5, 0x40};
    std::memcpy(image.data() + 7281, date, 8);
    return image;
}

// Copies exactly RecordSize bytes, so the image must be at least that long.
ProductRecord recordFrom(const QByteArray& image) {
    ProductRecord r;
    std::memcpy(r.bytes.data(), image.constData(), RecordSize);
    return r;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void fieldLayout_data();
    void fieldLayout();
    void fieldsTileTheRecord();
    void fixtureRoundTripsByteForByte();
    void loading_data();
    void loading();
    void storingLimits_data();
    void storingLimits();
    void longDescriptionStaysInItsArea();
    void storingLeavesNotesAndReservedAlone();
    void editorTextsRoundTrip();
    void codePage_data();
    void codePage();
    void saveWritesWholeRecords();
    void saveCreateFailure();
    void notARegularFile_data();
    void notARegularFile();
    void notOurFileIsRefusedAndKept_data();
    void notOurFileIsRefusedAndKept();
    void brokenLinkIsNotCreatedThrough_data();
    void brokenLinkIsNotCreatedThrough();
    void saveSaysWhatIsReadOnly_data();
    void saveSaysWhatIsReadOnly();
    void failedWriteLeavesOldFileIntact();
    void writeStopsAtFirstFailure();
    void newRecordDefaults();
    void newRecordAtCapacity();
    void removeMovesLaterRecordsDown();
};

// storedAtMost is the most bytes a store keeps. For counted fields it is one less than size,
// because the first byte holds the length: CompanyName's 201 bytes keep 200 characters. FileDate
// keeps all of its 8 bytes. Bytes that no field covers, such as 7289 to 7293 after FileDate, are
// left for ReservedAreas. Notes is the only field the editor does not show.
void TestRecords::fieldLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("storedAtMost");
    QTest::addColumn<bool>("inEditor");
    // clang-format off
    const struct { const char* n; int o; int s; int m; bool e; } rows[] = {
        {"CompanyName", 0, 201, 200, true}, {"Phone", 201, 201, 200, true},
        {"Author", 402, 101, 100, true}, {"Email", 503, 101, 100, true},
        {"Address1", 604, 101, 100, true}, {"Address2", 705, 251, 250, true},
        {"CompanyURL", 956, 201, 200, true}, {"ProductName", 1157, 201, 200, true},
        {"Version", 1358, 7, 6, true}, {"ShortDesc", 1365, 251, 250, true},
        {"Requirements", 1616, 101, 100, true}, {"Category", 1717, 151, 150, true},
        {"ScreenshotURL", 1868, 201, 200, true}, {"IconURL", 2069, 201, 200, true},
        {"LongDesc", 2270, 5000, 4999, true}, {"FileSize", 7270, 11, 10, true},
        {"FileDate", 7281, 8, 8, true}, {"ProgramType", 7294, 31, 30, true},
        {"Price", 7325, 11, 10, true}, {"ProductURL", 7336, 201, 200, true},
        {"DownloadURL1", 7537, 201, 200, true}, {"DownloadURL2", 7738, 201, 200, true},
        {"Platforms", 7939, 101, 100, true}, {"Keywords", 8040, 201, 200, true},
        {"InstallSupport", 8241, 100, 99, true}, {"Limitations", 8341, 200, 199, true},
        {"SubmitType", 8541, 100, 99, true}, {"Notes", 8641, 1600, 1599, false},
        {"PadURL", 10241, 200, 199, true}, {"OrderURL", 10441, 200, 199, true},
        {"City", 10641, 100, 99, true}, {"State", 10741, 50, 49, true},
        {"Zip", 10791, 50, 49, true}, {"Country", 10841, 100, 99, true},
    };
    // clang-format on
    for (const auto& r : rows)
        QTest::newRow(r.n) << r.n << r.o << r.s << r.m << r.e;
}

// The field is looked up by name. QVERIFY2 prints the missing name if FieldTable has no such
// entry.
void TestRecords::fieldLayout() {
    QFETCH(QString, name);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(int, storedAtMost);
    QFETCH(bool, inEditor);
    const auto it = std::find_if(FieldTable.begin(), FieldTable.end(),
                                 [&](const FieldDescriptor& d) { return name == d.name; });
    QVERIFY2(it != FieldTable.end(), qPrintable(name));
    QCOMPARE(it->offset, offset);
    QCOMPARE(it->size, size);
    QCOMPARE(it->storedAtMost, storedAtMost);
    QCOMPARE(it->inEditor, inEditor);
}

// Each field and reserved area adds one to every byte it spans. A byte left at 0 is covered by
// nothing, and a byte at 2 lies under two entries.
void TestRecords::fieldsTileTheRecord() {
    // Fields and the two reserved areas cover every byte exactly once.
    QByteArray covered(RecordSize, '\0');
    for (const FieldDescriptor& d : FieldTable)
        for (int i = d.offset; i < d.offset + d.size; ++i)
            covered[i] = static_cast<char>(covered[i] + 1);
    for (const ReservedArea& a : ReservedAreas)
        for (int i = a.offset; i < a.offset + a.size; ++i)
            covered[i] = static_cast<char>(covered[i] + 1);
    QCOMPARE(covered, QByteArray(RecordSize, '\1'));
}

// The three images carry the byte pattern in every reserved byte and unused field byte. A save
// that reproduces the file exactly therefore shows that loading and saving keep every byte, not
// only the fields.
void TestRecords::fixtureRoundTripsByteForByte() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    const QByteArray file = fixtureRecord(1) + fixtureRecord(2) + fixtureRecord(3);
    QVERIFY(writeAll(path, file));

    RecordTable table;
    RecordingDialogs dialogs;
    QCOMPARE(loadRecords(table, path, dialogs).loaded, 3);
    QCOMPARE(table.at(2).text(Field::ProductName), QStringLiteral("Product 2"));
    QCOMPARE(table.at(3).text(Field::Version), QStringLiteral("1.3"));
    // The fractional part of the day count is the time of day: .5 is noon, as dayCountToTime shows
    // next.
    QCOMPARE(table.at(1).fileDate(), 45000.5);
    QCOMPARE(dayCountToDate(45000.5), QDate(2023, 3, 15));
    QCOMPARE(dayCountToTime(45000.5), QTime(12, 0));

    QVERIFY(saveRecords(table, path, dialogs));
    QCOMPARE(readAll(path), file);
    QVERIFY(dialogs.requests.isEmpty());
}

// Rows cover trailing bytes past the last whole record, which are ignored, and an empty or missing
// file, which both load 0 records. A file of 601 records loads 600 and warns. A remembered index
// outside 1 to count is moved to the nearest end.
void TestRecords::loading_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("trailing");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("rememberedIndex");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<bool>("expectMessage");

    QTest::newRow("3 records and 100 trailing bytes") << 3 << 100 << true << 1 << 3 << 1 << false;
    QTest::newRow("empty file") << 0 << 0 << true << 1 << 0 << 1 << false;
    QTest::newRow("missing file shows the new record") << 0 << 0 << false << 7 << 0 << 1 << false;
    QTest::newRow("601 records load 600") << 601 << 0 << true << 1 << 600 << 1 << true;
    QTest::newRow("index 9 of 4 shows 4") << 4 << 0 << true << 9 << 4 << 4 << false;
    QTest::newRow("index 0 of 4 shows 1") << 4 << 0 << true << 0 << 4 << 1 << false;
}

void TestRecords::loading() {
    QFETCH(int, records);
    QFETCH(int, trailing);
    QFETCH(bool, fileExists);
    QFETCH(int, rememberedIndex);
    QFETCH(int, expectedCount);
    QFETCH(int, expectedIndex);
    QFETCH(bool, expectMessage);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    if (fileExists) {
        QByteArray file;
        for (int i = 0; i < records; ++i)
            file += fixtureRecord(i);
        file += QByteArray(trailing, 'x');
        QVERIFY(writeAll(path, file));
    }
    const FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EditingSession session(clock);
    RecordingDialogs dialogs;
    // The session loads the file and then chooses the index to show from rememberedIndex and the
    // loaded count.
    const LoadResult result = session.load(path, rememberedIndex, dialogs);
    QCOMPARE(result.loaded, expectedCount);
    // A table left empty gets one new record.
    QCOMPARE(session.count(), std::max(expectedCount, 1));
    QCOMPARE(session.currentIndex(), expectedIndex);
    QVERIFY(!session.hasChanges());
    const RecordTable& table = session.records();
    if (expectMessage) {
        QCOMPARE(dialogs.titles(), QStringList{tooManyRecordsMessage(1)});
        QVERIFY(dialogs.titles().constFirst().contains(QStringLiteral("will not save over")));
        // Variants start at 0, so record 600 was built by fixtureRecord(599).
        QCOMPARE(table.at(600).text(Field::ProductName), QStringLiteral("Product 599"));
        // Saving would drop record 601: the file is kept as it is.
        const QByteArray before = readAll(path);
        // The change is marked so save() really tries to write. It must then refuse, because the
        // file holds a 601st record that the table does not have.
        session.markChanged();
        QCOMPARE(session.save(path), SaveResult::WouldDropRecords);
        QCOMPARE(readAll(path), before);
        QVERIFY(session.hasChanges());
        QVERIFY(saveFailureMessage(SaveResult::WouldDropRecords, path)
                    .startsWith(QStringLiteral("Not saved: the data file %1 holds more records "
                                               "than the 600 Formhawk can keep")
                                    .arg(path)));
    } else {
        QVERIFY(dialogs.requests.isEmpty());
        if (fileExists)
            QCOMPARE(session.save(path), SaveResult::Saved);
    }
    // A save rewrites only whole records, so the 100 trailing bytes of the three-record file are
    // not written back.
    if (records == 3) // the bytes after the last whole record are gone after a save
        QCOMPARE(readAll(path).size(), 3 * RecordSize);
}

void TestRecords::notOurFileIsRefusedAndKept_data() {
    QTest::addColumn<QByteArray>("file");
    // The size is written with a thousands separator, so 11040 appears as 11,040.
    QTest::addColumn<QString>("size"); // as the message writes it
    QTest::newRow("a text file") << QByteArray("my notes\n") << QStringLiteral("9");
    QTest::newRow("one byte short of a record")
        << QByteArray(RecordSize - 1, 'n') << QStringLiteral("11,040");
}

// A file that is not empty but too short for one record was written by
// someone else: it is not shown as a catalogue and never saved over.
void TestRecords::notOurFileIsRefusedAndKept() {
    QFETCH(QByteArray, file);
    QFETCH(QString, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    QVERIFY(writeAll(path, file));
    const FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EditingSession session(clock);
    RecordingDialogs dialogs;
    // refused means the file was not taken as a data file, so loaded stays 0.
    const LoadResult result = session.load(path, 1, dialogs);
    QVERIFY(result.refused);
    QCOMPARE(result.loaded, 0);
    const QString message = QStringLiteral("%1 is not a Formhawk data file (it holds %2 bytes, not "
                                           "a whole number of 11,041-byte records)")
                                .arg(path, size);
    QCOMPARE(dialogs.titles(), QStringList{message});

    // The window then shows one new record; saving it leaves the file alone.
    QVERIFY(session.addRecord());
    // The session remembers that the file was refused. Its save returns NotOurs, and the message
    // opens with the same text shown at load.
    QCOMPARE(session.save(path), SaveResult::NotOurs);
    QVERIFY(saveFailureMessage(SaveResult::NotOurs, path).startsWith(message));
    // saveRecords called on its own also declines to write over the refused file.
    QVERIFY(!saveRecords(session.records(), path, dialogs));
    QCOMPARE(readAll(path), file);
    // No other file, such as a temporary copy, is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("programs.dat")});
}

void TestRecords::brokenLinkIsNotCreatedThrough_data() {
    QTest::addColumn<QString>("target"); // inside the test's folder
    QTest::newRow("target in the data folder") << QStringLiteral("notes.dat");
    QTest::newRow("target in a missing folder") << QStringLiteral("gone/notes.dat");
}

// A programs.dat that links to a missing file: a save would create the
// target wherever the link points.
void TestRecords::brokenLinkIsNotCreatedThrough() {
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    const QString targetPath = dir.filePath(target);
    // QFile::link makes path a symbolic link to targetPath, which does not exist in either row.
    QVERIFY(QFile::link(targetPath, path));
    const FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EditingSession session(clock);
    RecordingDialogs dialogs;
    const LoadResult result = session.load(path, 1, dialogs);
    QVERIFY(result.refused);
    QCOMPARE(dialogs.titles().size(), 1);
    const QString shown = dialogs.titles().constFirst();
    QVERIFY2(shown.startsWith(QStringLiteral("The data file %1 is a link to %2, which does not "
                                             "exist.")
                                  .arg(path, targetPath)),
             qPrintable(shown));

    QVERIFY(session.addRecord());
    // Saving through the session returns BrokenLink. Called directly, saveRecords shows the same
    // message again.
    QCOMPARE(session.save(path), SaveResult::BrokenLink);
    QVERIFY(!saveRecords(session.records(), path, dialogs));
    QCOMPARE(dialogs.titles().constLast(), shown);
    // The link's target still does not exist, and the link itself is kept in place.
    QVERIFY(!QFileInfo::exists(targetPath));
    QVERIFY(QFileInfo(path).isSymLink());
}

void TestRecords::saveSaysWhatIsReadOnly_data() {
    QTest::addColumn<bool>("folder"); // the folder read-only, else programs.dat
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only programs.dat")
        << false << QStringLiteral("Cannot save programs.dat: the file %1 is read-only.");
    QTest::newRow("read-only folder")
        << true << QStringLiteral("Cannot save programs.dat: the folder %1 is read-only.");
}

// The data file holds one old record and the table one different record, so an overwrite would
// show in the final comparison.
void TestRecords::saveSaysWhatIsReadOnly() {
    QFETCH(bool, folder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    const QByteArray old = fixtureRecord(4);
    QVERIFY(writeAll(path, old));
    RecordTable table;
    table.append(recordFrom(fixtureRecord(5)));
    RecordingDialogs dialogs;
    {
        // The node is read-only only while this block runs. It is made writable again before the
        // file is read back and the temporary folder is removed.
        const ReadOnlyNode readOnly(folder ? dir.path() : path);
        if (!readOnly.isReadOnly())
            QSKIP("the file system cannot make this read-only");
        QVERIFY(!saveRecords(table, path, dialogs));
    }
    // The message names the folder or the file, whichever one was made read-only.
    QCOMPARE(dialogs.titles(), QStringList{message.arg(folder ? dir.path() : path)});
    QCOMPARE(readAll(path), old);
}

// The stored bytes are the typed text in the code page, cut to storedAtMost. Only Platforms warns,
// and only when its text is too long. Each character outside the code page becomes one ?,
// including the emoji, which takes two UTF-16 units. The euro sign becomes byte 0x80.
void TestRecords::storingLimits_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("warnings");

    // Field values are passed as ints so the data column needs no metatype.
    const auto f = [](Field x) { return static_cast<int>(x); };
    QTest::newRow("version 1.2.3.4 keeps 1.2.3.")
        << f(Field::Version) << QStringLiteral("1.2.3.4") << QByteArray("1.2.3.") << 0;
    QTest::newRow("price of 12 keeps 10")
        << f(Field::Price) << QStringLiteral("123456789012") << QByteArray("1234567890") << 0;
    QTest::newRow("platforms of 101 warn and keep 100")
        << f(Field::Platforms) << QString(101, QLatin1Char('p')) << QByteArray(100, 'p') << 1;
    QTest::newRow("platforms of 100 do not warn")
        << f(Field::Platforms) << QString(100, QLatin1Char('p')) << QByteArray(100, 'p') << 0;
    QTest::newRow("address 2 of 300 keeps 250")
        << f(Field::Address2) << QString(300, QLatin1Char('a')) << QByteArray(250, 'a') << 0;
    QTest::newRow("company name of 300 keeps 200")
        << f(Field::CompanyName) << QString(300, QLatin1Char('c')) << QByteArray(200, 'c') << 0;
    QTest::newRow("non-Latin text becomes ?")
        << f(Field::ProductName) << QStringLiteral("Привет 世界") << QByteArray("?????? ??") << 0;
    QTest::newRow("one ? for a character outside the BMP")
        << f(Field::ProductName) << QStringLiteral("a\U0001F600b") << QByteArray("a?b") << 0;
    QTest::newRow("euro sign is byte 0x80") << f(Field::Price) << QStringLiteral("€5")
                                            << QByteArray("\x80"
                                                          "5")
                                            << 0;
    QTest::newRow("Latin-1 letters keep their byte")
        << f(Field::City) << QStringLiteral("Zürich") << QByteArray("Z\xfcrich") << 0;
}

void TestRecords::storingLimits() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(int, warnings);
    const Field f = static_cast<Field>(field);

    ProductRecord record;
    EditorTexts texts = recordToEditorTexts(record);
    texts[f] = typed;
    RecordingDialogs dialogs;
    storeEditorTexts(texts, record, dialogs);
    // raw gives the stored bytes without the length byte.
    QCOMPARE(record.raw(f), stored);
    QCOMPARE(dialogs.requests.size(), warnings);
    if (warnings)
        QCOMPARE(dialogs.titles().constFirst(),
                 QStringLiteral("Warning: Too many platforms are listed.\n\nNot all will be "
                                "saved."));
    // What the editor shows again is what was stored.
    QCOMPARE(recordToEditorTexts(record)[f], fromAnsi(stored));
    // The warning comes at every store while the text is too long.
    storeEditorTexts(texts, record, dialogs);
    // The second store warns again, so the count of dialogs doubles exactly when a warning is
    // expected.
    QCOMPARE(dialogs.requests.size(), 2 * warnings);
}

void TestRecords::longDescriptionStaysInItsArea() {
    ProductRecord record;
    // Filling the record with 0xAA makes any byte the store wrote, or left alone, show up in the
    // checks below.
    record.bytes.fill(0xAA);
    EditorTexts texts = recordToEditorTexts(record);
    texts[Field::LongDesc] = QString(6000, QLatin1Char('d'));
    RecordingDialogs dialogs;
    storeEditorTexts(texts, record, dialogs);
    const FieldDescriptor& d = descriptor(Field::LongDesc);
    QCOMPARE(record.raw(Field::LongDesc), QByteArray(4999, 'd'));
    // Of 6000 typed characters 4999 are kept, and the last byte of the 5000-byte area is set to 0.
    QCOMPARE(record.bytes[static_cast<size_t>(d.offset + 4999)], 0);
    // The field after the area is as it was.
    QCOMPARE(record.raw(Field::FileSize), QByteArray(10, '\xAA'));

    // Line breaks are stored as CR LF.
    texts[Field::LongDesc] = QStringLiteral("one\ntwo");
    storeEditorTexts(texts, record, dialogs);
    // The single \n becomes two bytes, and reading the field back gives the single line break
    // again.
    QCOMPARE(record.raw(Field::LongDesc), QByteArray("one\r\ntwo"));
    QCOMPARE(recordToEditorTexts(record)[Field::LongDesc], QStringLiteral("one\ntwo"));
}

// The editor texts are stored back unchanged. Notes, which the editor does not hold, and the
// reserved bytes must still carry the fixture's pattern afterwards.
void TestRecords::storingLeavesNotesAndReservedAlone() {
    ProductRecord record = recordFrom(fixtureRecord(5));
    const ProductRecord before = record;
    RecordingDialogs dialogs;
    storeEditorTexts(recordToEditorTexts(record), record, dialogs);
    const FieldDescriptor& notes = descriptor(Field::Notes);
    QVERIFY(std::equal(before.bytes.begin() + notes.offset,
                       before.bytes.begin() + notes.offset + notes.size,
                       record.bytes.begin() + notes.offset));
    for (const ReservedArea& a : ReservedAreas)
        QVERIFY(std::equal(before.bytes.begin() + a.offset,
                           before.bytes.begin() + a.offset + a.size,
                           record.bytes.begin() + a.offset));
}

// Each counted editor field is filled with its own name cut to storedAtMost, so nothing is lost to
// the size limit. Every text and the file date must then read back equal.
void TestRecords::editorTextsRoundTrip() {
    ProductRecord record;
    EditorTexts texts = recordToEditorTexts(record);
    for (const FieldDescriptor& d : FieldTable)
        if (d.inEditor && d.kind == StorageKind::Counted)
            texts[d.field] = QString::fromLatin1(d.name).left(d.storedAtMost);
    texts.fileDate = 46000.25;
    RecordingDialogs dialogs;
    storeEditorTexts(texts, record, dialogs);
    const EditorTexts back = recordToEditorTexts(record);
    for (const FieldDescriptor& d : FieldTable)
        if (d.inEditor && d.kind == StorageKind::Counted)
            QCOMPARE(back[d.field], texts[d.field]);
    QCOMPARE(back.fileDate, 46000.25);
}

// Each row is checked both ways. 0x80, 0x93 and 0x94 become the euro sign and curly quotes, and
// 0x81 maps to U+0081, so it survives a round trip.
void TestRecords::codePage_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Hello") << QStringLiteral("Hello");
    QTest::newRow("euro and quotes")
        << QByteArray("\x80\x93\x94") << QStringLiteral("€\u201C\u201D");
    QTest::newRow("undefined 0x81 maps to U+0081")
        << QByteArray("\x81") << QStringLiteral("\u0081");
    QTest::newRow("y with diaeresis") << QByteArray("\xff") << QStringLiteral("ÿ");
}

void TestRecords::codePage() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromAnsi(bytes), text);
    QCOMPARE(toAnsi(text), bytes);
}

// Five default records must give a file of exactly five images.
void TestRecords::saveWritesWholeRecords() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    RecordTable table;
    RecordingDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    for (int i = 0; i < 5; ++i)
        QVERIFY(addNewRecord(table, ProductRecord(), clock, dialogs));
    QVERIFY(saveRecords(table, path, dialogs));
    QCOMPARE(readAll(path).size(), 5 * RecordSize);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("programs.dat")});
}

// The failing save must report that it cannot create the file and must not touch the plain file
// that stands in the folder's place.
void TestRecords::saveCreateFailure() {
    QTemporaryDir dir;
    // The data folder is a file, so nothing can be created inside it.
    const QString notAFolder = dir.filePath(QStringLiteral("blocked"));
    QVERIFY(writeAll(notAFolder, "x"));
    RecordTable table;
    RecordingDialogs dialogs;
    FixedClock clock(QDateTime::currentDateTime());
    QVERIFY(addNewRecord(table, ProductRecord(), clock, dialogs));
    QVERIFY(!saveRecords(table, notAFolder + QStringLiteral("/programs.dat"), dialogs));
    QCOMPARE(dialogs.titles(), QStringList{QStringLiteral("Cannot create programs.dat")});
    QCOMPARE(readAll(notAFolder), QByteArray("x"));
}

void TestRecords::notARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("character device") << QStringLiteral("device");
    QTest::newRow("folder") << QStringLiteral("folder");
}

// A programs.dat that is a FIFO, a device or a folder is neither read (a
// FIFO would block the start until a writer came) nor replaced by a save.
void TestRecords::notARegularFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    const QByteArray native = QFile::encodeName(path);
    // makeSpecialNode returns the node's file type bits, or 0 when it could not make the node.
    // Making a device node needs permissions the test may lack.
    const mode_t type = makeSpecialNode(path, kind);
    if (type == 0 && kind == QLatin1String("device"))
        QSKIP("no permission to make a device node");
    QVERIFY(type != 0);
    // Held open for writing, a FIFO opened by a reader does not wait: a
    // loader that reads it anyway finds it empty instead of hanging here.
    const int writer = kind == QLatin1String("fifo") ? ::open(native.constData(), O_RDWR) : -1;

    RecordTable table;
    RecordingDialogs dialogs;
    const LoadResult result = loadRecords(table, path, dialogs);
    QVERIFY(result.refused);
    // opened is false, so the loader refused the node without opening it.
    QVERIFY(!result.opened);
    QCOMPARE(table.count(), 0);
    QCOMPARE(dialogs.titles(), QStringList{notRegularDataFileMessage(path)});
    QVERIFY(dialogs.titles().constFirst().contains(QStringLiteral("not a regular file")));

    // Saving does not put a new file in its place.
    FixedClock clock(QDateTime::currentDateTime());
    QVERIFY(addNewRecord(table, ProductRecord(), clock, dialogs));
    QVERIFY(!saveRecords(table, path, dialogs));
    QCOMPARE(dialogs.titles().constLast(), QStringLiteral("Cannot create programs.dat"));
    // lstat looks at the node itself. The same file type afterwards means the save did not replace
    // the node with a regular file.
    struct stat status {};
    QCOMPARE(::lstat(native.constData(), &status), 0);
    QCOMPARE(status.st_mode & S_IFMT, type);
    if (writer >= 0)
        ::close(writer);
}

void TestRecords::failedWriteLeavesOldFileIntact() {
    // A disk that fills up during the save: the file size limit makes the
    // writes fail part way, as a full disk would.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    const QByteArray old = fixtureRecord(9);
    QVERIFY(writeAll(path, old));

    RecordTable table;
    RecordingDialogs dialogs;
    FixedClock clock(QDateTime::currentDateTime());
    for (int i = 0; i < 6; ++i)
        QVERIFY(addNewRecord(table, ProductRecord(), clock, dialogs));

    bool saved_ok = true;
    {
        // The limit applies only inside this block. Six records need six images, but the limit
        // allows two, so the write fails part way and the old one-record file must be left as it
        // was.
        FileSizeLimit full(2 * RecordSize);
        saved_ok = saveRecords(table, path, dialogs);
    }

    QVERIFY(!saved_ok);
    QCOMPARE(dialogs.titles(),
             QStringList{QStringLiteral("Problem writing to disk.  Could not write all data.")});
    QCOMPARE(readAll(path), old);
    // The partly written data leaves no temporary file next to the data file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("programs.dat")});
}

void TestRecords::writeStopsAtFirstFailure() {
    RecordTable table;
    RecordingDialogs dialogs;
    FixedClock clock(QDateTime::currentDateTime());
    for (int i = 0; i < 3; ++i)
        QVERIFY(addNewRecord(table, ProductRecord(), clock, dialogs));
    // The device fails once RecordSize + 10 bytes have been written, which is partway through the
    // second record. writeRecordImages returns false, while the same table written to a buffer
    // gives all three images.
    FailingDevice failing(RecordSize + 10);
    QVERIFY(!writeRecordImages(table, failing));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(writeRecordImages(table, buffer));
    QCOMPARE(buffer.data().size(), 3 * RecordSize);
}

// Only CompanyName, Author and Country come from the company defaults. Keywords is set in the
// defaults but stays empty in the new record. The other fields get fixed texts, and the date and
// time come from the clock.
void TestRecords::newRecordDefaults() {
    RecordTable table;
    ProductRecord companyDefaults;
    companyDefaults.setText(Field::CompanyName, QStringLiteral("Tarnwick Ltd"));
    companyDefaults.setText(Field::Author, QStringLiteral("Ada Author"));
    companyDefaults.setText(Field::Country, QStringLiteral("Wales"));
    companyDefaults.setText(Field::Keywords, QStringLiteral("not copied"));
    RecordingDialogs dialogs;
    const QDateTime now(QDate(2026, 12, 12), QTime(9, 30));
    FixedClock clock(now);
    QCOMPARE(addNewRecord(table, companyDefaults, clock, dialogs), 1);
    QCOMPARE(table.count(), 1);
    const ProductRecord& r = table.at(1);
    QCOMPARE(r.text(Field::CompanyName), QStringLiteral("Tarnwick Ltd"));
    QCOMPARE(r.text(Field::Author), QStringLiteral("Ada Author"));
    QCOMPARE(r.text(Field::Country), QStringLiteral("Wales"));
    QCOMPARE(r.text(Field::ProductName), QStringLiteral("New Program"));
    QCOMPARE(r.text(Field::Requirements), QStringLiteral("16Mb RAM"));
    QCOMPARE(r.text(Field::ProgramType), QStringLiteral("Shareware"));
    QCOMPARE(r.text(Field::SubmitType), QStringLiteral("New Release"));
    QCOMPARE(r.text(Field::InstallSupport), QStringLiteral("Install & Uninstall Support"));
    QCOMPARE(r.text(Field::Platforms),
             QStringLiteral("Win8 x32,Win8 x64,Win7 x32,Win7 x64,WinVista,WinVista x64,WinXP"));
    QCOMPARE(r.text(Field::Keywords), QString());
    QCOMPARE(r.text(Field::PadURL), QString());
    QCOMPARE(r.text(Field::OrderURL), QString());
    QCOMPARE(r.text(Field::Notes), QString());
    QCOMPARE(dayCountToDate(r.fileDate()), now.date());
    QCOMPARE(dayCountToTime(r.fileDate()), now.time());
}

// After 600 records the next add returns 0 instead of an index and shows one message. The count
// stays at 600.
void TestRecords::newRecordAtCapacity() {
    RecordTable table;
    RecordingDialogs dialogs;
    FixedClock clock(QDateTime::currentDateTime());
    for (int i = 0; i < 600; ++i)
        QVERIFY(addNewRecord(table, ProductRecord(), clock, dialogs));
    QCOMPARE(addNewRecord(table, ProductRecord(), clock, dialogs), 0);
    QCOMPARE(dialogs.titles(), QStringList{QStringLiteral("Cannot add any more records")});
    QCOMPARE(table.count(), 600);
}

// Removing record 2 moves records 3 and 4 down by one. at(4), past the new count of 3, reads back
// with an empty product name.
void TestRecords::removeMovesLaterRecordsDown() {
    RecordTable table;
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(table.append(recordFrom(fixtureRecord(i))), i);
    table.removeAt(2);
    QCOMPARE(table.count(), 3);
    QCOMPARE(table.at(2).text(Field::ProductName), QStringLiteral("Product 3"));
    QCOMPARE(table.at(3).text(Field::ProductName), QStringLiteral("Product 4"));
    QVERIFY(table.at(4).raw(Field::ProductName).isEmpty());
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

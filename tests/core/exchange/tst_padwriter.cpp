// The PAD file writer: the whole file, its line forms, the optional lines,
// failing devices, and the "Export PAD file" command with its questions.
#include "core/exchange/conversions.h"
#include "core/exchange/exchangeflows.h"
#include "core/exchange/padreader.h"
#include "core/exchange/padwriter.h"
#include "core/records/editortexts.h"
#include "exchangedoubles.h"
#include "recordingdialogs.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Tests writePad and the PadWriter line writer byte for byte, and then the "Export PAD file"
// command through exportPadFile. fixture reads the expected files from the folder named by
// FORMHAWK_FIXTURES, padOf writes a record with the C locale into memory, and between cuts out the
// bytes between two markers. The writer slots compare whole files with fixtures, and also single
// element lines, the PADmap section, the file size lines and the output of an XML reader. The
// export slots use ExportFixture, a HostFixture holding one record. Its RecordingDialogs answer
// questions and file dialogs from queues the test fills in advance, and they record every request
// so that titles, buttons and proposed paths can be checked.
QByteArray fixture(const QString& name) {
    return readAll(qEnvironmentVariable("FORMHAWK_FIXTURES") + QStringLiteral("/exchange/") + name);
}

// On failure the text "write failed" is returned in place of the partial buffer, so a comparison
// shows that writePad failed.
QByteArray padOf(const ProductRecord& record, const QString& padmap = {}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writePad(record, padmap, buffer, QLocale::c()))
        return "write failed";
    return buffer.data();
}

// The text between two markers of the file.
QByteArray between(const QByteArray& text, const QByteArray& from, const QByteArray& to) {
    // Each marker that is not found comes back as "missing <marker>", so a failed QCOMPARE shows
    // which one was absent.
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return "missing " + from;
    // The search for the end starts after the opening marker. For "a<b>c</b>" with "<b>" and
    // "</b>": start is 1, end is 5, and mid(4, 1) gives "c".
    const qsizetype end = text.indexOf(to, start + from.size());
    if (end < 0)
        return "missing " + to;
    return text.mid(start + from.size(), end - start - from.size());
}

} // namespace

// Both types are registered so that QTest data columns can carry records and dialog answers.
Q_DECLARE_METATYPE(ProductRecord)
Q_DECLARE_METATYPE(DialogButton)

class TestPadWriter : public QObject {
    Q_OBJECT

private slots:
    void wholeFile_data();
    void wholeFile();
    void valueElements_data();
    void valueElements();
    void padmapSection_data();
    void padmapSection();
    void fileSizeLines_data();
    void fileSizeLines();
    void valuesMakeWellFormedXml();
    void exportsParseAsXml_data();
    void exportsParseAsXml();
    void failingDevice();

    void saveQuestion_data();
    void saveQuestion();
    void proposedName_data();
    void proposedName();
    void overwriteQuestion();
    void exportsTheTableAsItStands();
    void cannotCreateTheFile();
};

void TestPadWriter::wholeFile_data() {
    QTest::addColumn<ProductRecord>("record");
    QTest::addColumn<QString>("padmap");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every field, PADmap")
        << fullRecord() << QString::fromLatin1(FullPadmapURL) << QStringLiteral("full.xml");
    QTest::newRow("all empty, zero date, no PADmap")
        << ProductRecord() << QString() << QStringLiteral("empty.xml");
}

void TestPadWriter::wholeFile() {
    QFETCH(ProductRecord, record);
    QFETCH(QString, padmap);
    QFETCH(QString, expected);
    // An empty fixture means the expected file could not be read, and comparing against it would
    // be meaningless.
    const QByteArray want = fixture(expected);
    QVERIFY(!want.isEmpty());
    const QByteArray got = padOf(record, padmap);
    // On a mismatch the lines are compared one by one, so the report shows the first differing
    // line rather than two whole files; each line still ends in '\r', because only '\n' is split
    // on.
    if (got != want) {
        const QList<QByteArray> a = got.split('\n');
        const QList<QByteArray> b = want.split('\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            QCOMPARE(a[i], b[i]);
        QCOMPARE(a.size(), b.size());
    }
    QVERIFY(got.endsWith("</XML_DIZ_INFO>\r\n"));
}

// The indent column counts spaces; each call to indent() in valueElements adds two of them.
void TestPadWriter::valueElements_data() {
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("value") << 4 << QStringLiteral("2.1")
                           << QByteArray("    <Program_Version>2.1</Program_Version>\r\n");
    QTest::newRow("empty") << 4 << QString() << QByteArray("    <Program_Version />\r\n");
    QTest::newRow("blanks only") << 2 << QStringLiteral(" \t ")
                                 << QByteArray("  <Program_Version />\r\n");
    QTest::newRow("trimmed") << 0 << QStringLiteral("  2.1\r\n")
                             << QByteArray("<Program_Version>2.1</Program_Version>\r\n");
    QTest::newRow("markup characters escaped")
        << 0 << QStringLiteral("a<b & c>d")
        << QByteArray("<Program_Version>a&lt;b &amp; c&gt;d</Program_Version>\r\n");
    QTest::newRow("an entity is escaped once more")
        << 0 << QStringLiteral("&amp;")
        << QByteArray("<Program_Version>&amp;amp;</Program_Version>\r\n");
    // C0 controls are dropped, except tab, CR and LF; a NUL character is dropped as well.
    QTest::newRow("controls XML forbids left out, tab and line breaks kept")
        << 0 << QStringLiteral("A\u0001B\u000B\u000CC\u001F\tD\u0000E\r\nF\u001BG")
        << QByteArray("<Program_Version>ABC\tDE\r\nFG</Program_Version>\r\n");
    QTest::newRow("bytes Windows-1252 leaves undefined left out")
        << 0 << QStringLiteral("a\u0081b\u008Dc\u008Fd\u0090e\u009Df")
        << QByteArray("<Program_Version>abcdef</Program_Version>\r\n");
    // The output is Windows-1252: € becomes 0x80 and é becomes 0xE9, while ☃ has no code and is
    // written as '?'.
    QTest::newRow("code page") << 0 << QStringLiteral("€5 café ☃")
                               << QByteArray("<Program_Version>\x80"
                                             "5 caf\xe9 ?</Program_Version>\r\n");
}

void TestPadWriter::valueElements() {
    QFETCH(int, indent);
    QFETCH(QString, value);
    QFETCH(QByteArray, line);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PadWriter writer(buffer);
    for (int i = 0; i < indent; i += 2)
        writer.indent();
    writer.writeElement(QStringLiteral("Program_Version"), value);
    QCOMPARE(buffer.data(), line);
    // ok() must stay true after a write to a working buffer.
    QVERIFY(writer.ok());
}

void TestPadWriter::padmapSection_data() {
    QTest::addColumn<QString>("padmap");
    QTest::addColumn<bool>("written");
    // The rows show that the section is written for a lower-case ".txt" address, even when a query
    // follows it, and not for other addresses or an empty one.
    QTest::newRow("lower-case .txt") << QStringLiteral("http://example.com/pads.txt") << true;
    QTest::newRow(".txt before a query")
        << QStringLiteral("http://example.com/pads.txt?all=1") << true;
    QTest::newRow("no .TXT") << QStringLiteral("http://example.com/pads.html") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPadWriter::padmapSection() {
    QFETCH(QString, padmap);
    QFETCH(bool, written);
    ProductRecord r;
    // The "&" in the company name checks the escaping in both the PADmap description and the
    // PADmap scope.
    r.setText(Field::CompanyName, QStringLiteral("A & B"));
    const QByteArray pad = padOf(r, padmap);
    // Everything from the end of the Affiliates section to the end of the file is compared.
    const QByteArray tail = pad.mid(pad.indexOf("  </Affiliates>\r\n"));
    if (!written) {
        QCOMPARE(tail, QByteArray("  </Affiliates>\r\n</XML_DIZ_INFO>\r\n"));
        return;
    }
    // The location is written exactly as it was given.
    QCOMPARE(tail, "  </Affiliates>\r\n"
                   "  <PADmap>\r\n"
                   "    <PADmap_FORM>Y</PADmap_FORM>\r\n"
                   "    <PADmap_DESCRIPTION>\r\n"
                   "    Link to plain text file containing all PAD URLs for A &amp; B.\r\n"
                   "    </PADmap_DESCRIPTION>\r\n"
                   "    <PADmap_VERSION>1.0</PADmap_VERSION>\r\n"
                   "    <PADmap_URL>http://www.padmaps.org/padmap.htm</PADmap_URL>\r\n"
                   "    <PADmap_SCOPE>A &amp; B</PADmap_SCOPE>\r\n"
                   "    <PADmap_Location>" +
                       padmap.toLatin1() +
                       "</PADmap_Location>\r\n"
                       "  </PADmap>\r\n"
                       "</XML_DIZ_INFO>\r\n");
}

void TestPadWriter::fileSizeLines_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QByteArray>("lines");
    // 1536000 / 1024 = 1500 K, and 1536000 / 1048576 = 1.4648, which is written as 1.46 MB.
    QTest::newRow("whole number") << QStringLiteral("1536000")
                                  << QByteArray(
                                         "      <File_Size_Bytes>1536000</File_Size_Bytes>\r\n"
                                         "      <File_Size_K>1500</File_Size_K>\r\n"
                                         "      <File_Size_MB>1.46</File_Size_MB>\r\n");
    // A size that is not a whole number of bytes gets only the bytes line.
    QTest::newRow("with a unit") << QStringLiteral("1.5 MB")
                                 << QByteArray(
                                        "      <File_Size_Bytes>1.5 MB</File_Size_Bytes>\r\n");
    // The bytes element is trimmed; the sizes read the stored text, which
    // a trailing blank spoils.
    QTest::newRow("trailing blank")
        << QStringLiteral("2048 ")
        << QByteArray("      <File_Size_Bytes>2048</File_Size_Bytes>\r\n");
    QTest::newRow("empty") << QString() << QByteArray("      <File_Size_Bytes />\r\n");
}

void TestPadWriter::fileSizeLines() {
    QFETCH(QString, size);
    QFETCH(QByteArray, lines);
    ProductRecord r;
    r.setText(Field::FileSize, size);
    // Only the lines inside File_Info are compared, so the rest of the record does not matter.
    QCOMPARE(between(padOf(r), "    <File_Info>\r\n", "    </File_Info>\r\n"), lines);
}

void TestPadWriter::valuesMakeWellFormedXml() {
    ProductRecord r = fullRecord();
    // The name holds all the characters that XML markup uses, including a quote.
    r.setText(Field::ProductName, QStringLiteral("R&D <Tools> \"Pro\""));
    // The bytes are read as Latin-1 text, which is close enough to Windows-1252 for these ASCII
    // and é values.
    QXmlStreamReader xml(QString::fromLatin1(padOf(r, QString::fromLatin1(FullPadmapURL))));
    QStringList names;
    QString category;
    QString location;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Program_Name"))
            names << xml.readElementText();
        else if (xml.name() == QLatin1String("Program_Category_Class"))
            category = xml.readElementText();
        else if (xml.name() == QLatin1String("PADmap_Location"))
            location = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Exactly one Program_Name must come back, with its markup characters restored.
    QCOMPARE(names, QStringList{QStringLiteral("R&D <Tools> \"Pro\"")});
    QCOMPARE(category, QStringLiteral("Audio & Multimedia::Rippers & Converters"));
    QCOMPARE(location, QString::fromLatin1(FullPadmapURL));
}

// Each real corpus file gives one row, plus a record whose values hold Windows-1252 characters and
// controls.
void TestPadWriter::exportsParseAsXml_data() {
    QTest::addColumn<ProductRecord>("record");
    // Each real PAD file imported into a new record, as the import stores it.
    const QDir real(fixturePath(QStringLiteral("pad/real")));
    const QStringList files = real.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    QVERIFY2(files.size() == 15, qPrintable(real.path()));
    RecordingDialogs dialogs;
    for (const QString& file : files) {
        ProductRecord record;
        // This is the storeEditorTexts overload that takes dialogs; any questions it asks go to
        // the recording double.
        storeEditorTexts(padImportTexts(decodePadFile(readAll(real.filePath(file))),
                                        recordToEditorTexts(record)),
                         record, dialogs);
        QTest::newRow(qPrintable(file)) << record;
    }
    // Š, €, the curly quotes and the en dash all have codes in Windows-1252, so only the controls
    // should be lost.
    ProductRecord special = fullRecord();
    special.setText(
        Field::ProductName,
        QStringLiteral("\u0160koda \u20AC \u201CQuoted\u201D\u0007 \u2018it\u2019s\u2019 "
                       "\u2013 R&D\u0001"));
    special.setText(Field::CompanyName, QStringLiteral("M\u00FCller\u0008 & S\u00F6hne"));
    special.setText(Field::LongDesc, QStringLiteral("\u201CFirst\u201D\u000C line\r\n\u0160econd "
                                                    "\u20AC line\u001B"));
    special.setText(Field::Keywords, QStringLiteral("a\u0002,b\u0003,\u0160"));
    QTest::newRow("euro, curly quotes, S caron, controls") << special;
}

void TestPadWriter::exportsParseAsXml() {
    QFETCH(ProductRecord, record);
    const QByteArray pad = padOf(record, QString::fromLatin1(FullPadmapURL));
    // The bytes, so that the reader decodes them by the declaration.
    QXmlStreamReader xml(pad);
    QMap<QString, QString> values;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("Program_Name") || name == QLatin1String("Company_Name") ||
            name == QLatin1String("Keywords") || name == QLatin1String("Char_Desc_2000") ||
            name == QLatin1String("PADmap_SCOPE"))
            values.insert(name, xml.readElementText());
    }
    // On a parse error the message gives the reader's line number and error.
    QVERIFY2(
        !xml.hasError(),
        qPrintable(QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())));
    // The values as stored, without the controls XML forbids, trimmed, with
    // line breaks as XML reads them.
    auto expected = [&record](Field f, int limit = 5000) {
        QString text = record.text(f);
        text.removeIf([](QChar c) {
            return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') &&
                   c != QLatin1Char('\n');
        });
        return trimControls(trimToLength(text, limit))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    QCOMPARE(values.value(QStringLiteral("Program_Name")), expected(Field::ProductName));
    QCOMPARE(values.value(QStringLiteral("Company_Name")), expected(Field::CompanyName));
    // The PADmap scope repeats the company name.
    QCOMPARE(values.value(QStringLiteral("PADmap_SCOPE")), expected(Field::CompanyName));
    QCOMPARE(values.value(QStringLiteral("Keywords")), expected(Field::Keywords));
    // The 2000-character description is compared after cutting it to 2000 characters.
    QCOMPARE(values.value(QStringLiteral("Char_Desc_2000")), expected(Field::LongDesc, 2000));
}

void TestPadWriter::failingDevice() {
    FailingDevice device(300);
    // writePad returns false when the device stops accepting data.
    QVERIFY(!writePad(fullRecord(), {}, device, QLocale::c()));
    // The lines that fit were written.
    QVERIFY(device.written.startsWith(
        "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n<XML_DIZ_INFO>\r\n"));
}

namespace {

// Holds one full record whose product name can be chosen, because proposedName needs different
// names; path() resolves a name inside the fixture's folder.
struct ExportFixture : HostFixture {
    explicit ExportFixture(const QString& productName = QStringLiteral("Zip Wizard")) {
        ProductRecord record = fullRecord();
        record.setText(Field::ProductName, productName);
        setRecords({record});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

// Each row gives whether the data is changed, the answer to the save question, the number of saves
// expected, and whether the file dialog opens.
void TestPadWriter::saveQuestion_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<DialogButton>("answer");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("fileDialogShown");
    QTest::newRow("unchanged: no question") << false << DialogButton::Cancel << 0 << true;
    QTest::newRow("Yes saves first") << true << DialogButton::Yes << 1 << true;
    QTest::newRow("No goes on unsaved") << true << DialogButton::No << 0 << true;
    QTest::newRow("Cancel stops") << true << DialogButton::Cancel << 0 << false;
}

void TestPadWriter::saveQuestion() {
    QFETCH(bool, changed);
    QFETCH(DialogButton, answer);
    QFETCH(int, saves);
    QFETCH(bool, fileDialogShown);
    ExportFixture f;
    // Only a changed session asks the question, so an answer is queued only in that case.
    f.setChanged(changed);
    if (changed)
        f.dialogs.answers.enqueue(answer);
    // The file dialog is cancelled.
    QCOMPARE(exportPadFile(f.host, {}), ExchangeOutcome::Cancelled);
    QCOMPARE(f.saves, saves);
    QCOMPARE(f.dialogs.fileRequests.size(), fileDialogShown ? 1 : 0);
    if (changed) {
        QCOMPARE(f.dialogs.titles(),
                 QStringList{QStringLiteral("Data has been changed.  Save changes?")});
        const DialogRequest& q = f.dialogs.requests.first();
        QCOMPARE(q.buttons,
                 (QList<DialogButton>{DialogButton::Yes, DialogButton::No, DialogButton::Cancel}));
        QCOMPARE(q.icon, DialogIcon::Question);
    } else {
        QVERIFY(f.dialogs.requests.isEmpty());
    }
    // In every row the file dialog is cancelled or never shown, so nothing is written to the
    // folder.
    QVERIFY(QDir(f.dir.path()).isEmpty());
}

void TestPadWriter::proposedName_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("proposed");
    // In the rows, blanks and apostrophes are removed and ASCII capitals are lowered; Ä stays as
    // it is, and a slash is kept in the name.
    QTest::newRow("blanks and apostrophes")
        << QStringLiteral("Bob's Tool 2") << QStringLiteral("bobstool2.xml");
    QTest::newRow("only ASCII capitals lowered")
        << QStringLiteral("ÄRGER Tool") << QStringLiteral("Ärgertool.xml");
    QTest::newRow("a slash stays")
        << QStringLiteral("Copy/Paste") << QStringLiteral("copy/paste.xml");
}

void TestPadWriter::proposedName() {
    QFETCH(QString, product);
    QFETCH(QString, proposed);
    ExportFixture f(product);
    // No file answer is queued, so the dialog is cancelled after the request has been recorded.
    exportPadFile(f.host, {});
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    const FileDialogRequest& r = f.dialogs.fileRequests.first();
    QCOMPARE(r.proposedPath, f.path(proposed));
    QCOMPARE(r.filter, QStringLiteral("PAD files (*.xml);;Any file (*.*)"));
    // No default suffix is set; the proposed name already ends in ".xml".
    QVERIFY(r.defaultSuffix.isEmpty());
}

void TestPadWriter::overwriteQuestion() {
    ExportFixture f;
    const QString target = f.path(QStringLiteral("zip.xml"));
    QVERIFY(writeAll(target, "old"));

    // Answering No to the overwrite question cancels the export and leaves the old content
    // untouched.
    f.dialogs.fileAnswers.enqueue(target);
    f.dialogs.answers.enqueue(DialogButton::No);
    QCOMPARE(exportPadFile(f.host, {}), ExchangeOutcome::Cancelled);
    QCOMPARE(
        f.dialogs.titles(),
        QStringList{QStringLiteral("File already exists. Are you sure you want to overwrite it?")});
    QCOMPARE(f.dialogs.requests.first().buttons,
             (QList<DialogButton>{DialogButton::Yes, DialogButton::No}));
    QCOMPARE(readAll(target), QByteArray("old"));

    // The request list is cleared so that the titles checked below come from the second run only.
    f.dialogs.requests.clear();
    f.dialogs.fileAnswers.enqueue(target);
    f.dialogs.answers.enqueue(DialogButton::Yes);
    QCOMPARE(exportPadFile(f.host, QString::fromLatin1(FullPadmapURL), QLocale::c()),
             ExchangeOutcome::Done);
    QCOMPARE(
        f.dialogs.titles(),
        (QStringList{QStringLiteral("File already exists. Are you sure you want to overwrite it?"),
                     QStringLiteral("PAD file has been successfully written.")}));
    // The overwritten file matches full.xml byte for byte, because it was written with the same
    // PADmap address and the C locale.
    QCOMPARE(readAll(target), fixture(QStringLiteral("full.xml")));
}

void TestPadWriter::exportsTheTableAsItStands() {
    ExportFixture f;
    ProductRecord second;
    second.setText(Field::ProductName, QStringLiteral("Second"));
    // The table holds two records, and the export must take the second one.
    f.setRecords({f.session.current(), second}, 2);
    f.setChanged(true);
    // No is the answer to the save question: the export goes ahead without saving, writes the
    // record as the table holds it, and leaves the changes pending.
    f.dialogs.answers.enqueue(DialogButton::No);
    const QString target = f.path(QStringLiteral("second.xml"));
    f.dialogs.fileAnswers.enqueue(target);
    QCOMPARE(exportPadFile(f.host, {}), ExchangeOutcome::Done);
    QCOMPARE(f.saves, 0);
    const QByteArray pad = readAll(target);
    QVERIFY(pad.contains("    <Program_Name>Second</Program_Name>\r\n"));
    QVERIFY(!pad.contains("Zip Wizard"));
    QVERIFY(f.session.hasChanges());
}

void TestPadWriter::cannotCreateTheFile() {
    ExportFixture f;
    // The folder does not exist, so the file cannot be created and the export fails with a message
    // under the application's caption.
    f.dialogs.fileAnswers.enqueue(f.path(QStringLiteral("no/such/folder/zip.xml")));
    QCOMPARE(exportPadFile(f.host, {}), ExchangeOutcome::Failed);
    QCOMPARE(f.dialogs.titles(),
             QStringList{
                 QStringLiteral("A problem has been encountered.  Cannot create the PAD file.")});
    QCOMPARE(f.dialogs.requests.first().caption, QStringLiteral("Formhawk"));
}

QTEST_GUILESS_MAIN(TestPadWriter)
#include "tst_padwriter.moc"

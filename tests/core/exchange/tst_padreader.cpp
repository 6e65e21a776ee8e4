// The PAD file reader: decoding, the element search, the real PAD files,
// the writer's own file read back, and the "Import PAD file" command.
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
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the PAD reader from raw bytes to editor texts. decodePadFile chooses a character set from
// a byte-order mark, an XML declaration or the UTF-16 byte pattern. elementText finds an element's
// text by its exact name, and decodeEntities expands references. padImportTexts maps the decoded
// file onto EditorTexts, keeping, emptying or cutting fields. Fifteen stored PAD files are decoded
// and also run through readPadFile and importPad into a fresh EditingSession, and a record written
// by writePad is read back to see which fields change. realFile resolves an owner__repo prefix to
// its file, and dateOf turns a fileDate day count into a QDate.
QDir realFolder() {
    return QDir(fixturePath(QStringLiteral("pad/real")));
}

// The real PAD file whose name starts with `owner__repo__`; empty when there
// is not exactly one.
QString realFile(const QString& ownerRepo) {
    // The double underscore after the prefix keeps a prefix from matching a longer repository name
    // that begins the same way.
    const QStringList names =
        realFolder().entryList({ownerRepo + QStringLiteral("__*.xml")}, QDir::Files);
    // Zero or several matches give an empty path, so a renamed or duplicated fixture is never
    // silently picked.
    return names.size() == 1 ? realFolder().filePath(names.first()) : QString();
}

QDate dateOf(double days) {
    // fileDate holds a day count as a double, and dayCountToDate maps it to a calendar date.
    return dayCountToDate(days);
}

} // namespace

class TestPadReader : public QObject {
    Q_OBJECT

private slots:
    void elementText_data();
    void elementText();
    void entities_data();
    void entities();
    void floodOfAmpersands();
    void encodings_data();
    void encodings();
    void realFolderHoldsFifteenFiles();
    void realFiles_data();
    void realFiles();
    void realFilesEnglishAndRequirements_data();
    void realFilesEnglishAndRequirements();
    void readsBackTheWritersFile();
    void importedTexts();
    void descriptionBlock_data();
    void descriptionBlock();
    void requirements_data();
    void requirements();
    void longDescriptionLineEnds_data();
    void longDescriptionLineEnds();
    void longDescriptionCut_data();
    void longDescriptionCut();
    void releaseDate_data();
    void releaseDate();
};

void TestPadReader::elementText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // One document serves the first rows: a padded value, a self-closing element, an
    // open-and-close pair with nothing between, and a value with inner CRLFs.
    const QString pad =
        QStringLiteral("<X><Program_Name> Tool </Program_Name><Empty /><Pair></Pair>"
                       "<Multi>line one\r\nline two\r\n</Multi></X>");
    QTest::newRow("value, trimmed")
        << pad << QStringLiteral("Program_Name") << QStringLiteral("Tool");
    // Whitespace around the requested name, including the tab, is trimmed before the search.
    QTest::newRow("name trimmed first")
        << pad << QStringLiteral(" Program_Name\t") << QStringLiteral("Tool");
    QTest::newRow("short empty form") << pad << QStringLiteral("Empty") << QString();
    QTest::newRow("open and close") << pad << QStringLiteral("Pair") << QString();
    // Only the ends are trimmed: the trailing CRLF goes, and the middle one stays.
    QTest::newRow("inner line breaks stay")
        << pad << QStringLiteral("Multi") << QStringLiteral("line one\r\nline two");
    QTest::newRow("missing") << pad << QStringLiteral("Nothing") << QString();
    // Name matching is case-sensitive.
    QTest::newRow("case counts") << pad << QStringLiteral("program_name") << QString();
    // Program_Name_Alias begins with the wanted name, so a match must end at a tag boundary, and
    // the search moves on to the second element.
    QTest::newRow("a longer name is another element")
        << QStringLiteral("<a><Program_Name_Alias>First</Program_Name_Alias>"
                          "<Program_Name>Second</Program_Name></a>")
        << QStringLiteral("Program_Name") << QStringLiteral("Second");
    QTest::newRow("Country_Code before Country")
        << QStringLiteral("<a><Country_Code>DE</Country_Code><Country>Germany</Country></a>")
        << QStringLiteral("Country") << QStringLiteral("Germany");
    // The name appears both inside a longer element name and as text; only an opening tag of
    // exactly that name counts.
    QTest::newRow("the name inside another element's name or text")
        << QStringLiteral("<a><Company_Country_Note>Country</Company_Country_Note>"
                          "<Country>NZ</Country></a>")
        << QStringLiteral("Country") << QStringLiteral("NZ");
    // The closing tag has a slash between < and the name, so it is skipped. The value then runs
    // from the later opening tag up to the next <, whichever element that belongs to.
    QTest::newRow("a closing tag is no start") << QStringLiteral("<a></Country>x<Country>NZ<b>")
                                               << QStringLiteral("Country") << QStringLiteral("NZ");
    QTest::newRow("only a longer name") << QStringLiteral("<a><Country_Code>DE</Country_Code></a>")
                                        << QStringLiteral("Country") << QString();
    QTest::newRow("attributes") << QStringLiteral("<Program_Name lang=\"en\">Tool</Program_Name>")
                                << QStringLiteral("Program_Name") << QStringLiteral("Tool");
    QTest::newRow("line break in the tag")
        << QStringLiteral("<Program_Name\r\n>Tool</Program_Name>") << QStringLiteral("Program_Name")
        << QStringLiteral("Tool");
    // The self-closing form is empty even with text behind it; neither stray nor Tool may be
    // taken.
    QTest::newRow("short form without a blank, text behind it")
        << QStringLiteral("<a><Program_Name/>stray<b>Tool</b></a>")
        << QStringLiteral("Program_Name") << QString();
    // Each malformed form below yields an empty string, never part of a value.
    QTest::newRow("no < before the name") << QStringLiteral("Program_Name>Tool</Program_Name>")
                                          << QStringLiteral("Program_Name") << QString();
    QTest::newRow("no > after the name")
        << QStringLiteral("<a Program_Name") << QStringLiteral("Program_Name") << QString();
    QTest::newRow("no < after the value")
        << QStringLiteral("<Program_Name>Tool") << QStringLiteral("Program_Name") << QString();
    // An & with no reference after it passes through unchanged.
    QTest::newRow("bare ampersand stays")
        << QStringLiteral("<Company_Name>keawe C. & S.Richter GbR</Company_Name>")
        << QStringLiteral("Company_Name") << QStringLiteral("keawe C. & S.Richter GbR");
    // CDATA content is taken literally and then trimmed, and the <Tools> inside does not end the
    // value.
    QTest::newRow("CDATA content") << QStringLiteral("<N><![CDATA[ R&D <Tools> ]]></N>")
                                   << QStringLiteral("N") << QStringLiteral("R&D <Tools>");
    // Entities are decoded outside CDATA but not inside it: the first &amp; becomes &, and the one
    // in CDATA stays &amp;.
    QTest::newRow("text around CDATA") << QStringLiteral("<N>A &amp; <![CDATA[&amp;]]> B</N>")
                                       << QStringLiteral("N") << QStringLiteral("A & &amp; B");
    // A CDATA start without its end stops the value there, so "A " trimmed gives A.
    QTest::newRow("unterminated CDATA ends the value")
        << QStringLiteral("<N>A <![CDATA[ B </N>") << QStringLiteral("N") << QStringLiteral("A");
}

void TestPadReader::elementText() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // The leading :: calls the free function rather than this slot of the same name.
    QCOMPARE(::elementText(file, name), value);
}

void TestPadReader::entities_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("the five") << QStringLiteral("&amp;&lt;&gt;&quot;&apos;")
                              << QStringLiteral("&<>\"'");
    // Decoding runs once: &amp;amp; becomes &amp;, not &.
    QTest::newRow("decoded once") << QStringLiteral("A &amp;amp; B") << QStringLiteral("A &amp; B");
    QTest::newRow("decimal") << QStringLiteral("Th&#252;ring") << QStringLiteral("Thüring");
    QTest::newRow("hexadecimal") << QStringLiteral("&#x20AC;5 &#X41;") << QStringLiteral("€5 A");
    // A code point beyond U+FFFF must come out as a surrogate pair.
    QTest::newRow("outside the BMP")
        << QStringLiteral("&#128512;") << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("bare ampersand") << QStringLiteral("R & D") << QStringLiteral("R & D");
    // Names other than the five, and a reference without ;, are left as written.
    QTest::newRow("unknown name") << QStringLiteral("&nbsp;&copy") << QStringLiteral("&nbsp;&copy");
    // References to zero, a lone surrogate, a value past U+10FFFF, an empty number or a number
    // with a letter in it are all left untouched.
    QTest::newRow("not characters") << QStringLiteral("&#0;&#xD800;&#x110000;&#;&#x;&#12a;")
                                    << QStringLiteral("&#0;&#xD800;&#x110000;&#;&#x;&#12a;");
}

void TestPadReader::entities() {
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(decodeEntities(text), decoded);
}

void TestPadReader::floodOfAmpersands() {
    // A megabyte of "&" without ";" in two values, with a reference right
    // after the flood and elements behind it: every "&" stays as it is.
    const QByteArray flood(1 << 20, '&');
    const QByteArray file = "<XML_DIZ_INFO><Company_Name>A &amp; B</Company_Name>"
                            "<Program_Descriptions><English><Keywords>" +
                            flood + "&amp;x</Keywords><Char_Desc_2000>" + flood +
                            "</Char_Desc_2000></English></Program_Descriptions>"
                            "<Program_Name>Flood " +
                            flood.left(1000) + ";</Program_Name></XML_DIZ_INFO>";
    const EditorTexts t = padImportTexts(decodePadFile(file), EditorTexts());
    // The flood followed by &amp;x decodes to the flood plus & and x, which is two characters more
    // than the flood.
    QCOMPARE(t[Field::Keywords].size(), flood.size() + 2);
    QVERIFY(t[Field::Keywords].startsWith(QString::fromLatin1(flood)));
    // The last flood & and the decoded & give &&x.
    QVERIFY(t[Field::Keywords].endsWith(QStringLiteral("&&x")));
    // A megabyte of text in Char_Desc_2000 is cut to 4999 characters, the same limit that
    // longDescriptionCut shows.
    QCOMPARE(t[Field::LongDesc], QString(4999, QLatin1Char('&'))); // what the record keeps
    QCOMPARE(t[Field::CompanyName], QStringLiteral("A & B"));
    // The name ends in ; after a thousand &, yet that ; must not turn the ampersands into a
    // reference; the value is then cut to 200.
    QCOMPARE(t[Field::ProductName].size(), 200); // stored at most 200 characters
    QVERIFY(t[Field::ProductName].startsWith(QStringLiteral("Flood &&&")));
}

void TestPadReader::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    // One UTF-8 body; each row adds a different mark or declaration before it and expects the same
    // name.
    const QByteArray body = "<Company_Name>M\xc3\xbcller \xe2\x82\xac</Company_Name>";
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + body << QStringLiteral("Müller €");
    QTest::newRow("UTF-8 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body
        << QStringLiteral("Müller €");
    QTest::newRow("utf-8 declared with single quotes")
        << QByteArray("<?xml version='1.0' encoding='utf-8' ?>") + body
        << QStringLiteral("Müller €");
    // The same text in single-byte form, read as Windows-1252 unless another set is declared.
    const QByteArray ansi = "<Company_Name>M\xfcller \x80</Company_Name>";
    QTest::newRow("windows-1252 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>") + ansi
        << QStringLiteral("Müller €");
    // ISO-8859-1 must give the same expected text as Windows-1252, including the character outside
    // Latin-1.
    QTest::newRow("ISO-8859-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + ansi
        << QStringLiteral("Müller €");
    // A declaration without an encoding falls back to Windows-1252.
    QTest::newRow("no declaration: Windows-1252")
        << QByteArray("<?xml version=\"1.0\" ?>") + ansi << QStringLiteral("Müller €");
    QByteArray utf16le("\xFF\xFE");
    // Builds UTF-16 little-endian by hand, low byte first, behind an FF FE mark; the loop below
    // builds big-endian after FE FF.
    for (QChar c : QStringLiteral("<Company_Name>Müller €</Company_Name>"))
        utf16le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    QTest::newRow("UTF-16 LE byte-order mark") << utf16le << QStringLiteral("Müller €");
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : QStringLiteral("<Company_Name>Müller €</Company_Name>"))
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    QTest::newRow("UTF-16 BE byte-order mark") << utf16be << QStringLiteral("Müller €");

    // Other declared sets are read through their own converter.
    auto declared = [](const char* encoding, const QByteArray& value) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\r\n" +
               "<Company_Name>" + value + "</Company_Name>";
    };
    QTest::newRow("ISO-8859-15") << declared("ISO-8859-15", "\xa4 \xa6koda \xbd")
                                 << QStringLiteral("€ Škoda œ");
    QTest::newRow("windows-1250") << declared("windows-1250", "\x8akoda \xb9 \xe8")
                                  << QStringLiteral("Škoda ą č");
    QTest::newRow("windows-1251") << declared("windows-1251", "\xcc\xee\xf1\xea\xe2\xe0")
                                  << QStringLiteral("Москва");
    QTest::newRow("KOI8-R") << declared("KOI8-R", "\xed\xcf\xd3\xcb\xd7\xc1")
                            << QStringLiteral("Москва");
    // A character-set name nobody knows falls back to Windows-1252 instead of failing.
    QTest::newRow("a set nobody knows: Windows-1252")
        << declared("x-no-such-set", "M\xfcller \x80") << QStringLiteral("Müller €");
    // A UTF-16 declaration on single-byte data is not believed, and the bytes are read as
    // Windows-1252.
    QTest::newRow("UTF-16 declared but 8-bit: Windows-1252")
        << declared("UTF-16", "M\xfcller") << QStringLiteral("Müller");
    const QString declaredUtf16 = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Company_Name>Škoda €</Company_Name>");
    QByteArray le;
    QByteArray be;
    // The same declared text in both byte orders with no mark, so the reader must tell the byte
    // order from the bytes alone.
    for (QChar c : declaredUtf16) {
        le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    }
    QTest::newRow("UTF-16 LE without byte-order mark") << le << QStringLiteral("Škoda €");
    QTest::newRow("UTF-16 BE without byte-order mark") << be << QStringLiteral("Škoda €");
    // A UTF-16 blank before the declaration must not hide the byte pattern.
    QTest::newRow("UTF-16 LE, blank first")
        << QByteArray(" \0", 2) + le << QStringLiteral("Škoda €");
}

void TestPadReader::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    // The bytes are decoded first and then searched with the free elementText.
    QCOMPARE(::elementText(decodePadFile(bytes), QStringLiteral("Company_Name")), name);
}

void TestPadReader::realFolderHoldsFifteenFiles() {
    // With the fifteen distinct rows below, each naming one file, every file
    // of the folder is imported.
    QCOMPARE(realFolder().entryList({QStringLiteral("*.xml")}, QDir::Files).size(), 15);
}

void TestPadReader::realFiles_data() {
    QTest::addColumn<QString>("file"); // owner__repo of the file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("element"); // one more value worth checking, or
                                          // "" for a text the file must hold
    QTest::addColumn<QString>("value");
    // The row name is the file prefix, which realFile turns into a path.
    auto row = [](const char* file, const char* name, const char* version, const char* company,
                  const char* element, const char* value) {
        QTest::newRow(file) << QString::fromUtf8(file) << QString::fromUtf8(name)
                            << QString::fromUtf8(version) << QString::fromUtf8(company)
                            << QString::fromUtf8(element) << QString::fromUtf8(value);
    };
    row("ArsMasiuk__qvge", "Qt Visual Graph Editor", "0.5.5", "Ars Masiuk", "File_Size_Bytes",
        "33000000");
    // Values are compared exactly as the files hold them, with spaces in numbers, comma lists and
    // odd capitals.
    row("CopyPastaOfficial__CopyPasta", "CopyPasta", "1.7.1", "UnrealSoftwares", "File_Size_Bytes",
        "28 550 000");
    row("DANTravisD__PAD_files", "Astro VPN: Free VPN for Android \u2013 Without Logs and Limits",
        "1.0.2", "Astro VPN", "Program_Language", "English, Russian");
    row("berniejenny__GISLook-GISMeta", "GISLook & GISMeta", "1.0.2", "Bernhard Jenny",
        "Program_OS_Support", "Mac OS X 10.5");
    row("davidwed__MP4Tools", "Free MP4 Joiner and Splitter", "3.5", "Alex Th\u00fcring",
        "Author_Last_Name", "Th\u00fcring");
    row("dnGrep__dnGrep", "dnGREP (GREP for Windows)", "2.7.1", "Denis Stankovski", "Program_Type",
        "Open Source");
    row("floriwan__jogoverein", "JoGoVEREIN", "4.0.1", "G\u00f6ldenitz", "Program_Release_Year",
        "2020");
    // Windows-1252 bytes; the only ones lie outside the elements the reader takes.
    row("mithro__ohwr.org-hdl-core-lib-etherbone-core", "DumpHex", "1.0.1", "Robert Bachmann", "",
        "Copyright \u00a9 2002 Robert Bachmann");
    // An empty company expects an empty Company_Name element.
    row("mufti11__white_dune", "white_dune", "1.456", "", "Program_OS_Support",
        "Linux,Linux Open Source,Win10 x64,Win7 x64,MacOSX, FreeBSD");
    row("plaintool__padxml", "PadXml", "1.0.0", "plaintool", "File_Size_MB", "19,125");
    row("pwsafe__pwsafe", "PasswordSafe", "3.49", "Password Safe", "Program_OS_Support",
        "Win10 x32, Win10 x64, Win7 x32, Win7 x64");
    row("srsoftware-de__CardDavCleaner", "CardDav Cleaner", "1.5", "keawe C. & S.Richter GbR",
        "Program_Type", "OPen Source");
    // The backslash is doubled in C++ source, so the file holds a single one.
    row("t-d-k__LibreCrypt", "LibreCrypt", "6.2.0.0", "LibreCrypt", "Address_1", "N\\A");
    row("tandemcommander__tandemcommander-web", "Tandem Commander", "0.1.7", "Pavel Stupka",
        "Program_Type", "Freeware");
    // An empty program name makes realFiles expect the NoProgramName status and stop there.
    row("vim-scripts__Flash-Live-Support-Agent-and-Chatroom", "", "4.7.12", "TUFaT.com",
        "Program_Install_Support", "Community Forum Support Only");
}

void TestPadReader::realFiles() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, company);
    QFETCH(QString, element);
    QFETCH(QString, value);
    const QByteArray bytes = readAll(realFile(file));
    QVERIFY(!bytes.isEmpty());
    const QString text = decodePadFile(bytes);
    QCOMPARE(::elementText(text, QStringLiteral("Program_Name")), name);
    QCOMPARE(::elementText(text, QStringLiteral("Program_Version")), version);
    QCOMPARE(::elementText(text, QStringLiteral("Company_Name")), company);
    // With no element given, value must appear somewhere in the decoded text, because it lies
    // outside the elements the reader takes.
    if (element.isEmpty())
        QVERIFY(text.contains(value));
    else
        QCOMPARE(::elementText(text, element), value);
    // A wrong character-set guess would show up as replacement characters.
    QVERIFY(!text.contains(QChar(QChar::ReplacementCharacter)));

    // The whole import, as both front ends run it.
    const PadFileContent content = readPadFile(realFile(file));
    if (name.isEmpty()) {
        QCOMPARE(content.status, PadFileContent::Status::NoProgramName);
        return;
    }
    QCOMPARE(content.status, PadFileContent::Status::Read);
    // A fresh session per row makes this import the first record, so it is record 1, the count is
    // 1 and nothing is replaced.
    const SystemClock clock;
    EditingSession session(clock);
    const PadImport imported = importPad(session, content);
    QVERIFY(imported.imported);
    QVERIFY(!imported.replaced);
    QCOMPARE(imported.record, 1);
    QCOMPARE(session.count(), 1);
    const EditorTexts& shown = imported.texts;
    QCOMPARE(shown[Field::ProductName], name);
    QCOMPARE(shown[Field::Version], version);
    QCOMPARE(shown[Field::CompanyName], company);
}

void TestPadReader::realFilesEnglishAndRequirements_data() {
    QTest::addColumn<QString>("file"); // owner__repo of the file
    QTest::addColumn<QString>("shortDesc");
    QTest::addColumn<QString>("keywordsStart");
    QTest::addColumn<QString>("requirements"); // "kept": the file has none
    // This file's German block comes before its English one, and the English values must win.
    QTest::newRow("German block first")
        << QStringLiteral("floriwan__jogoverein")
        << QStringLiteral("Flexible Club Management (Cash book "
                          "and members) based on MS-Access and "
                          "MySQL.")
        << QStringLiteral("Club program, club software") << QStringLiteral("Framework 4.5");
    QTest::newRow("English block first")
        << QStringLiteral("davidwed__MP4Tools")
        << QStringLiteral(
               "MP4Tools is a collection of simple free tools to join and split MP4 files.")
        << QStringLiteral("mp4 joiner, mp4 merger, video joiner") << QString();
    QTest::newRow("a German requirements element beside")
        << QStringLiteral("mithro__ohwr.org-hdl-core-lib-etherbone-core")
        << QStringLiteral(
               "DumpHex is a very configurable Win32 Command line Hex-Viewer for programmers.")
        << QStringLiteral("DumpHex,Hex Dump") << QStringLiteral("Win32 (Windows 95/98/NT/2000/XP)");
    // A bare > inside the value must neither end nor shorten it.
    QTest::newRow("requirements with a bare >")
        << QStringLiteral("dnGrep__dnGrep") << QString() << QString()
        << QStringLiteral(">750MHz Intel Processor");
    // Without the element, the preset shown text stays; requirements_data shows that an empty
    // element instead clears the field.
    QTest::newRow("no requirements element") << QStringLiteral("CopyPastaOfficial__CopyPasta")
                                             << QString() << QString() << QStringLiteral("kept");
}

void TestPadReader::realFilesEnglishAndRequirements() {
    QFETCH(QString, file);
    QFETCH(QString, shortDesc);
    QFETCH(QString, keywordsStart);
    QFETCH(QString, requirements);
    const QByteArray bytes = readAll(realFile(file));
    QVERIFY(!bytes.isEmpty());
    EditorTexts shown;
    // The preset lets a file without a requirements element show that the shown text survives.
    shown[Field::Requirements] = QStringLiteral("kept");
    const EditorTexts t = padImportTexts(decodePadFile(bytes), shown);
    // Rows with an empty shortDesc skip this check, and an empty keywordsStart matches any
    // keywords.
    if (!shortDesc.isEmpty())
        QCOMPARE(t[Field::ShortDesc], shortDesc);
    QVERIFY2(t[Field::Keywords].startsWith(keywordsStart), qPrintable(t[Field::Keywords]));
    QCOMPARE(t[Field::Requirements], requirements);
}

void TestPadReader::readsBackTheWritersFile() {
    ProductRecord original = fullRecord();
    original.setText(Field::Author, QStringLiteral("Zed"));
    // 90 characters is more than the 80 that comes back below.
    original.setText(Field::ShortDesc, QString(90, QLatin1Char('s')));
    original.setText(Field::LongDesc,
                     QStringLiteral("First <line> & more.\r\n") + QString(2100, QLatin1Char('d')));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The empty second argument and the C locale are passed as given to writePad.
    QVERIFY(writePad(original, {}, buffer, QLocale::c()));

    const EditorTexts before = recordToEditorTexts(original);
    const EditorTexts t = padImportTexts(decodePadFile(buffer.data()), before);
    QStringList differing;
    // Date fields are left out here, and the file date is checked on its own at the end.
    for (const FieldDescriptor& d : FieldTable)
        if (d.inEditor && d.kind != StorageKind::Date && t[d.field] != before[d.field])
            differing << QString::fromLatin1(d.name);
    // Every other field comes back as it was; these come back trimmed or as
    // the file has them.
    QCOMPARE(differing, (QStringList{QStringLiteral("CompanyName"), QStringLiteral("Author"),
                                     QStringLiteral("ShortDesc"), QStringLiteral("Requirements"),
                                     QStringLiteral("Category"), QStringLiteral("LongDesc"),
                                     QStringLiteral("DownloadURL2"),
                                     QStringLiteral("InstallSupport"), QStringLiteral("Country")}));
    // Author is read as first name, a blank and last name; importedTexts shows the blank alone
    // when both are missing, so both elements hold Zed here.
    QCOMPARE(t[Field::Author], QStringLiteral("Zed Zed"));
    // Char_Desc_80 is read into ShortDesc, so 80 of the 90 characters come back.
    QCOMPARE(t[Field::ShortDesc], QString(80, QLatin1Char('s')));
    QCOMPARE(t[Field::Requirements], QStringLiteral("16Mb RAM"));
    QCOMPARE(t[Field::Category], QStringLiteral("Audio"));
    // The 22-character first line with CRLF plus 1978 d make the 2000 characters the element
    // carries; read back with LF alone, the text is 1999 characters.
    QCOMPARE(t[Field::LongDesc],
             QStringLiteral("First <line> & more.\n") + QString(2000 - 22, QLatin1Char('d')));
    QCOMPARE(t[Field::InstallSupport], QStringLiteral("Install and Uninstall"));
    QCOMPARE(t[Field::Country], QStringLiteral("USA"));
    QCOMPARE(t[Field::CompanyName], QStringLiteral("Tarnwick & Sons"));
    // The & in the URL survives writing and reading back, and OrderURL is not among the differing
    // fields.
    QCOMPARE(t[Field::OrderURL], QStringLiteral("https://tarnwick.example/buy?p=zip&q=1"));
    QCOMPARE(t[Field::DownloadURL2], QString()); // blanks only: written empty
    QCOMPARE(dateOf(t.fileDate), QDate(2024, 1, 5));
}

void TestPadReader::importedTexts() {
    EditorTexts shown;
    shown[Field::SubmitType] = QStringLiteral("Minor Update");
    shown[Field::Requirements] = QStringLiteral("kept");
    shown[Field::Limitations] = QStringLiteral("kept too");
    shown[Field::Address2] = QStringLiteral("emptied");
    // Neither date element is in the file, so this value must come back as it is.
    shown.fileDate = 45296.0;
    const QString file = QStringLiteral(
        "<XML_DIZ_INFO><Company_Name>A &amp; B</Company_Name>"
        "<Program_Name>Tool</Program_Name><Program_Release_Status>beta</Program_Release_Status>"
        "<Sales_Phone>555</Sales_Phone><General_Phone>999</General_Phone>"
        "<Char_Desc_45>short</Char_Desc_45><Char_Desc_80>eighty</Char_Desc_80></XML_DIZ_INFO>");
    // The text is already decoded, so padImportTexts gets it directly.
    const EditorTexts t = padImportTexts(file, shown);
    QCOMPARE(t[Field::ProductName], QStringLiteral("Tool"));
    QCOMPARE(t[Field::CompanyName], QStringLiteral("A & B"));
    QCOMPARE(t[Field::SubmitType], QStringLiteral("Minor Update")); // "beta" is no item
    // Sales_Phone is taken for Phone over General_Phone.
    QCOMPARE(t[Field::Phone], QStringLiteral("555"));
    // Char_Desc_80 is taken over Char_Desc_45.
    QCOMPARE(t[Field::ShortDesc], QStringLiteral("eighty"));
    QCOMPARE(t[Field::Author], QStringLiteral(" ")); // both names missing
    QCOMPARE(t[Field::Address2], QString());         // missing element empties
    // Requirements and Limitations keep the shown text when their elements are absent, unlike
    // Address2.
    QCOMPARE(t[Field::Requirements], QStringLiteral("kept"));
    QCOMPARE(t[Field::Limitations], QStringLiteral("kept too"));
    QCOMPARE(t.fileDate, 45296.0); // no date elements

    // Release status matching is case-sensitive: beta was rejected above, while Beta is taken.
    const EditorTexts beta = padImportTexts(
        QStringLiteral("<a><Program_Release_Status>Beta</Program_Release_Status></a>"), shown);
    QCOMPARE(beta[Field::SubmitType], QStringLiteral("Beta"));
}

void TestPadReader::descriptionBlock_data() {
    QTest::addColumn<QString>("descriptions"); // the Program_Descriptions element
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("shortDesc");
    QTest::addColumn<QString>("longDesc");
    // Each block holds the three description elements with text tagged by language, so the
    // expected strings show which block was read.
    auto block = [](const char* language, const char* text) {
        return QStringLiteral("<%1><Keywords>%2 k</Keywords><Char_Desc_80>%2 s</Char_Desc_80>"
                              "<Char_Desc_2000>%2 l</Char_Desc_2000></%1>")
            .arg(QLatin1String(language), QLatin1String(text));
    };
    QTest::newRow("English after German")
        << block("German", "de") + block("English", "en") << QStringLiteral("en k")
        << QStringLiteral("en s") << QStringLiteral("en l");
    QTest::newRow("English first")
        << block("English", "en") + block("German", "de") << QStringLiteral("en k")
        << QStringLiteral("en s") << QStringLiteral("en l");
    QTest::newRow("no English: the first block")
        << block("German", "de") + block("French", "fr") << QStringLiteral("de k")
        << QStringLiteral("de s") << QStringLiteral("de l");
    // Once an English block exists, its missing Keywords and Char_Desc_80 come out empty rather
    // than falling back to the German ones.
    QTest::newRow("an element missing from the English block is empty")
        << QStringLiteral("<German><Keywords>de k</Keywords><Char_Desc_80>de s</Char_Desc_80>"
                          "</German><English><Char_Desc_2000>en l</Char_Desc_2000></English>")
        << QString() << QString() << QStringLiteral("en l");
    // A self-closing English element counts as no English block.
    QTest::newRow("empty English short form: the first block")
        << block("German", "de") + QStringLiteral("<English />") << QStringLiteral("de k")
        << QStringLiteral("de s") << QStringLiteral("de l");
    // A longer tag name that begins with English is not an English block.
    QTest::newRow("English_Extra is no English block")
        << block("German", "de") + block("English_Extra", "xx") << QStringLiteral("de k")
        << QStringLiteral("de s") << QStringLiteral("de l");
}

void TestPadReader::descriptionBlock() {
    QFETCH(QString, descriptions);
    QFETCH(QString, keywords);
    QFETCH(QString, shortDesc);
    QFETCH(QString, longDesc);
    // Elements outside Program_Descriptions, before and after it, do not
    // count.
    const QString file = QStringLiteral("<XML_DIZ_INFO><Program_Info><Program_Name>T</Program_Name>"
                                        "<English><Keywords>outside</Keywords></English>"
                                        "</Program_Info><Program_Descriptions>") +
                         descriptions +
                         QStringLiteral("</Program_Descriptions><Char_Desc_80>after</Char_Desc_80>"
                                        "</XML_DIZ_INFO>");
    const EditorTexts t = padImportTexts(file, EditorTexts());
    QCOMPARE(t[Field::Keywords], keywords);
    QCOMPARE(t[Field::ShortDesc], shortDesc);
    QCOMPARE(t[Field::LongDesc], longDesc);
}

void TestPadReader::requirements_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("requirements");
    QTest::newRow("read") << QStringLiteral("<a><Program_System_Requirements> 2 GB RAM "
                                            "</Program_System_Requirements></a>")
                          << QStringLiteral("2 GB RAM");
    // An element that is present but empty clears the field, while an absent element keeps the
    // shown text.
    QTest::newRow("empty element empties")
        << QStringLiteral("<a><Program_System_Requirements /></a>") << QString();
    QTest::newRow("missing element keeps the record's")
        << QStringLiteral("<a><Program_Name>T</Program_Name></a>") << QStringLiteral("16Mb RAM");
    QTest::newRow("a longer name is not it")
        << QStringLiteral("<a><Program_System_Requirements_German>x"
                          "</Program_System_Requirements_German></a>")
        << QStringLiteral("16Mb RAM");
}

void TestPadReader::requirements() {
    QFETCH(QString, file);
    QFETCH(QString, requirements);
    EditorTexts shown;
    shown[Field::Requirements] = QStringLiteral("16Mb RAM");
    QCOMPARE(padImportTexts(file, shown)[Field::Requirements], requirements);
}

void TestPadReader::longDescriptionLineEnds_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo\r\n\r\nthree");
    QTest::newRow("LF") << QStringLiteral("one\ntwo\n\nthree");
    QTest::newRow("bare CR") << QStringLiteral("one\rtwo\r\rthree");
    // CR, LF and then a CR LF pair: the pair counts as one break, so two empty lines never appear.
    QTest::newRow("mixed") << QStringLiteral("one\rtwo\n\r\nthree");
}

void TestPadReader::longDescriptionLineEnds() {
    QFETCH(QString, value);
    const EditorTexts t = padImportTexts(
        QStringLiteral("<a><Char_Desc_2000>%1</Char_Desc_2000></a>").arg(value), EditorTexts());
    // Every line-end form becomes a single LF for the editor.
    QCOMPARE(t[Field::LongDesc], QStringLiteral("one\ntwo\n\nthree"));
    ProductRecord record;
    RecordingDialogs dialogs;
    storeEditorTexts(t, record, dialogs);
    // Storing turns each LF back into CRLF in the record's bytes.
    QCOMPARE(record.raw(Field::LongDesc), QByteArray("one\r\ntwo\r\n\r\nthree"));
}

void TestPadReader::longDescriptionCut_data() {
    QTest::addColumn<QString>("value"); // as the file has it
    QTest::addColumn<int>("shown");     // characters the memo receives
    QTest::newRow("short") << QStringLiteral("abc") << 3;
    // 5000 characters are cut to the 4999 the record keeps.
    QTest::newRow("one more than the record keeps") << QString(5000, QLatin1Char('d')) << 4999;
    // "a", CR LF: three bytes each once stored.
    QTest::newRow("line breaks count two bytes")
        << QStringLiteral("a\r\n").repeated(2500) << 1666 * 2 + 1;
    // Each such character is two QChars but one stored byte, so 3000 of them stay under 4999 and
    // all 6000 QChars remain.
    QTest::newRow("a character outside the BMP counts one byte")
        << QStringLiteral("\U0001F600").repeated(3000) << 6000;
}

void TestPadReader::longDescriptionCut() {
    QFETCH(QString, value);
    QFETCH(int, shown);
    const QString file = QStringLiteral("<a><Char_Desc_2000>%1</Char_Desc_2000></a>").arg(value);
    const EditorTexts t = padImportTexts(file, EditorTexts());
    // size counts QChars, not stored bytes.
    QCOMPARE(t[Field::LongDesc].size(), shown);
    // The record gets what it got from the whole text.
    EditorTexts whole;
    whole[Field::LongDesc] = value;
    RecordingDialogs dialogs;
    ProductRecord fromCut;
    ProductRecord fromWhole;
    storeEditorTexts(t, fromCut, dialogs);
    storeEditorTexts(whole, fromWhole, dialogs);
    // The cut text must store the same bytes as the uncut text, so the import's cut matches the
    // limit storeEditorTexts applies itself.
    QCOMPARE(fromCut.raw(Field::LongDesc), fromWhole.raw(Field::LongDesc));
}

void TestPadReader::releaseDate_data() {
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QDate>("date"); // invalid: unchanged
    QTest::newRow("5 March 2024") << QStringLiteral("5") << QStringLiteral("3")
                                  << QStringLiteral("2024") << QDate(2024, 3, 5);
    QTest::newRow("leading zeros") << QStringLiteral("05") << QStringLiteral("03")
                                   << QStringLiteral("2024") << QDate(2024, 3, 5);
    // Two-digit years land in 19xx or 20xx: 24 gives 2024 and 98 gives 1998.
    QTest::newRow("two-digit year")
        << QStringLiteral("5") << QStringLiteral("3") << QStringLiteral("24") << QDate(2024, 3, 5);
    QTest::newRow("two-digit year before 2000") << QStringLiteral("1") << QStringLiteral("12")
                                                << QStringLiteral("98") << QDate(1998, 12, 1);
    // Impossible dates, non-numbers, signed values, a missing year and years past 9999 all leave
    // fileDate unchanged.
    QTest::newRow("31 February") << QStringLiteral("31") << QStringLiteral("2")
                                 << QStringLiteral("2024") << QDate();
    QTest::newRow("month 13") << QStringLiteral("1") << QStringLiteral("13")
                              << QStringLiteral("2024") << QDate();
    QTest::newRow("not a number") << QStringLiteral("first") << QStringLiteral("3")
                                  << QStringLiteral("2024") << QDate();
    QTest::newRow("signed") << QStringLiteral("-5") << QStringLiteral("3") << QStringLiteral("2024")
                            << QDate();
    QTest::newRow("missing year") << QStringLiteral("5") << QStringLiteral("3") << QString()
                                  << QDate();
    QTest::newRow("year past 9999")
        << QStringLiteral("5") << QStringLiteral("3") << QStringLiteral("10000") << QDate();
}

void TestPadReader::releaseDate() {
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QDate, date);
    EditorTexts shown;
    // This preset must come back exactly whenever the date is rejected.
    shown.fileDate = 45296.5;
    // Month comes before day in the file, and the year element is left out entirely when year is
    // empty.
    const QString file = QStringLiteral("<a><Program_Release_Month>%1</Program_Release_Month>"
                                        "<Program_Release_Day>%2</Program_Release_Day>%3</a>")
                             .arg(month, day,
                                  year.isEmpty() ? QString()
                                                 : QStringLiteral("<Program_Release_Year>%1"
                                                                  "</Program_Release_Year>")
                                                       .arg(year));
    const EditorTexts t = padImportTexts(file, shown);
    if (date.isValid())
        QCOMPARE(dateOf(t.fileDate), date);
    else
        QCOMPARE(t.fileDate, 45296.5);
}

QTEST_GUILESS_MAIN(TestPadReader)
#include "tst_padreader.moc"

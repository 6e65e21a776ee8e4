// Reading and writing the settings store, and the PADmap address rules.
#include "core/records/recordtable.h"
#include "core/settings.h"
#include "platform/settingsstore.h"

#include <QTest>

using Values = QHash<QString, QString>;
Q_DECLARE_METATYPE(Values)

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void readRules_data();
    void readRules();
    void companyValuesAreLimited();
    void writeAfterRun();
    void padVersionAndIdentity();
    void padmapAddress_data();
    void padmapAddress();
    void fieldRecognition_data();
    void fieldRecognition();
};

// Each row pairs raw store contents with the values readSettings should produce. The left column
// is compared through place.left.value_or(-1), so a row expecting -1 says the stored Left was not
// applied at all.
void TestSettings::readRules_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("clickCopy");
    QTest::addColumn<bool>("padWarnings");
    QTest::addColumn<int>("left");  // -1: not applied
    QTest::addColumn<int>("index"); // currentIndex after reading (starts at 1)
    QTest::addColumn<int>("notesY");
    QTest::addColumn<QString>("sitesURL");

    // Rows with no SitesURL, or an empty one, expect this preset address, so an absent address
    // falls back to the preset rather than to an empty string.
    const QString preset = QString::fromLatin1(PresetSitesUrl);
    // Builds a Values hash from Latin-1 literal pairs. A repeated key would keep its last value,
    // because insert replaces an existing entry.
    const auto v = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        Values out;
        for (const auto& [k, val] : pairs)
            out.insert(QString::fromLatin1(k), QString::fromLatin1(val));
        return out;
    };
    QTest::newRow("empty store keeps defaults")
        << Values() << true << true << -1 << 1 << 0 << preset;
    // An empty stored string counts as no value: every field keeps its default, and ClickCopy and
    // PADWarnings both stay on.
    QTest::newRow("empty values keep defaults")
        << v({{"ClickCopy", ""}, {"Left", ""}, {"SitesURL", ""}, {"PADWarnings", ""}}) << true
        << true << -1 << 1 << 0 << preset;
    // Any non-empty ClickCopy other than "1" turns click-copy off. "true" here and "yes" in the
    // next row both give false.
    QTest::newRow("ClickCopy true turns it off")
        << v({{"ClickCopy", "true"}}) << false << true << -1 << 1 << 0 << preset;
    QTest::newRow("ClickCopy yes turns it off")
        << v({{"ClickCopy", "yes"}}) << false << true << -1 << 1 << 0 << preset;
    // Only the exact string "1" keeps ClickCopy on, and "0" for PADWarnings turns the warnings
    // off.
    QTest::newRow("only 1 turns it on")
        << v({{"ClickCopy", "1"}, {"PADWarnings", "0"}}) << true << false << -1 << 1 << 0 << preset;
    // When all five place values parse as numbers they are all applied: Left 120 sets the window
    // position, Index 7 becomes the shown index and NotesY 9 reaches the settings.
    QTest::newRow("valid places apply")
        << v({{"Left", "120"}, {"Top", "40"}, {"Index", "7"}, {"NotesX", "5"}, {"NotesY", "9"}})
        << true << true << 120 << 7 << 9 << preset;
    // A non-numeric Left makes the reader drop Top, Index, NotesX and NotesY as well, so the row
    // expects the defaults: left -1, index 1, notesY 0.
    QTest::newRow("Left abc drops all five")
        << v({{"Left", "abc"}, {"Top", "40"}, {"Index", "7"}, {"NotesX", "5"}, {"NotesY", "9"}})
        << true << true << -1 << 1 << 0 << preset;
    // A negative Left of -200 is valid and kept. The bad Index "x7" drops the Index and also the
    // later NotesY 9, so index stays 1 and notesY stays 0.
    QTest::newRow("bad Index keeps Left and drops the rest")
        << v({{"Left", "-200"}, {"Index", "x7"}, {"NotesY", "9"}}) << true << true << -200 << 1 << 0
        << preset;
    QTest::newRow("sites address read")
        << v({{"SitesURL", "https://example.org/sites"}}) << true << true << -1 << 1 << 0
        << QStringLiteral("https://example.org/sites");
}

// Loads the row's values into an in-memory store, runs readSettings once and compares each output
// with the row. shownIndex starts at 1, so an Index that is not applied leaves it at 1.
void TestSettings::readRules() {
    QFETCH(Values, values);
    QFETCH(bool, clickCopy);
    QFETCH(bool, padWarnings);
    QFETCH(int, left);
    QFETCH(int, index);
    QFETCH(int, notesY);
    QFETCH(QString, sitesURL);

    MemorySettingsStore store;
    store.values = values;
    Settings settings;
    ProductRecord companyDefaults;
    int shownIndex = 1;
    WindowPlace place;
    readSettings(store, settings, companyDefaults, shownIndex, place);
    QCOMPARE(settings.clickCopy, clickCopy);
    QCOMPARE(settings.padWarnings, padWarnings);
    QCOMPARE(place.left.value_or(-1), left);
    QCOMPARE(shownIndex, index);
    QCOMPARE(settings.notesY, notesY);
    QCOMPARE(settings.sitesUrl, sitesURL);
}

// Over-long company values and sites addresses are cut to a maximum length on reading, not
// rejected.
void TestSettings::companyValuesAreLimited() {
    MemorySettingsStore store;
    store.values.insert(QStringLiteral("CompanyName"), QString(300, QLatin1Char('c')));
    store.values.insert(QStringLiteral("Author"), QString(150, QLatin1Char('a')));
    store.values.insert(QStringLiteral("ZIP"), QString(60, QLatin1Char('9')));
    store.values.insert(QStringLiteral("City"), QStringLiteral("Zürich"));
    store.values.insert(QStringLiteral("SitesURL"), QString(300, QLatin1Char('s')));
    Settings settings;
    ProductRecord companyDefaults;
    // Phone has no stored value, so the default already in the record must survive the read
    // untouched.
    companyDefaults.setText(Field::Phone, QStringLiteral("kept"));
    int shownIndex = 1;
    WindowPlace place;
    readSettings(store, settings, companyDefaults, shownIndex, place);
    // The traced caps: CompanyName 300 characters become 200, Author 150 become 100, ZIP 60 become
    // 49, and SitesURL 300 become 255. City, which contains a non-ASCII letter, is kept whole.
    QCOMPARE(companyDefaults.text(Field::CompanyName), QString(200, QLatin1Char('c')));
    QCOMPARE(companyDefaults.text(Field::Author), QString(100, QLatin1Char('a')));
    QCOMPARE(companyDefaults.text(Field::Zip), QString(49, QLatin1Char('9')));
    QCOMPARE(companyDefaults.text(Field::City), QStringLiteral("Zürich"));
    QCOMPARE(companyDefaults.text(Field::Phone), QStringLiteral("kept"));
    QCOMPARE(settings.sitesUrl, QString(255, QLatin1Char('s')));
}

void TestSettings::padVersionAndIdentity() {
    MemorySettingsStore store;
    Settings settings;
    // With no stored value the version setting maps to 3.11. A stored " 4.0 " is trimmed and maps
    // to 4.0. An unknown "9" falls back to 3.11.
    QCOMPARE(padVersionSetting(settings), PadVersion::V311);
    store.values.insert(QStringLiteral("PadVersion"), QStringLiteral(" 4.0 "));
    readSettingValues(store, settings);
    QCOMPARE(padVersionSetting(settings), PadVersion::V40);
    settings.padVersion = QStringLiteral("9");
    QCOMPARE(padVersionSetting(settings), PadVersion::V311);

    // Kept per product, whatever its name holds; letter case does not count.
    writePadIdentity(store, QStringLiteral("Zip/Wizard 2"),
                     {QStringLiteral(" pid-0123456789ab "), QStringLiteral("app-0123456789ab")});
    // Reading with a differently cased product name finds the same entry. The blanks around the
    // publisher id do not survive the write and read.
    const PadIdentity read = readPadIdentity(store, QStringLiteral("ZIP/wizard 2"));
    QCOMPARE(read.publisherId, QStringLiteral("pid-0123456789ab"));
    QCOMPARE(read.appId, QStringLiteral("app-0123456789ab"));
    // A different product name has no entry, so its publisher id is empty.
    QCOMPARE(readPadIdentity(store, QStringLiteral("Zip")).publisherId, QString());
    // Every identity key holds exactly two slashes, so the slash inside the product name does not
    // add another level to the key.
    for (const QString& key : store.values.keys())
        if (key.startsWith(QLatin1String("PadIdentity/")))
            QCOMPARE(key.count(QLatin1Char('/')), 2);
}

// writeSettings gets index 7, the shown record and the window position -200, 10. The whole stored
// hash is compared, so the store must hold exactly the expected keys and no others.
void TestSettings::writeAfterRun() {
    ProductRecord shown;
    shown.setText(Field::CompanyName, QStringLiteral("Company 7"));
    shown.setText(Field::Zip, QStringLiteral("Z7"));
    Settings settings;
    settings.popUpHints = false;
    settings.clickCopy = true;
    settings.padmapUrl = QStringLiteral("https://example.org/padmap.txt");
    MemorySettingsStore store;
    writeSettings(store, settings, 7, &shown, -200, 10);
    // Booleans are written as "1" or "0" and untouched settings as their defaults, such as NotesX
    // -1, PadVersion "3.11" and FieldRecognition "Smart". Company fields come from the shown
    // record, and its blank fields are written as empty strings.
    const Values expected{
        {QStringLiteral("Left"), QStringLiteral("-200")},
        {QStringLiteral("Top"), QStringLiteral("10")},
        {QStringLiteral("SitesURL"), QString::fromLatin1(PresetSitesUrl)},
        {QStringLiteral("Index"), QStringLiteral("7")},
        {QStringLiteral("ClickCopy"), QStringLiteral("1")},
        {QStringLiteral("PopUpHints"), QStringLiteral("0")},
        {QStringLiteral("StayOnTop"), QStringLiteral("0")},
        {QStringLiteral("SkipAfterPadFile"), QStringLiteral("0")},
        {QStringLiteral("PADWarnings"), QStringLiteral("1")},
        {QStringLiteral("ShowFillProgress"), QStringLiteral("1")},
        {QStringLiteral("UseTaughtFields"), QStringLiteral("1")},
        {QStringLiteral("PadmapURL"), QStringLiteral("https://example.org/padmap.txt")},
        {QStringLiteral("BrowserEndpoint"), QString()},
        {QStringLiteral("FillBrowser"), QStringLiteral("Automatic")},
        {QStringLiteral("FieldRecognition"), QStringLiteral("Smart")},
        {QStringLiteral("PadVersion"), QStringLiteral("3.11")},
        {QStringLiteral("NotesX"), QStringLiteral("-1")},
        {QStringLiteral("NotesY"), QStringLiteral("0")},
        {QStringLiteral("NotesW"), QStringLiteral("0")},
        {QStringLiteral("NotesH"), QStringLiteral("0")},
        {QStringLiteral("CompanyName"), QStringLiteral("Company 7")},
        {QStringLiteral("Phone"), QString()},
        {QStringLiteral("Author"), QString()},
        {QStringLiteral("Email"), QString()},
        {QStringLiteral("Address1"), QString()},
        {QStringLiteral("Address2"), QString()},
        {QStringLiteral("City"), QString()},
        {QStringLiteral("State"), QString()},
        {QStringLiteral("ZIP"), QStringLiteral("Z7")},
        {QStringLiteral("Country"), QString()},
        {QStringLiteral("CompanyURL"), QString()},
    };
    QCOMPARE(store.values, expected);

    // Read back, the next start shows record 7 with its company data.
    Settings again;
    // A fresh read of the written store must restore index 7, the company name, the turned-off
    // pop-up hints and the negative left position.
    ProductRecord nextDefaults;
    int nextIndex = 1;
    WindowPlace place;
    readSettings(store, again, nextDefaults, nextIndex, place);
    QCOMPARE(nextIndex, 7);
    QCOMPARE(nextDefaults.text(Field::CompanyName), QStringLiteral("Company 7"));
    QVERIFY(!again.popUpHints);
    QCOMPARE(place.left, std::optional<int>(-200));
}

// Each row gives the text as typed, the address kept after trimming, and whether that text counts
// as a padmap text file.
void TestSettings::padmapAddress_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("opens");
    QTest::newRow("plain") << QStringLiteral("https://x.org/padmap.txt")
                           << QStringLiteral("https://x.org/padmap.txt") << true;
    // Trimming removes spaces, tabs and newlines at both ends. The upper-case ".TXT" still counts
    // as a text file.
    QTest::newRow("blanks and tabs trimmed") << QStringLiteral(" \thttps://x.org/a.TXT \n")
                                             << QStringLiteral("https://x.org/a.TXT") << true;
    // A query string after ".txt" does not stop the address from being recognised.
    QTest::newRow("lower case with query") << QStringLiteral("https://x.org/list.txt?v=2")
                                           << QStringLiteral("https://x.org/list.txt?v=2") << true;
    // An ".xml" address is kept exactly as typed but is not treated as a text file.
    QTest::newRow("not a text file") << QStringLiteral("https://x.org/list.xml")
                                     << QStringLiteral("https://x.org/list.xml") << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

// Both helpers get the raw typed text, so isPadmapTextFile must cope with the surrounding blanks
// on its own.
void TestSettings::padmapAddress() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, opens);
    QCOMPARE(trimmedPadmapUrl(typed), stored);
    QCOMPARE(isPadmapTextFile(typed), opens);
}

// "FieldRecognition": "Smart" until a value is stored; a stored value is
// read as it is, and written back as read.
void TestSettings::fieldRecognition_data() {
    QTest::addColumn<QString>("stored"); // null: no value
    QTest::addColumn<QString>("read");
    QTest::newRow("none") << QString() << QStringLiteral("Smart");
    // An empty stored string reads as "Smart", the same as no stored value.
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("Smart");
    QTest::newRow("Names") << QStringLiteral("Names") << QStringLiteral("Names");
    QTest::newRow("Smart") << QStringLiteral("Smart") << QStringLiteral("Smart");
}

// The null and empty rows differ only here: a null string inserts nothing, while an empty one is
// stored as an empty value.
void TestSettings::fieldRecognition() {
    QFETCH(QString, stored);
    QFETCH(QString, read);
    MemorySettingsStore store;
    if (!stored.isNull())
        store.values.insert(QStringLiteral("FieldRecognition"), stored);
    Settings settings;
    readSettingValues(store, settings);
    QCOMPARE(settings.fieldRecognition, read);

    MemorySettingsStore written;
    // Writes with index 1, no shown record and position 0, 0. Only FieldRecognition is checked,
    // and it must equal what was read, so "Smart" is written back even when nothing was stored.
    writeSettings(written, settings, 1, nullptr, 0, 0);
    QCOMPARE(written.values.value(QStringLiteral("FieldRecognition")), read);
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

// The platform list and the rules that move the platforms field to and
// from a choice of its names.
#include "core/records/platformlist.h"
#include "recordingdialogs.h"

#include <QTest>

namespace {

// Turns a flag list back into names by position in platformNames(). The names come out in list
// order, not the order they had in the field.
QStringList namesOf(const QList<bool>& flags) {
    QStringList names;
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (flags[i])
            names << platformNames()[i];
    return names;
}

// Gives one flag per platform name, in list order. A name that is not in the list simply sets no
// flag.
QList<bool> flagsFor(const QStringList& names) {
    QList<bool> flags;
    for (const QString& name : platformNames())
        flags << names.contains(name);
    return flags;
}

} // namespace

class TestPlatformList : public QObject {
    Q_OBJECT

private slots:
    void theNames();
    void namedIn_data();
    void namedIn();
    void fieldText_data();
    void fieldText();
    void tooManyWarns();
    void known_data();
    void known();
};

// The joined list pins down both the names and their order. platformsText writes checked names in
// this order and drops those that do not fit.
void TestPlatformList::theNames() {
    QCOMPARE(platformNames().join(QLatin1Char('|')),
             QStringLiteral("Android|BlackBerry|Handheld/Mobile Other|iPhone|iPod|iTouch|Java|"
                            "Linux|Linux Console|Linux Gnome|Linux GPL|Linux Open Source|"
                            "Mac OS X|Mac Other|MS-DOS|Netware|OpenVMS|Palm|Pocket PC|Symbian|"
                            "Unix|Win2000|Win7 x32|Win7 x64|Windows 8|Windows 8.1|Windows 10|"
                            "Windows 10 x64|Windows 11|Windows 11 x64|Win95|Win98|WinME|"
                            "WinMobile|WinOther|WinServer|WinVista|WinVista x64|WinXP|"
                            "Windows Phone 7|Windows Phone 8|Windows RT|Other|Not Applicable"));
    QCOMPARE(platformNames().size(), 44);
}

// Any list name found inside the field text is checked. A longer name therefore also checks a
// shorter name it contains, as Windows 10 x64 does for Windows 10 and Mac Other does for Other.
// Matching is case sensitive, and Win8 x32 is not a list name at all.
void TestPlatformList::namedIn_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("plain list") << "WinXP,Android" << QStringList{"Android", "WinXP"};
    QTest::newRow("longer name marks the shorter")
        << "Windows 10 x64" << QStringList{"Windows 10", "Windows 10 x64"};
    QTest::newRow("Linux Console") << "Linux Console" << QStringList{"Linux", "Linux Console"};
    QTest::newRow("WinVista x64") << "WinVista x64" << QStringList{"WinVista", "WinVista x64"};
    QTest::newRow("Windows 8.1") << "Windows 8.1" << QStringList{"Windows 8", "Windows 8.1"};
    QTest::newRow("Mac Other") << "Mac Other" << QStringList{"Mac Other", "Other"};
    QTest::newRow("WinOther") << "WinOther" << QStringList{"WinOther", "Other"};
    QTest::newRow("Handheld") << "Handheld/Mobile Other"
                              << QStringList{"Handheld/Mobile Other", "Other"};
    QTest::newRow("case counts") << "winxp,ANDROID" << QStringList{};
    QTest::newRow("unknown names") << "Win8 x32,Win8 x64" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestPlatformList::namedIn() {
    QFETCH(QString, field);
    QFETCH(QStringList, checked);
    const QList<bool> flags = platformsNamedIn(field);
    // The result always has one flag per platform name, even for an empty field.
    QCOMPARE(flags.size(), 44);
    QCOMPARE(namesOf(flags), checked);
}

// Checked names are joined with commas in list order and must fit in 99 characters. A name that
// would go past the limit is skipped and counted, and the names after it are still tried. In the
// exactly 99 row, eight names of 92 characters plus 7 commas make 99. Adding WinXP would make 105,
// so it is skipped.
void TestPlatformList::fieldText_data() {
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("skipped");
    QTest::newRow("list order, not field order")
        << QStringList{"WinXP", "Android"} << "Android,WinXP" << 0;
    QTest::newRow("nothing checked") << QStringList{} << "" << 0;
    QTest::newRow("one") << QStringList{"Linux"} << "Linux" << 0;
    QTest::newRow("exactly 99 characters")
        << QStringList{"BlackBerry",     "Handheld/Mobile Other",
                       "Linux",          "Linux Gnome",
                       "Pocket PC",      "Windows 10",
                       "Windows 10 x64", "WinVista x64"}
        << "BlackBerry,Handheld/Mobile Other,Linux,Linux Gnome,Pocket PC,Windows 10,"
           "Windows 10 x64,WinVista x64"
        << 0;
    QTest::newRow("one past 99 is skipped")
        << QStringList{"BlackBerry",     "Handheld/Mobile Other",
                       "Linux",          "Linux Gnome",
                       "Pocket PC",      "Windows 10",
                       "Windows 10 x64", "WinVista x64",
                       "WinXP"}
        << "BlackBerry,Handheld/Mobile Other,Linux,Linux Gnome,Pocket PC,Windows 10,"
           "Windows 10 x64,WinVista x64"
        << 1;
    // Worked through: the first five names come to 85 characters. Windows Phone 8 would make 101,
    // so it is skipped. Other makes 91 and fits, and Not Applicable would make 106, so it is
    // skipped too, giving 2 skipped.
    QTest::newRow("a later shorter name still fits")
        << QStringList{"Handheld/Mobile Other",
                       "Linux Open Source",
                       "Windows 10 x64",
                       "Windows 11 x64",
                       "Windows Phone 7",
                       "Windows Phone 8",
                       "Other",
                       "Not Applicable"}
        << "Handheld/Mobile Other,Linux Open Source,Windows 10 x64,Windows 11 x64,"
           "Windows Phone 7,Other"
        << 2;
    // The first ten names come to 96 characters. Every later name is at least four characters long
    // and would pass 99 with its comma, so all 34 remaining names are skipped.
    QTest::newRow("everything") << platformNames()
                                << "Android,BlackBerry,Handheld/Mobile Other,iPhone,iPod,iTouch,"
                                   "Java,Linux,Linux Console,Linux Gnome"
                                << 34;
}

// Whatever the row, the text must stay within 99 characters and never end with a comma left behind
// by a skipped name.
void TestPlatformList::fieldText() {
    QFETCH(QStringList, checked);
    QFETCH(QString, text);
    QFETCH(int, skipped);
    const PlatformsChoice choice = platformsText(flagsFor(checked));
    QCOMPARE(choice.text, text);
    QCOMPARE(choice.skipped, skipped);
    QVERIFY(choice.text.size() <= 99);
    QVERIFY(!choice.text.endsWith(QLatin1Char(',')));
}

// acceptPlatformsChoice returns the same text as platformsText. It shows a dialog only when names
// were skipped: one warning that gives the number skipped, with a single OK button.
void TestPlatformList::tooManyWarns() {
    RecordingDialogs dialogs;
    QCOMPARE(acceptPlatformsChoice(flagsFor({"WinXP", "Android"}), dialogs),
             QStringLiteral("Android,WinXP"));
    QVERIFY(dialogs.requests.isEmpty());

    const QString text = acceptPlatformsChoice(flagsFor(platformNames()), dialogs);
    QCOMPARE(text, platformsText(flagsFor(platformNames())).text);
    QCOMPARE(dialogs.titles(), QStringList{QStringLiteral(
                                   "Warning: Too many platforms were checked.\n\n34 skipped.")});
    QCOMPARE(dialogs.requests.first().caption, QStringLiteral("Formhawk"));
    QCOMPARE(dialogs.requests.first().buttons, QList<DialogButton>{DialogButton::Ok});
}

// isKnownPlatform matches a whole name, ignoring the case of ASCII letters. Blanks are not
// trimmed, so a blank at either end makes the piece unknown, while a blank inside must match the
// list name's own blank.
void TestPlatformList::known_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("known");
    QTest::newRow("exact") << "Win98" << true;
    QTest::newRow("other case") << "wINxp" << true;
    QTest::newRow("with a blank inside") << "windows 10 X64" << true;
    QTest::newRow("leading blank") << " WinXP" << false;
    QTest::newRow("trailing blank") << "WinXP " << false;
    QTest::newRow("near miss") << "Windows 12" << false;
    QTest::newRow("empty") << "" << false;
    // Only the ASCII letters fold: the Kelvin sign is not a K here.
    QTest::newRow("non-ASCII fold") << QStringLiteral("Blac\u212ABerry") << false;
}

void TestPlatformList::known() {
    QFETCH(QString, piece);
    QFETCH(bool, known);
    QCOMPARE(isKnownPlatform(piece), known);
}

QTEST_GUILESS_MAIN(TestPlatformList)
#include "tst_platformlist.moc"

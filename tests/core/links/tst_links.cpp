// Link label clicks, the sites dialog's addresses and the folder of the
// program's shared files, without a window.
#include "core/links/linkclick.h"
#include "core/links/sitesaddress.h"
#include "core/paths/sharedfiles.h"
#include "core/records/editorcommands.h"
#include "core/settings.h"
#include "doubles.h"
#include "recordingdialogs.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Tests link handling without opening a window. It checks what a clicked link label turns into
// (open, mail, refuse or nothing) and how that result is carried out through a scripted shell and
// recording dialogs. It also covers the sites presets, which addresses the sites dialog may open
// and how a stored address is shortened. Finally it checks where shared files are found from the
// executable's folder. The doubles keep every address handed to the shell and every dialog title
// requested, so tests compare lists instead of watching the desktop. The metatype declaration lets
// LinkClick::Kind be used as a data column.
Q_DECLARE_METATYPE(LinkClick::Kind)

class TestLinks : public QObject {
    Q_OBJECT

private slots:
    void emailShape_data();
    void emailShape();
    void linkClick_data();
    void linkClick();
    void performingClicks();
    void presets();
    void sitesTargets_data();
    void sitesTargets();
    void storedAddressIsCut();
    void goingToAnAddress_data();
    void goingToAnAddress();
    void sharedFiles();
};

// Taken together, the rows require exactly one @, not first, with no blanks or scheme and no slash
// before it, and a host after it that contains a dot but does not end in one.
void TestLinks::emailShape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");
    QTest::newRow("plain") << QStringLiteral("joe@example.com") << true;
    QTest::newRow("dots and plus") << QStringLiteral("j.o+e@mail.example.co.uk") << true;
    QTest::newRow("@ first") << QStringLiteral("@example.com") << false;
    // A dot before the @ does not help; the dot must be in the part after it.
    QTest::newRow("no dot after @") << QStringLiteral("joe@localhost") << false;
    QTest::newRow("dot only before @") << QStringLiteral("j.oe@localhost") << false;
    QTest::newRow("two @") << QStringLiteral("a@b@example.com") << false;
    // The @ lies inside a web address, so the text is not taken as a mail address.
    QTest::newRow("web address") << QStringLiteral("http://joe@example.com") << false;
    QTest::newRow("path") << QStringLiteral("/home/joe@example.com") << false;
    QTest::newRow("blank") << QStringLiteral("joe @example.com") << false;
    QTest::newRow("host ends in a dot") << QStringLiteral("joe@example.") << false;
}

void TestLinks::emailShape() {
    QFETCH(QString, text);
    QFETCH(bool, address);
    QCOMPARE(looksLikeEmailAddress(text), address);
}

void TestLinks::linkClick_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<LinkClick::Kind>("kind");
    QTest::addColumn<QString>("target");

    // The columns are the label's url and e-mail, the subject, the expected kind and the exact
    // target the click should produce.
    QTest::newRow("web address") << QStringLiteral("https://www.tarnwick.example/formhawk/")
                                 << QString() << QString() << LinkClick::Open
                                 << QStringLiteral("https://www.tarnwick.example/formhawk/");
    QTest::newRow("host name, opened as http")
        << QStringLiteral("www.tarnwick.example") << QString() << QString() << LinkClick::Open
        << QStringLiteral("http://www.tarnwick.example");
    // A url shaped like a mail address becomes a mailto: target.
    QTest::newRow("url that looks like an e-mail address")
        << QStringLiteral("sales@tarnwick.example") << QString() << QString() << LinkClick::Mail
        << QStringLiteral("mailto:sales@tarnwick.example");
    QTest::newRow("e-mail address with subject")
        << QString() << QStringLiteral("sales@tarnwick.example") << QStringLiteral("Formhawk")
        << LinkClick::Mail << QStringLiteral("mailto:sales@tarnwick.example?subject=Formhawk");
    // The space becomes %20 and & becomes %26, so the & cannot end the subject early as a query
    // separator.
    QTest::newRow("subject is percent-encoded")
        << QString() << QStringLiteral("sales@tarnwick.example")
        << QStringLiteral("Formhawk v2.3 & more") << LinkClick::Mail
        << QStringLiteral("mailto:sales@tarnwick.example?subject=Formhawk%20v2.3%20%26%20more");
    QTest::newRow("e-mail look-alike url gets the subject too")
        << QStringLiteral("sales@tarnwick.example") << QString() << QStringLiteral("Hi")
        << LinkClick::Mail << QStringLiteral("mailto:sales@tarnwick.example?subject=Hi");
    // When the e-mail field has the right shape it wins, and the url is ignored.
    QTest::newRow("e-mail address wins over the url")
        << QStringLiteral("https://tarnwick.example") << QStringLiteral("a@tarnwick.example")
        << QString() << LinkClick::Mail << QStringLiteral("mailto:a@tarnwick.example");
    // An e-mail field of the wrong shape is skipped, and the url is used instead.
    QTest::newRow("e-mail without @ falls back to the url")
        << QStringLiteral("https://tarnwick.example") << QStringLiteral("sales.tarnwick.example")
        << QString() << LinkClick::Open << QStringLiteral("https://tarnwick.example");
    QTest::newRow("e-mail with @ first falls back to the url")
        << QStringLiteral("https://tarnwick.example") << QStringLiteral("@tarnwick.example")
        << QString() << LinkClick::Open << QStringLiteral("https://tarnwick.example");
    // An @ after a scheme and path does not make it a mail address.
    QTest::newRow("web address with @ stays a web address")
        << QStringLiteral("https://social.example/@tarnwick") << QString() << QString()
        << LinkClick::Open << QStringLiteral("https://social.example/@tarnwick");
    // An existing mailto: url still gets the subject added.
    QTest::newRow("mailto address")
        << QStringLiteral("mailto:sales@tarnwick.example") << QString() << QStringLiteral("Hi")
        << LinkClick::Mail << QStringLiteral("mailto:sales@tarnwick.example?subject=Hi");
    // Refused links carry an empty target, so nothing is ever handed to the shell.
    QTest::newRow("file address refused") << QStringLiteral("file:///etc/passwd.txt") << QString()
                                          << QString() << LinkClick::Refuse << QString();
    QTest::newRow("program path refused") << QStringLiteral("/usr/bin/setup.sh") << QString()
                                          << QString() << LinkClick::Refuse << QString();
    QTest::newRow("script refused") << QStringLiteral("javascript:alert(document.cookie)")
                                    << QString() << QString() << LinkClick::Refuse << QString();
    // A subject with neither address gives Nothing.
    QTest::newRow("nothing to open")
        << QString() << QString() << QStringLiteral("Formhawk") << LinkClick::Nothing << QString();
}

void TestLinks::linkClick() {
    QFETCH(QString, url);
    QFETCH(QString, email);
    QFETCH(QString, subject);
    QFETCH(LinkClick::Kind, kind);
    QFETCH(QString, target);
    const LinkClick click = linkClickTarget(url, email, subject);
    QCOMPARE(click.kind, kind);
    QCOMPARE(click.target, target);
}

void TestLinks::performingClicks() {
    RecordingDialogs dialogs;
    ScriptedShell shell;
    // Every open reports no associated program, yet no dialog follows.
    shell.result = ShellResult::NoAssociation;
    performLinkClick({LinkClick::Mail, QStringLiteral("mailto:a@b.example")}, {}, shell, dialogs);
    performLinkClick({LinkClick::Open, QStringLiteral("https://b.example")}, {}, shell, dialogs);
    // A default-constructed click has nothing to open and reaches neither the shell nor a dialog.
    performLinkClick({}, {}, shell, dialogs);
    // Shell failures are not reported.
    QVERIFY(dialogs.requests.isEmpty());
    QCOMPARE(shell.opened, (QStringList{QStringLiteral("mailto:a@b.example"),
                                        QStringLiteral("https://b.example")}));

    // For a refusal, the second argument is the text quoted in the dialog; the shell is not
    // called, so its list stays at two.
    performLinkClick({LinkClick::Refuse, {}}, QStringLiteral("/usr/bin/setup.sh"), shell, dialogs);
    QCOMPARE(shell.opened.size(), 2);
    QCOMPARE(dialogs.titles(),
             QStringList{QStringLiteral(
                 "\"/usr/bin/setup.sh\" is not a web address, so Formhawk does not open it.")});
}

void TestLinks::presets() {
    // Preset 1 is the default sites address, and presets are numbered from 1.
    QCOMPARE(sitesPreset(1), Settings().sitesUrl);
    QSet<QString> hosts;
    // Each preset must be a strictly valid https address that the sites dialog accepts; the set
    // size then shows that no two presets share a host.
    for (int n = 1; n <= SitesPresetCount; ++n) {
        const QUrl url(sitesPreset(n), QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https"),
                 qPrintable(sitesPreset(n)));
        QVERIFY(sitesOpenTarget(sitesPreset(n)).allowed);
        hosts.insert(url.host());
    }
    QCOMPARE(hosts.size(), SitesPresetCount);
    // Numbers outside 1 to SitesPresetCount give an empty string.
    QVERIFY(sitesPreset(0).isEmpty());
    QVERIFY(sitesPreset(SitesPresetCount + 1).isEmpty());
}

void TestLinks::sitesTargets_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("target");
    QTest::newRow("https page") << QStringLiteral("https://lists.example/sites.html") << true
                                << QStringLiteral("https://lists.example/sites.html");
    QTest::newRow("host name") << QStringLiteral("lists.example/sites") << true
                               << QStringLiteral("http://lists.example/sites");
    QTest::newRow("ftp") << QStringLiteral("ftp://lists.example/sites.txt") << true
                         << QStringLiteral("ftp://lists.example/sites.txt");
    // A local html or htm file, with the suffix matched in any case, is allowed, and its target is
    // a decoded local path; %20 becomes a space.
    QTest::newRow("local html file") << QStringLiteral("file:///home/joe/my%20sites.html") << true
                                     << QStringLiteral("/home/joe/my sites.html");
    QTest::newRow("local HTM file")
        << QStringLiteral("FILE:///srv/LIST.HTM") << true << QStringLiteral("/srv/LIST.HTM");
    QTest::newRow("localhost html file") << QStringLiteral("file://localhost/srv/list.html") << true
                                         << QStringLiteral("/srv/list.html");
    // A file URL is refused unless it names a local file with an html or htm suffix.
    QTest::newRow("local file of another kind")
        << QStringLiteral("file:///usr/bin/setup.sh") << false << QString();
    QTest::newRow("local file without a suffix")
        << QStringLiteral("file:///usr/bin/xterm") << false << QString();
    // A file URL on another host is refused even with an html suffix, while localhost counts as
    // local.
    QTest::newRow("file on another host")
        << QStringLiteral("file://server/share/list.html") << false << QString();
    // A plain path is refused even when it ends in .html; only a file: URL is turned into a local
    // path.
    QTest::newRow("plain path") << QStringLiteral("/home/joe/sites.html") << false << QString();
    QTest::newRow("script") << QStringLiteral("javascript:open('x.html')") << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void TestLinks::sitesTargets() {
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QFETCH(QString, target);
    const SitesTarget t = sitesOpenTarget(address);
    QCOMPARE(t.allowed, allowed);
    QCOMPARE(t.target, target);
}

void TestLinks::storedAddressIsCut() {
    // The address is 22 + 300 = 322 characters long, and exactly the first 255 are kept.
    const QString longAddress = QStringLiteral("https://lists.example/") + QString(300, u'x');
    QCOMPARE(storedSitesURL(longAddress), longAddress.left(255));
    // Kept in the record code page: what it cannot hold becomes '?'.
    QCOMPARE(storedSitesURL(QStringLiteral("https://liste.example/ü€✓")),
             QStringLiteral("https://liste.example/ü€?"));
}

void TestLinks::goingToAnAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ShellResult>("shellResult");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("shellTargets");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("web page opens")
        << QStringLiteral("https://lists.example/") << ShellResult::Ok << true
        << QStringList{QStringLiteral("https://lists.example/")} << QStringList{};
    // The shell receives the local path, not the file URL; its FileNotFound result becomes a "not
    // found" dialog, and the call returns false.
    QTest::newRow("missing local file")
        << QStringLiteral("file:///nowhere/sites.html") << ShellResult::FileNotFound << false
        << QStringList{QStringLiteral("/nowhere/sites.html")}
        << QStringList{QStringLiteral("/nowhere/sites.html not found")};
    // The address is refused before the shell is tried: the shell list stays empty, the call
    // returns false, and the dialog quotes the text as typed.
    QTest::newRow("refused, never handed to the shell")
        << QStringLiteral("file:///usr/bin/setup.sh") << ShellResult::Ok << false << QStringList{}
        << QStringList{QStringLiteral(
               "\"file:///usr/bin/setup.sh\" is not a web address, so Formhawk does not open it.")};
}

void TestLinks::goingToAnAddress() {
    QFETCH(QString, text);
    QFETCH(ShellResult, shellResult);
    QFETCH(bool, opened);
    QFETCH(QStringList, shellTargets);
    QFETCH(QStringList, titles);
    RecordingDialogs dialogs;
    ScriptedShell shell;
    shell.result = shellResult;
    QString sitesURL = QStringLiteral("https://old.example/");
    // sitesURL is passed by reference and overwritten with the typed text.
    QCOMPARE(goToSitesAddress(text, sitesURL, dialogs, shell), opened);
    // Remembered before it is tried, so a failing address is kept too.
    QCOMPARE(sitesURL, text);
    QCOMPARE(shell.opened, shellTargets);
    QCOMPARE(dialogs.titles(), titles);
}

void TestLinks::sharedFiles() {
    QTemporaryDir dir;
    // The folder functions take and return native paths ending in a separator, so the expected
    // strings are built the same way.
    const QString root = QDir::toNativeSeparators(dir.path());
    const QString sep = QDir::separator();
    QDir(dir.path()).mkpath(QStringLiteral("portable"));
    QDir(dir.path()).mkpath(QStringLiteral("usr/bin"));
    QDir(dir.path()).mkpath(QStringLiteral("usr/share/formhawk"));

    // A build tree or a copy on a removable device: beside the executable.
    const QString portable = root + sep + QStringLiteral("portable") + sep;
    // A folder not named bin is its own shared-files folder.
    QCOMPARE(sharedFilesFolder(portable), portable);
    QCOMPARE(helpFilePath(portable), portable + QStringLiteral("fhawk.html"));
    QCOMPARE(onDiskSitesAddress(portable),
             QUrl::fromLocalFile(dir.filePath(QStringLiteral("portable/sites.html"))).toString());
    // The address starts with three slashes, a form QUrl::fromLocalFile also produces for
    // drive-letter paths.
    QVERIFY(onDiskSitesAddress(portable).startsWith(QLatin1String("file:///")));

    // Installed: share/formhawk beside bin/.
    const QString bin = root + sep + QStringLiteral("usr") + sep + QStringLiteral("bin") + sep;
    const QString share = root + sep + QStringLiteral("usr") + sep + QStringLiteral("share") + sep +
                          QStringLiteral("formhawk") + sep;
    // For an executable in usr/bin, shared files are found in usr/share/formhawk next to it.
    QCOMPARE(sharedFilesFolder(bin), share);
    QCOMPARE(helpFilePath(bin), share + QStringLiteral("fhawk.html"));
    QCOMPARE(sitesFilePath(bin), share + QStringLiteral("sites.html"));
    // Going from the on-disk address back through sitesOpenTarget yields the same path
    // sitesFilePath gives, because the file is local and ends in .html.
    QCOMPARE(sitesOpenTarget(onDiskSitesAddress(bin)).target, sitesFilePath(bin));
}

// A QCoreApplication is enough, since no test opens a widget.
QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"

// The form filling commands, run as separate processes against a headless
// browser (FORMHAWK_TEST_BROWSER: one CTest entry each for Chromium and
// Firefox): listing, choosing windows, settings, exit codes, the browser
// Formhawk opens for itself, a Firefox whose one session is taken, and a
// command interrupted by a signal.
#include "browserprocess.h"
#include "core/instancelock.h"
#include "core/records/productrecord.h"
#include "loopbackhttpserver.h"
#include "pagedriver.h"
#include "platform/bidi/bidibrowser.h"
#include "platform/bidi/firefoxprofile.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestFillCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fillOneWindow();
    void severalWindows();
    void refusedFieldsAreTold();
    void pageTextIsEscaped();
    void pageMessagesDoNotHoldTheFill();
    void errors_data();
    void errors();
    void pageChangesDuringFill_data();
    void pageChangesDuringFill();
    void pageLostDuringFill_data();
    void pageLostDuringFill();
    void openBrowser();
    void firefoxSessionTaken();
    void interruptedFill_data();
    void interruptedFill();
    void taughtFormAndSubmissions();

private:
    Run formhawk(const QStringList& args);
    void startFormhawk(QProcess& p, const QStringList& args);
    void writeSettings(const QByteArray& ini);

    QTemporaryDir m_dir;
    std::unique_ptr<BrowserProcess> m_browser;
    // Takes no lasting session: the commands under test need Firefox's one.
    std::unique_ptr<PageDriver> m_user;
    QString m_port;
};

Run TestFillCli::formhawk(const QStringList& args) {
    QProcess p;
    startFormhawk(p, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void TestFillCli::startFormhawk(QProcess& p, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings, data and any browser profiles are looked for here only.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("share")));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("FORMHAWK_BINARY"),
            QStringList{QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data"))} +
                args);
}

void TestFillCli::writeSettings(const QByteArray& ini) {
    const QString folder = m_dir.filePath(QStringLiteral("config/Tarnwick"));
    QDir().mkpath(folder);
    // The fixture pages are written for the NAME and TYPE rules.
    QVERIFY(writeAll(folder + QStringLiteral("/Formhawk.ini"),
                     "[General]\nFieldRecognition=Names\n" + ini));
}

void TestFillCli::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    ProductRecord r;
    r.setText(Field::ProductName, QStringLiteral("Hawk Editor"));
    r.setText(Field::Email, QStringLiteral("ada@example.com"));
    r.setText(Field::PadURL, QStringLiteral("https://tarnwick.example/hawk.xml"));
    r.setText(Field::LongDesc, QStringLiteral("Line one\r\nLine two"));
    QVERIFY(
        writeAll(m_dir.filePath(QStringLiteral("data/programs.dat")),
                 QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size)));
    m_browser = std::make_unique<BrowserProcess>(
        testBrowser(), QString(),
        QStringList{fixtureUrl(QStringLiteral("submit.html")).toString()});
    QVERIFY2(m_browser->ok(), qPrintable(m_browser->error()));
    m_port = QString::number(m_browser->port());
    if (m_browser->browser() == TestBrowser::Firefox)
        m_user = std::make_unique<BiDiPageDriver>(m_browser->webSocket());
    else
        m_user = std::make_unique<CdpPageDriver>(m_browser->webSocket());
    QVERIFY(m_user->waitForTitle(QStringLiteral("Submit your software")));
}

void TestFillCli::init() {
    writeSettings({});
}

void TestFillCli::fillOneWindow() {
    Run r = formhawk({QStringLiteral("browser-windows"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1.  Submit your software [%1]\n")
                        .arg(fixtureUrl(QStringLiteral("submit.html")).toString().toLower()));

    r = formhawk(
        {QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 0);
    // The page's frame holds one more field.
    QCOMPARE(r.out, QStringLiteral("Windows processed: 1\nTotal fields filled: 4\n"));

    r = formhawk({QStringLiteral("form-fields"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("ProgName (input): Hawk Editor\n")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("e-mail (input email): ada@example.com\n")));
    QVERIFY(r.out.contains(QStringLiteral("DESCRIPTION (textarea): Line one\\nLine two\n")));
    QVERIFY(r.out.contains(QStringLiteral("price (input): was here\n")));
}

void TestFillCli::severalWindows() {
    const QString second = m_user->openPage(fixtureUrl(QStringLiteral("padfirst.html")));
    QVERIFY(!second.isEmpty());

    Run r = formhawk(
        {QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("2.  PAD first [")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("choose with --window K or --all:")), qPrintable(r.err));

    // form-fields reads one window: it does not offer --all.
    r = formhawk({QStringLiteral("form-fields"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("choose with --window K:")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("--all")), qPrintable(r.err));

    writeSettings("SkipAfterPadFile=1\n");
    r = formhawk({QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--window"),
                  QStringLiteral("2"), QStringLiteral("--browser=") + m_port});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out,
             QStringLiteral("Windows processed: 1\nTotal fields filled: 1\nPAD file inserted! "
                            "At least one of the filled forms contained a PAD file field as "
                            "the first field on the form, so the remaining fields on that "
                            "form were skipped.\n"));

    writeSettings("SkipAfterPadFile=1\nPADWarnings=0\n");
    r = formhawk({QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--all"),
                  QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Windows processed: 2\nTotal fields filled: 5\n"));
    m_user->closePage(second);
}

// A page cannot send escape sequences to the terminal through its field
// names, types or values.
void TestFillCli::refusedFieldsAreTold() {
    const QString second = m_user->openPage(fixtureUrl(QStringLiteral("refused.html")));
    QVERIFY(!second.isEmpty());
    const Run r = formhawk({QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--window"),
                            QStringLiteral("2"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 0);
    // The page empties one field; the number field keeps its number rather
    // than take a text.
    QCOMPARE(r.out, QStringLiteral("Windows processed: 1\nTotal fields filled: 1\n"
                                   "Fields the pages refused: 1\n"
                                   "Fields left alone for a reason: 1\n"));
    m_user->closePage(second);
}

// Messages a page opens from the fill's events (alert, confirm, prompt) are
// dismissed, the fill goes on, and the output tells what they said.
void TestFillCli::pageMessagesDoNotHoldTheFill() {
    const QString page = m_user->openPage(fixtureUrl(QStringLiteral("pagemessages.html")));
    QVERIFY(!page.isEmpty());
    const Run filled =
        formhawk({QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--window"),
                  QStringLiteral("2"), QStringLiteral("--browser"), m_port});
    const Run read = formhawk({QStringLiteral("form-fields"), QStringLiteral("--window"),
                               QStringLiteral("2"), QStringLiteral("--browser"), m_port});
    m_user->closePage(page);
    QCOMPARE(filled.exitCode, 0);
    QCOMPARE(filled.out,
             QStringLiteral("Windows processed: 1\nTotal fields filled: 3\n"
                            "The page showed a message: Please check the program name: Hawk "
                            "Editor\n"
                            "The page showed a message: Send news to ada@example.com?\n"
                            "The page showed a message: Where did you hear of us?\n"));
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.out, QStringLiteral("ProgName (input): Hawk Editor\n"
                                      "e-mail (input email): ada@example.com\n"
                                      "DESCRIPTION (textarea): Line one\\nLine two\n"));
}

void TestFillCli::pageTextIsEscaped() {
    const QString page = m_user->openPage(fixtureUrl(QStringLiteral("controls.html")));
    QVERIFY(!page.isEmpty());
    const Run r = formhawk({QStringLiteral("form-fields"), QStringLiteral("--window"),
                            QStringLiteral("2"), QStringLiteral("--browser"), m_port});
    m_user->closePage(page);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("na\\x1b[2Jme (input te\\x1bxt): red\\x1b[31m\\x9b1m\\x07bell\n"
                                   "notes (textarea): two\\nlines\\tand\\x1b]0;owned\\x07\n"));
}

void TestFillCli::errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("nothing listening")
        << QStringList{QStringLiteral("browser-windows"), QStringLiteral("--browser"),
                       QStringLiteral("127.0.0.1:9")}
        << 1 << QStringLiteral("formhawk open-browser");
    QTest::newRow("address given that does not answer")
        << QStringList{QStringLiteral("form-fields"), QStringLiteral("--browser"),
                       QStringLiteral("127.0.0.1:1")}
        << 1 << QStringLiteral("formhawk: Nothing answers at 127.0.0.1:1");
    QTest::newRow("not an address")
        << QStringList{QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"),
                       QStringLiteral("file:///etc/passwd")}
        << 1 << QStringLiteral("is not a browser address");
    QTest::newRow("window out of range")
        << QStringList{QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--window"),
                       QStringLiteral("7")}
        << 2 << QStringLiteral("--window 7 is not one of the");
    QTest::newRow("record out of range") << QStringList{QStringLiteral("fill"), QStringLiteral("2")}
                                         << 1 << QStringLiteral("Record 2 is out of range");
    QTest::newRow("no record number") << QStringList{QStringLiteral("fill")} << 2
                                      << QStringLiteral("fill needs one record number");
}

void TestFillCli::errors() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    if (!args.contains(QStringLiteral("--browser")))
        args << QStringLiteral("--browser") << m_port;
    const Run r = formhawk(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

// A page that leaves during the fill fails the command, saying where it
// went and how many fields were written before (none of them counts as
// filled); fields the page moved are written where they now are, and those
// not found again are told (the page made them anew elsewhere, so they are
// written once they appear).
void TestFillCli::pageChangesDuringFill_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("fields moved") << QStringLiteral("shifting.html") << 0
                                  << QStringLiteral("Windows processed: 1\nTotal fields filled: 5\n"
                                                    "1 field moved before it could be written\n")
                                  << QString();
    QTest::newRow("page left")
        << QStringLiteral("leaving.html") << 1
        << QStringLiteral("Windows processed: 1\nTotal fields filled: 0\n")
        << QStringLiteral("formhawk: The page left for other.html during the fill; 2 fields were "
                          "written before it left\n");
}

void TestFillCli::pageChangesDuringFill() {
    QFETCH(QString, page);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The moving page's writes go out in two batches, split at its PAD field.
    writeSettings("SkipAfterPadFile=1\n");
    const QString second = m_user->openPage(fixtureUrl(page));
    QVERIFY(!second.isEmpty());
    const Run r = formhawk({QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--window"),
                            QStringLiteral("2"), QStringLiteral("--browser"), m_port});
    // A closed page may stay listed a moment: the page that leaves is the
    // last row.
    m_user->closePage(second);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, err);
}

// A window that closes, or whose renderer crashes, while the fill waits on
// it ends the command at once with a failure that says so, not after the
// browser's time-out and not as a success that filled nothing.
void TestFillCli::pageLostDuringFill_data() {
    QTest::addColumn<bool>("crash");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("window closed")
        << false << QStringLiteral("Windows processed: 1\nTotal fields filled: 0\n")
        << QStringLiteral("formhawk: Window 1 (Busy page) was closed during the fill.\n");
    QTest::newRow("renderer crashed")
        << true << QStringLiteral("Windows processed: 0\nTotal fields filled: 0\n")
        << QStringLiteral("formhawk: Window 1 (Busy page): The page crashed in the browser; "
                          "reload it and fill it again.\n");
}

void TestFillCli::pageLostDuringFill() {
    // While the command holds Firefox's one session, the test has no way in
    // to close the page; tst_browserfill closes it under the backend.
    if (testBrowser() == TestBrowser::Firefox)
        QSKIP("closing or crashing a page from outside needs a second session");
    QFETCH(bool, crash);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // A browser of its own, showing only the page that keeps the fill waiting.
    ChromiumProcess chromium(QString(), {fixtureUrl(QStringLiteral("busy.html")).toString()});
    QVERIFY2(chromium.ok(), qPrintable(chromium.error()));
    cdp::Connection user;
    QVERIFY(openConnection(user, chromium.webSocket()));
    QVERIFY(waitForTitle(user, QStringLiteral("Busy page")));
    const QString page = pageWithTitle(user, QStringLiteral("Busy page"));

    QProcess p;
    startFormhawk(p, {QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"),
                      QString::number(chromium.port())});
    // The page names itself "Filling" as the fill's write reaches it.
    QVERIFY(waitForTitle(user, QStringLiteral("Filling")));
    if (crash)
        QVERIFY(killRenderers(user) > 0);
    else
        closePage(user, page);
    // Well within the 60 s the browser is given to answer a write.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), out);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
}

// The browser Formhawk starts for itself is found without any setting.
void TestFillCli::openBrowser() {
    const bool firefox = testBrowser() == TestBrowser::Firefox;
    QStringList args{QStringLiteral("open-browser"), QStringLiteral("--headless"),
                     fixtureUrl(QStringLiteral("listing.html")).toString()};
    if (firefox)
        args.insert(1, QStringLiteral("--firefox"));
    const Run started = formhawk(args);
    QCOMPARE(started.exitCode, 0);
    std::unique_ptr<PageDriver> own;
    std::function<void()> closeBrowser;
    cdp::Connection ownCdp;
    if (firefox) {
        const QString profile = m_dir.filePath(QStringLiteral("data/firefox-profile"));
        const std::optional<QUrl> url = bidi::readBiDiServerFile(profile);
        QVERIFY(url);
        QVERIFY2(readAll(profile + QStringLiteral("/user.js"))
                     .contains("user_pref(\"browser.shell.checkDefaultBrowser\", false);"),
                 "the profile asks no first-run questions");
        own = std::make_unique<BiDiPageDriver>(*url);
        closeBrowser = [url] {
            bidi::Connection c;
            c.open(*url, 10000);
            spinUntil([&] { return c.isOpen(); });
            bidiCall(c, QStringLiteral("session.new"),
                     {{QStringLiteral("capabilities"), QJsonObject{}}});
            bidiCall(c, QStringLiteral("browser.close"));
            spinUntil([&] { return !c.isOpen(); });
        };
    } else {
        const QString profile = m_dir.filePath(QStringLiteral("data/browser-profile"));
        QVERIFY(QFile::exists(profile + QStringLiteral("/DevToolsActivePort")));
        const QList<QByteArray> port =
            readAll(profile + QStringLiteral("/DevToolsActivePort")).split('\n');
        const QUrl url(
            QStringLiteral("ws://127.0.0.1:%1%2")
                .arg(QString::fromLatin1(port.value(0)), QString::fromLatin1(port.value(1))));
        QVERIFY(openConnection(ownCdp, url));
        own = std::make_unique<CdpPageDriver>(url);
        closeBrowser = [&] {
            call(ownCdp, QStringLiteral("Browser.close"));
            spinUntil([&] { return !ownCdp.isOpen(); });
        };
    }
    const bool loaded = own->waitForTitle(QStringLiteral("Listing only"));
    const Run listed = formhawk({QStringLiteral("browser-windows")});
    // Close the browser before checking, so that a failure leaves nothing behind.
    own.reset();
    closeBrowser();
    QVERIFY(loaded);
    QCOMPARE(listed.exitCode, 0);
    QCOMPARE(listed.out, QStringLiteral("1.  Listing only [%1]\n")
                             .arg(fixtureUrl(QStringLiteral("listing.html")).toString().toLower()));
}

// Firefox lets one program at a time drive it. A command that finds its
// session taken says so, naming the Formhawk window when one runs on the
// data folder, and takes nothing from the holder.
void TestFillCli::firefoxSessionTaken() {
    if (testBrowser() != TestBrowser::Firefox)
        QSKIP("only Firefox limits its sessions");
    bidi::Connection holder;
    holder.open(m_browser->webSocket(), 10000);
    QVERIFY(spinUntil([&] { return holder.isOpen(); }));
    QVERIFY(bidiCall(holder, QStringLiteral("session.new"),
                     {{QStringLiteral("capabilities"), QJsonObject{}}})
                .ok);
    Run r = formhawk({QStringLiteral("browser-windows"), QStringLiteral("--browser"), m_port});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("formhawk: %1\n").arg(bidi::sessionTakenMessage()));

    // This process plays the window: it holds the data folder's lock.
    const std::unique_ptr<QLockFile> window = formhawkLock(m_dir.filePath(QStringLiteral("data")));
    QVERIFY(window->tryLock());
    r = formhawk(
        {QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"), m_port});
    window->unlock();
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("formhawk: The Formhawk window open on this data "
                                             "folder is remote-controlling Firefox")),
             qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // The holder's session is still its own.
    QVERIFY(bidiCall(holder, QStringLiteral("browsingContext.getTree")).ok);
    QVERIFY(bidiCall(holder, QStringLiteral("session.end")).ok);
}

// A signal that asks the program to end, in the middle of a fill, ends the
// browser session first: Firefox serves the next program at once, Chromium
// goes on serving. The command leaves with the shell's code for the signal.
void TestFillCli::interruptedFill_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("terminate") << int(SIGTERM) << 143;
}

void TestFillCli::interruptedFill() {
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    LoopbackHttpServer told([](const QByteArray&) { return HttpReply{204, {}, 0, false}; });
    QVERIFY(told.isListening());
    QUrl page = fixtureUrl(QStringLiteral("slowwrite.html"));
    page.setQuery(QStringLiteral("tell=%1").arg(told.port()));
    auto heard = [&](const QByteArray& path) {
        for (const HttpRequest& r : told.requests())
            if (r.path == path)
                return true;
        return false;
    };
    // A browser of its own: the page stays busy for a while after the test.
    BrowserProcess browser(testBrowser(), QString(), {page.toString()});
    QVERIFY2(browser.ok(), qPrintable(browser.error()));
    QVERIFY(spinUntil([&] { return heard("/loaded"); }, 30000));

    QProcess p;
    startFormhawk(p, {QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"),
                      QString::number(browser.port())});
    QVERIFY2(spinUntil([&] { return heard("/filling"); }, 30000),
             "the fill's write did not reach the page");
    QCOMPARE(::kill(pid_t(p.processId()), signalNumber), 0);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString());

    if (browser.browser() == TestBrowser::Firefox) {
        bidi::Connection next;
        next.open(browser.webSocket(), 10000);
        QVERIFY(spinUntil([&] { return next.isOpen(); }));
        const bidi::Reply session = bidiCall(next, QStringLiteral("session.new"),
                                             {{QStringLiteral("capabilities"), QJsonObject{}}});
        QVERIFY2(session.ok, qPrintable(session.error));
        QVERIFY(bidiCall(next, QStringLiteral("session.end")).ok);
    } else {
        cdp::Connection next;
        QVERIFY(openConnection(next, browser.webSocket()));
        QVERIFY(call(next, QStringLiteral("Target.getTargets")).ok);
    }
}

QTEST_GUILESS_MAIN(TestFillCli)
// A form no rule knows: the user fills it by hand, `learn` keeps what it
// holds, and the next fill writes it; the fills are in the record.
void TestFillCli::taughtFormAndSubmissions() {
    const QString page = m_user->openPage(fixtureUrl(QStringLiteral("teach.html")));
    QVERIFY(!page.isEmpty());
    // Earlier tests may leave tabs behind: the page's number is its line.
    Run r = formhawk({QStringLiteral("browser-windows"), QStringLiteral("--browser"), m_port});
    QString number;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            r = formhawk({QStringLiteral("browser-windows"), QStringLiteral("--browser"), m_port});
            for (const QString& line : r.out.split(QLatin1Char('\n')))
                if (line.contains(QStringLiteral("Teach me")))
                    number = line.section(QLatin1Char('.'), 0, 0);
            return !number.isEmpty();
        }(),
        10000);
    const QStringList window{QStringLiteral("--window"), number, QStringLiteral("--browser"),
                             m_port};
    r = formhawk(QStringList{QStringLiteral("fill"), QStringLiteral("1")} + window);
    QCOMPARE(r.out, QStringLiteral("Windows processed: 1\nTotal fields filled: 0\n"));

    const auto setValues = [&](const char* a, const char* b) {
        return m_user->inPage(
            page,
            QStringLiteral("function (text) { const v = JSON.parse(text), f = document.forms[0];"
                           " f.zz_a.value = v[0]; f.zz_b.value = v[1]; return '1'; }"),
            QStringLiteral("[\"%1\",\"%2\"]").arg(QLatin1String(a), QLatin1String(b)));
    };
    QCOMPARE(setValues("Hawk Editor", "ADA@example.com "), QStringLiteral("1"));
    r = formhawk(
        QStringList{QStringLiteral("learn"), QStringLiteral("1"), QStringLiteral("--yes")} +
        window);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("zz_a holds the ProductName")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("zz_b holds the Email (ignoring case and blanks)")),
             qPrintable(r.out));

    QCOMPARE(setValues("", ""), QStringLiteral("1"));
    r = formhawk(QStringList{QStringLiteral("fill"), QStringLiteral("1")} + window);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Windows processed: 1\nTotal fields filled: 2\n"));
    r = formhawk(QStringList{QStringLiteral("form-fields")} + window);
    m_user->closePage(page);
    QCOMPARE(r.out, QStringLiteral("zz_a (input text): Hawk Editor\n"
                                   "zz_b (input text): ada@example.com\n"
                                   "zz_c (input text): \n"));

    r = formhawk({QStringLiteral("submissions"), QStringLiteral("1"), QStringLiteral("--json")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("\"filled\": 2")), qPrintable(r.out));
    r = formhawk({QStringLiteral("learn"), QStringLiteral("--forget"), QStringLiteral("(file)")});
    QVERIFY2(r.out.startsWith(QStringLiteral("Forgot 2 taught field(s)")),
             qPrintable(r.out + r.err));
}

#include "tst_fillcli.moc"

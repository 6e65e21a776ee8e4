// The browser backend against a real headless Chromium: tracking of pages,
// filling of fixture forms, and values that must arrive verbatim.
#include "cdptesthelpers.h"
#include "chromiumprocess.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/scandocument.h"
#include "platform/cdp/cdpbrowser.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace formfill;

namespace {

EditorTexts productTexts() {
    EditorTexts t;
    t[Field::ProductName] = QStringLiteral("Hawk Editor");
    t[Field::Version] = QStringLiteral("2.1");
    t[Field::FileSize] = QStringLiteral("1048576");
    t[Field::CompanyURL] = QStringLiteral("https://tarnwick.example/");
    t[Field::ProductURL] = QStringLiteral("https://tarnwick.example/hawk");
    t[Field::DownloadURL1] = QStringLiteral("https://tarnwick.example/hawk.zip");
    t[Field::DownloadURL2] = QStringLiteral("https://mirror.example/hawk.zip");
    t[Field::ShortDesc] = QStringLiteral("A small editor");
    t[Field::LongDesc] = QStringLiteral("Line one\nLine two");
    t[Field::ScreenshotURL] = QStringLiteral("https://tarnwick.example/shot.png");
    t[Field::OrderURL] = QStringLiteral("https://tarnwick.example/buy");
    t[Field::Requirements] = QStringLiteral("64 MB RAM");
    t[Field::Author] = QStringLiteral("Ada Lane");
    t[Field::CompanyName] = QStringLiteral("Tarnwick Software");
    t[Field::Email] = QStringLiteral("ada@example.com");
    t[Field::FileDate] = QStringLiteral("15/03/2023");
    t[Field::Keywords] = QStringLiteral("editor,text");
    t[Field::Limitations] = QStringLiteral("30 days");
    t[Field::IconURL] = QStringLiteral("https://tarnwick.example/icon.png");
    t[Field::Platforms] = QStringLiteral("Linux,Win11");
    t[Field::Phone] = QStringLiteral("+44 20 7946 0000");
    t[Field::ProgramType] = QStringLiteral("Shareware");
    t[Field::SubmitType] = QStringLiteral("Major Update");
    t[Field::PadURL] = QStringLiteral("https://tarnwick.example/hawk.xml");
    return t;
}

// "name=value" for every form field of the page, read back from the page.
QStringList formValues(cdp::Connection& c, const QString& targetId) {
    QStringList out;
    const QString json = inPage(c, targetId, pagescripts::formValuesFunction());
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
        out << v.toArray().at(1).toString() + QLatin1Char('=') + v.toArray().at(3).toString();
    return out;
}

} // namespace

class TestCdp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tracking();
    void fill_data();
    void fill();
    void controlledInput();
    void refusedValues();
    void valuesArriveVerbatim();
    void pageChangedSinceSnapshot();
    void crashedPage();

private:
    FillState fillPage(const QString& targetId, const EditorTexts& texts, bool skipAfterPad);

    std::unique_ptr<ChromiumProcess> m_chromium;
    cdp::Connection m_user;
    cdp::Browser m_browser;
};

void TestCdp::initTestCase() {
    m_chromium = std::make_unique<ChromiumProcess>();
    QVERIFY2(m_chromium->ok(), qPrintable(m_chromium->error()));
    QVERIFY(openConnection(m_user, m_chromium->webSocket()));
    QSignalSpy ready(&m_browser, &cdp::Browser::ready);
    m_browser.start(m_chromium->webSocket().toString(), QString());
    QVERIFY(ready.wait(10000));
}

// Pages open before connecting are listed in order, a new one is appended,
// a closed one removed with the later ones moving down, a title set by
// script shows once the list is refreshed, and a lost browser empties the
// list until it comes back.
void TestCdp::tracking() {
    QTemporaryDir data;
    const QString profile = cdp::ownProfileDir(data.path());
    // Headless Chromium opens one page from its command line; the second
    // comes from the user's side before the tracked connection is made.
    auto chromium = std::make_unique<ChromiumProcess>(
        profile, QStringList{fixtureUrl(QStringLiteral("listing.html")).toString()});
    QVERIFY2(chromium->ok(), qPrintable(chromium->error()));
    cdp::Connection user;
    QVERIFY(openConnection(user, chromium->webSocket()));
    QVERIFY(!openPage(user, fixtureUrl(QStringLiteral("padfirst.html"))).isEmpty());
    QVERIFY(waitForTitle(user, QStringLiteral("Listing only")));

    cdp::Browser browser;
    browser.setReconnectInterval(200);
    BrowserWindowList list;
    list.track(&browser);
    QSignalSpy ready(&browser, &cdp::Browser::ready);
    browser.start(QString(), data.path()); // found through the profile's port file
    QVERIFY(ready.wait(10000));
    auto lines = [&] {
        bool done = false;
        list.refresh([&] { done = true; });
        spinUntil([&] { return done; });
        return list.selectionLines();
    };
    const QString listing = fixtureUrl(QStringLiteral("listing.html")).toString().toLower();
    const QString padFirst = fixtureUrl(QStringLiteral("padfirst.html")).toString().toLower();
    QCOMPARE(lines(), (QStringList{QStringLiteral("1.  Listing only [%1]").arg(listing),
                                   QStringLiteral("2.  PAD first [%1]").arg(padFirst)}));
    QCOMPARE(list.at(0).cookie != 0 && list.at(1).cookie != 0, true);
    QCOMPARE(list.at(0).savedPositions.first, -1);

    const QString added = openPage(user, fixtureUrl(QStringLiteral("react.html")));
    QTRY_COMPARE(list.count(), 3);
    QCOMPARE(list.at(2).handle.page.targetId, added);

    closePage(user, list.at(0).handle.page.targetId);
    QTRY_COMPARE(list.count(), 2);
    QVERIFY(list.at(0).handle.page.title.startsWith(QLatin1String("PAD first")));
    QCOMPARE(list.at(1).handle.page.targetId, added);

    // No event announces a title set by script; the refresh picks it up.
    inPage(user, added, QStringLiteral("function () { document.title = 'Second title'; }"));
    QTRY_VERIFY(lines().value(1).startsWith(QLatin1String("2.  Second title [")));

    QSignalSpy lost(&browser, &cdp::Browser::connectionLost);
    chromium->kill();
    QVERIFY(lost.wait(10000));
    QCOMPARE(list.count(), 0);

    ChromiumProcess again(profile, {fixtureUrl(QStringLiteral("listing.html")).toString()});
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QVERIFY(ready.wait(15000));
    QTRY_COMPARE(list.count(), 1);
}

FillState TestCdp::fillPage(const QString& targetId, const EditorTexts& texts, bool skipAfterPad) {
    FillSettings settings;
    settings.skipAfterPadFile = skipAfterPad;
    FillRun run({{0, m_browser.document(targetId)}}, texts, settings);
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    if (!finished.wait(20000))
        qWarning("fill did not finish");
    if (run.failed())
        qWarning("%s", qPrintable(run.error()));
    return run.state();
}

void TestCdp::fill_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("secondUrl");
    QTest::addColumn<bool>("skipAfterPad");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("padFirst");
    QTest::addColumn<QStringList>("expected");

    const QStringList submitWithoutDownloads{
        QStringLiteral("ProgName=Hawk Editor"),
        QStringLiteral("version=2.1"),
        QStringLiteral("file_size=1048576"),
        QStringLiteral("company_url=https://tarnwick.example/"),
        QStringLiteral("homepage=https://tarnwick.example/hawk"),
        QStringLiteral("download=https://tarnwick.example/hawk.zip"),
        QStringLiteral("short_description=A small editor"),
        QStringLiteral("screenshot=https://tarnwick.example/shot.png"),
        QStringLiteral("price=was here"),
        QStringLiteral("secret=https://tarnwick.example/buy"),
        QStringLiteral("requirements=64 MB RAM"),
        QStringLiteral("AuthorName=Ada Lane"),
        QStringLiteral("COMPANY NAME=Tarnwick Software"),
        QStringLiteral("contactname=Tarnwick Software"),
        QStringLiteral("e-mail=ada@example.com"),
        QStringLiteral("lastupdate=15/03/2023"),
        QStringLiteral("keywords=editor,text"),
        QStringLiteral("limitations=30 days"),
        QStringLiteral("icon=https://tarnwick.example/icon.png"),
        QStringLiteral("platform=Linux,Win11"),
        QStringLiteral("telephone=+44 20 7946 0000"),
        QStringLiteral("license=Shareware"),
        QStringLiteral("PAD_URL=hidden stays"),
        QStringLiteral("program_title_date=2020-01-01"),
        QStringLiteral("website_check=on"),
        QStringLiteral("description=input description stays"),
        QStringLiteral("DESCRIPTION=Line one\nLine two"),
    };
    const QStringList selects{QStringLiteral("LISTING=Major Update"),
                              QStringLiteral("license_type=Shareware"),
                              QStringLiteral("os=Windows")};
    // The browser keeps a text area's line breaks as "\n".
    QTest::newRow("every kind, two download URLs")
        << QStringLiteral("submit.html") << true << false << 23 << false
        << submitWithoutDownloads +
               QStringList{QStringLiteral("DOWNLOAD_URLS=https://tarnwick.example/hawk.zip\nhttps:/"
                                          "/mirror.example/hawk.zip")} +
               selects;
    QTest::newRow("every kind, one download URL")
        << QStringLiteral("submit.html") << false << false << 23 << false
        << submitWithoutDownloads +
               QStringList{QStringLiteral("DOWNLOAD_URLS=https://tarnwick.example/hawk.zip")} +
               selects;
    const QString pad = QStringLiteral("https://tarnwick.example/hawk.xml");
    QTest::newRow("PAD first, skip on")
        << QStringLiteral("padfirst.html") << true << true << 1 << true
        << QStringList{QStringLiteral("pad_url=") + pad, QStringLiteral("program_name="),
                       QStringLiteral("listing="), QStringLiteral("email=")};
    QTest::newRow("PAD first, skip off")
        << QStringLiteral("padfirst.html") << true << false << 3 << false
        << QStringList{QStringLiteral("pad_url=") + pad, QStringLiteral("program_name=Hawk Editor"),
                       QStringLiteral("listing="), // no option "Major Update"
                       QStringLiteral("email=ada@example.com")};
    QTest::newRow("PAD second, skip on")
        << QStringLiteral("padsecond.html") << true << true << 3 << false
        << QStringList{QStringLiteral("program_name=Hawk Editor"), QStringLiteral("pad_url=") + pad,
                       QStringLiteral("email=ada@example.com")};
    QTest::newRow("LISTING changed, not counted")
        << QStringLiteral("listing.html") << true << false << 0 << false
        << QStringList{QStringLiteral("LISTING=Major Update")};
}

void TestCdp::fill() {
    QFETCH(QString, page);
    QFETCH(bool, secondUrl);
    QFETCH(bool, skipAfterPad);
    QFETCH(int, filled);
    QFETCH(bool, padFirst);
    QFETCH(QStringList, expected);
    const QString id = openPage(m_user, fixtureUrl(page));
    QVERIFY(!id.isEmpty());
    EditorTexts texts = productTexts();
    if (!secondUrl)
        texts[Field::DownloadURL2].clear();
    const FillState state = fillPage(id, texts, skipAfterPad);
    QCOMPARE(formValues(m_user, id), expected);
    QCOMPARE(state.totalFilled, filled);
    QCOMPARE(state.padFirstInDocument, padFirst);
    // The frame's field is never entered.
    if (page == QLatin1String("submit.html"))
        QCOMPARE(
            inPage(m_user, id,
                   QStringLiteral("function () { return JSON.stringify(document.querySelector("
                                  "'iframe').contentDocument.querySelector('input').value); }")),
            QStringLiteral("\"\""));
    closePage(m_user, id);
}

void TestCdp::controlledInput() {
    const QString id = openPage(m_user, fixtureUrl(QStringLiteral("react.html")));
    const FillState state = fillPage(id, productTexts(), false);
    QCOMPARE(state.totalFilled, 1);
    // The component's state, which the page mirrors into #state.
    QCOMPARE(inPage(m_user, id,
                    QStringLiteral("function () { return JSON.stringify("
                                   "document.getElementById('state').textContent); }")),
             QStringLiteral("\"Hawk Editor\""));
    closePage(m_user, id);
}

// A number field given text stays empty and is counted as refused, not
// filled; a list without the value keeps the choice it had.
void TestCdp::refusedValues() {
    const QString id = openPage(m_user, fixtureUrl(QStringLiteral("refused.html")));
    const FillState state = fillPage(id, productTexts(), false);
    QCOMPARE(formValues(m_user, id),
             (QStringList{QStringLiteral("program_name=Hawk Editor"), QStringLiteral("email="),
                          QStringLiteral("listing=Beta")}));
    QCOMPARE(state.totalFilled, 1);
    QCOMPARE(state.totalRefused, 1);
    closePage(m_user, id);
}

void TestCdp::valuesArriveVerbatim() {
    const QString id = openPage(m_user, fixtureUrl(QStringLiteral("safety.html")));
    EditorTexts texts;
    texts[Field::ProductName] =
        QStringLiteral("a\"b'c\\d</script><script>document.title='pwned'</script>${document.title="
                       "'pwned'}");
    texts[Field::LongDesc] = QStringLiteral("<img src=x onerror=\"document.title='pwned'\">\u2028"
                                            "`;document.title='pwned';`\n😀");
    texts[Field::Email] = QStringLiteral("');document.title='pwned';('");
    const FillState state = fillPage(id, texts, false);
    QCOMPARE(state.totalFilled, 3);
    QCOMPARE(formValues(m_user, id),
             (QStringList{QStringLiteral("program_name=") + texts[Field::ProductName],
                          QStringLiteral("long_description=") + texts[Field::LongDesc],
                          QStringLiteral("email=") + texts[Field::Email]}));
    spinUntil([] { return false; }, 200); // time for an image error to fire, were there one
    QCOMPARE(inPage(m_user, id,
                    QStringLiteral("function () { return JSON.stringify([document.title, "
                                   "document.images.length, document.scripts.length]); }")),
             QStringLiteral("[\"Safety\",0,1]"));
    closePage(m_user, id);
}

// A write whose element changed since the snapshot is skipped, not put into
// whatever now stands at that position.
void TestCdp::pageChangedSinceSnapshot() {
    const QString id = openPage(m_user, fixtureUrl(QStringLiteral("padsecond.html")));
    auto doc = m_browser.document(id);
    Snapshot snapshot;
    bool done = false;
    doc->snapshot([&](Snapshot s) {
        snapshot = s;
        done = true;
    });
    QVERIFY(spinUntil([&] { return done; }));
    QCOMPARE(snapshot.elements.size(), 3);
    inPage(m_user, id,
           QStringLiteral("function () { const f = document.forms[0];"
                          " f.insertBefore(document.createElement('input'), f.firstChild); }"));
    const QList<PlannedWrite> plan = planWrites(snapshot, productTexts());
    QList<WriteItem> items;
    for (const PlannedWrite& w : plan)
        items << w.item;
    WriteResult result;
    done = false;
    doc->write(items, [&](WriteResult r) {
        result = r;
        done = true;
    });
    QVERIFY(spinUntil([&] { return done; }));
    doc->close();
    QVERIFY(result.ok);
    QCOMPARE(result.outcomes,
             (QList<WriteOutcome>{WriteOutcome::Moved, WriteOutcome::Moved, WriteOutcome::Moved}));
    QCOMPARE(formValues(m_user, id),
             (QStringList{QStringLiteral("="), QStringLiteral("program_name="),
                          QStringLiteral("pad_url="), QStringLiteral("email=")}));
    closePage(m_user, id);
}

// A page whose renderer crashed before the fill is reported at once, in
// words that say what to do; once reloaded it fills again.
void TestCdp::crashedPage() {
    const QString id = openPage(m_user, fixtureUrl(QStringLiteral("padsecond.html")));
    auto attach = [&] {
        return call(m_user, QStringLiteral("Target.attachToTarget"),
                    {{QStringLiteral("targetId"), id}, {QStringLiteral("flatten"), true}})
            .result.value(QStringLiteral("sessionId"))
            .toString();
    };
    const QString crashing = attach();
    bool crashed = false;
    const QMetaObject::Connection watch =
        connect(&m_user, &cdp::Connection::eventReceived,
                [&](const QString& method, const QJsonObject&, const QString& session) {
                    if (method == QLatin1String("Inspector.targetCrashed") && session == crashing)
                        crashed = true;
                });
    m_user.send(QStringLiteral("Page.crash"), {}, crashing, [](const cdp::Reply&) {});
    const bool crashSeen = spinUntil([&] { return crashed; });
    disconnect(watch);
    QVERIFY(crashSeen);

    FillRun run({{0, m_browser.document(id)}}, productTexts(), FillSettings{});
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    QVERIFY(finished.wait(20000));
    QVERIFY(run.failed());
    QCOMPARE(run.error(),
             QStringLiteral("The page crashed in the browser; reload it and fill it again."));

    const QString reloading = attach();
    QVERIFY(call(m_user, QStringLiteral("Page.reload"), {}, reloading).ok);
    QVERIFY(spinUntil([&] {
        return inPage(
                   m_user, id,
                   QStringLiteral("function () { return JSON.stringify(document.readyState); }")) ==
               QLatin1String("\"complete\"");
    }));
    for (const QString& session : {crashing, reloading})
        call(m_user, QStringLiteral("Target.detachFromTarget"),
             {{QStringLiteral("sessionId"), session}});
    const FillState state = fillPage(id, productTexts(), false);
    QCOMPARE(state.totalFilled, 3);
    QCOMPARE(formValues(m_user, id).value(1),
             QStringLiteral("pad_url=https://tarnwick.example/hawk.xml"));
    closePage(m_user, id);
}

QTEST_GUILESS_MAIN(TestCdp)
#include "tst_cdp.moc"

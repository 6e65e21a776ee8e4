// The fill against a real headless browser, the same tests for each: the
// browser is FORMHAWK_TEST_BROWSER, one CTest entry per browser. Tracking of
// pages, filling of fixture forms, values that must arrive verbatim, and a
// page or browser lost in the middle of a fill.
#include "browserprocess.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/fielddecision.h"
#include "core/formfill/scandocument.h"
#include "fillhelpers.h"
#include "pagedriver.h"
#include "platform/bidi/firefoxprofile.h"
#include "platform/browsers/anybrowser.h"
#include "platform/cdp/endpoint.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <utility>

using namespace formfill;

namespace {

// "name=value" for every form field of the page, read back from the page.
QStringList formValues(PageDriver& user, const QString& targetId) {
    QStringList out;
    const QString json = user.inPage(targetId, pagescripts::formValuesFunction());
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
        out << v.toArray().at(1).toString() + QLatin1Char('=') + v.toArray().at(3).toString();
    return out;
}

// A document that says when its write has gone out, so that a test can take
// the page away while the browser works on it.
class WatchedDocument final : public FillDocument {
public:
    explicit WatchedDocument(std::shared_ptr<FillDocument> inner)
        : m_inner(std::move(inner)) {}
    void snapshot(std::function<void(Snapshot)> done) override { m_inner->snapshot(done); }
    void write(const QList<WriteItem>& items, std::function<void(WriteResult)> done) override {
        m_inner->write(items, done);
        writing = true;
    }
    void close() override { m_inner->close(); }
    bool writing = false;

private:
    std::shared_ptr<FillDocument> m_inner;
};

// A document whose page the test changes once the snapshot is taken and
// before the write goes out.
class ChangedAfterSnapshot final : public FillDocument {
public:
    ChangedAfterSnapshot(std::shared_ptr<FillDocument> inner, std::function<void()> change)
        : m_inner(std::move(inner))
        , m_change(std::move(change)) {}
    void snapshot(std::function<void(Snapshot)> done) override {
        m_inner->setEvidenceWanted(evidenceWanted());
        // On a later turn: the snapshot's answer comes from inside the
        // browser connection's message handler, which would not read the
        // answers the change waits for.
        m_inner->snapshot([this, done](Snapshot s) {
            QTimer::singleShot(0, [this, done, s] {
                // Once, between the first snapshot and its write: the
                // later readings that look for fields which appeared
                // after the write see the page as it then is.
                if (const std::function<void()> change = std::exchange(m_change, nullptr))
                    change();
                done(s);
            });
        });
    }
    void write(const QList<WriteItem>& items, std::function<void(WriteResult)> done) override {
        m_inner->write(items, done);
    }
    void close() override { m_inner->close(); }

private:
    std::shared_ptr<FillDocument> m_inner;
    std::function<void()> m_change;
};

std::unique_ptr<PageDriver> ownDriver(const BrowserProcess& process) {
    if (process.browser() == TestBrowser::Firefox)
        return std::make_unique<BiDiPageDriver>(process.webSocket());
    return std::make_unique<CdpPageDriver>(process.webSocket());
}

} // namespace

class TestBrowserFill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tracking();
    void ownBrowserFoundLater();
    void fill_data();
    void fill();
    void controlledInput();
    void refusedValues();
    void valuesArriveVerbatim();
    void pageChangedSinceSnapshot_data();
    void pageChangedSinceSnapshot();
    void readingNoLongerKept();
    void movedFieldsFoundAgain();
    void longNames_data();
    void longNames();
    void pageLeft_data();
    void pageLeft();
    void pageLostDuringWrite_data();
    void pageLostDuringWrite();

private:
    std::unique_ptr<BrowserProcess> m_process;
    browsers::AnyBrowser m_browser;
    std::unique_ptr<PageDriver> m_user;
};

void TestBrowserFill::initTestCase() {
    m_process = std::make_unique<BrowserProcess>(testBrowser());
    QVERIFY2(m_process->ok(), qPrintable(m_process->error()));
    QSignalSpy ready(&m_browser, &browsers::AnyBrowser::ready);
    m_browser.start(m_process->webSocket().toString(), QString());
    QVERIFY(ready.wait(BrowserReadyMs));
    m_user = userOf(m_browser, *m_process);
}

// Pages open before connecting are listed in the browser's order, a new one
// is appended, a closed one removed with the later ones moving down, a title
// set by script shows once the list is refreshed, and a lost browser empties
// the list. The browser is named by its port alone: what answers there tells
// the protocol.
void TestBrowserFill::tracking() {
    BrowserProcess process(testBrowser(), QString(),
                           {fixtureUrl(QStringLiteral("listing.html")).toString()});
    QVERIFY2(process.ok(), qPrintable(process.error()));
    {
        const std::unique_ptr<PageDriver> before = ownDriver(process);
        QVERIFY(!before->openPage(fixtureUrl(QStringLiteral("padfirst.html"))).isEmpty());
        QVERIFY(before->waitForTitle(QStringLiteral("Listing only")));
    }

    browsers::AnyBrowser browser;
    BrowserWindowList list;
    list.track(&browser);
    QSignalSpy ready(&browser, &browsers::AnyBrowser::ready);
    browser.start(QString::number(process.port()), QString());
    QVERIFY(ready.wait(BrowserReadyMs));
    QCOMPARE(browser.protocol(), process.browser() == TestBrowser::Firefox
                                     ? browsers::Protocol::BiDi
                                     : browsers::Protocol::DevTools);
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

    const std::unique_ptr<PageDriver> user = userOf(browser, process);
    const QString added = user->openPage(fixtureUrl(QStringLiteral("react.html")));
    QTRY_COMPARE(list.count(), 3);
    QCOMPARE(list.at(2).handle.page.targetId, added);

    user->closePage(list.at(0).handle.page.targetId);
    QTRY_COMPARE(list.count(), 2);
    QVERIFY(list.at(0).handle.page.title.startsWith(QLatin1String("PAD first")));
    QCOMPARE(list.at(1).handle.page.targetId, added);

    // No event announces a title set by script; the refresh picks it up.
    user->inPage(added, QStringLiteral("function () { document.title = 'Second title'; }"));
    QTRY_VERIFY(lines().value(1).startsWith(QLatin1String("2.  Second title [")));

    QSignalSpy lost(&browser, &browsers::AnyBrowser::connectionLost);
    process.kill();
    QVERIFY(lost.wait(10000));
    QCOMPARE(list.count(), 0);
}

// A window started before its browser keeps looking, quietly, and connects
// once the browser of its own profile is up, and again after it restarts; a
// Firefox whose one session another program holds is asked again until that
// program lets go.
void TestBrowserFill::ownBrowserFoundLater() {
    const bool firefox = testBrowser() == TestBrowser::Firefox;
    QTemporaryDir data;
    browsers::AnyBrowser browser;
    browser.setKeepLooking(true);
    // Firefox: slow enough for the test to take the session before the
    // window's next look.
    browser.setReconnectInterval(firefox ? 2000 : 200);
    QSignalSpy ready(&browser, &browsers::AnyBrowser::ready);
    browser.start(QString(), data.path());
    QVERIFY(!ready.wait(1000));

    const QString profile =
        firefox ? bidi::ownFirefoxProfileDir(data.path()) : cdp::ownProfileDir(data.path());
    // Started with the fixture page so that the browser is busy loading
    // while the window may already look.
    BrowserProcess process(testBrowser(), profile,
                           {fixtureUrl(QStringLiteral("listing.html")).toString()});
    QVERIFY2(process.ok(), qPrintable(process.error()));
    std::unique_ptr<bidi::Connection> holder;
    if (firefox && ready.isEmpty()) {
        // Another program takes the session first.
        holder = std::make_unique<bidi::Connection>();
        holder->open(process.webSocket(), 10000);
        QVERIFY(spinUntil([&] { return holder->isOpen(); }));
        // A busy Firefox can be slow to make a session: a request given up
        // on would still make one, held by no one, so the wait is long.
        const bidi::Reply reply =
            bidiCall(*holder, QStringLiteral("session.new"),
                     {{QStringLiteral("capabilities"), QJsonObject{}}}, 60000);
        const bool taken = reply.ok;
        if (!taken) {
            QVERIFY2(reply.error.contains(QLatin1String("Maximum number of active sessions")),
                     qPrintable(reply.code + QLatin1Char(' ') + reply.error));
            qWarning("the window took the session first; the retry went untested");
        }
        if (taken) {
            QVERIFY(!ready.wait(1500));
            QVERIFY(bidiCall(*holder, QStringLiteral("session.end")).ok);
        }
    }
    QVERIFY(ready.count() > 0 || ready.wait(20000));
    QCOMPARE(browser.protocol(), firefox ? browsers::Protocol::BiDi : browsers::Protocol::DevTools);

    // The browser quits and starts again, on another port: found again.
    QSignalSpy lost(&browser, &browsers::AnyBrowser::connectionLost);
    process.kill();
    QVERIFY(lost.wait(10000));
    ready.clear();
    BrowserProcess again(testBrowser(), profile);
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QVERIFY(ready.wait(20000));
    QVERIFY(browser.isConnected());
}

void TestBrowserFill::fill_data() {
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
        << QStringLiteral("submit.html") << true << false << 24 << false
        << submitWithoutDownloads +
               QStringList{QStringLiteral("DOWNLOAD_URLS=https://tarnwick.example/hawk.zip\nhttps:/"
                                          "/mirror.example/hawk.zip")} +
               selects;
    QTest::newRow("every kind, one download URL")
        << QStringLiteral("submit.html") << false << false << 24 << false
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

void TestBrowserFill::fill() {
    QFETCH(QString, page);
    QFETCH(bool, secondUrl);
    QFETCH(bool, skipAfterPad);
    QFETCH(int, filled);
    QFETCH(bool, padFirst);
    QFETCH(QStringList, expected);
    const QString id = m_user->openPage(fixtureUrl(page));
    QVERIFY(!id.isEmpty());
    EditorTexts texts = productTexts();
    if (!secondUrl)
        texts[Field::DownloadURL2].clear();
    const FillState state = fillPageOf(m_browser, id, texts, skipAfterPad);
    QCOMPARE(formValues(*m_user, id), expected);
    QCOMPARE(state.totalFilled, filled);
    QCOMPARE(state.padFirstInDocument, padFirst);
    // The field of the page's frame is filled with the page's own.
    if (page == QLatin1String("submit.html"))
        QCOMPARE(
            m_user->inPage(
                id, QStringLiteral("function () { return JSON.stringify(document.querySelector("
                                   "'iframe').contentDocument.querySelector('input').value); }")),
            QStringLiteral("\"Hawk Editor\""));
    m_user->closePage(id);
}

void TestBrowserFill::controlledInput() {
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("react.html")));
    const FillState state = fillPageOf(m_browser, id, productTexts(), false);
    QCOMPARE(state.totalFilled, 1);
    // The component's state, which the page mirrors into #state.
    QCOMPARE(m_user->inPage(id, QStringLiteral("function () { return JSON.stringify("
                                               "document.getElementById('state').textContent); }")),
             QStringLiteral("\"Hawk Editor\""));
    m_user->closePage(id);
}

// A field the page empties is counted as refused, not filled; a number
// field is not given text and keeps what it held; a list without the value
// keeps the choice it had.
void TestBrowserFill::refusedValues() {
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("refused.html")));
    const FillState state = fillPageOf(m_browser, id, productTexts(), false);
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("program_name=Hawk Editor"), QStringLiteral("email=7"),
                          QStringLiteral("title="), QStringLiteral("listing=Beta")}));
    QCOMPARE(state.totalFilled, 1);
    QCOMPARE(state.totalRefused, 1);
    QCOMPARE(state.totalLeftAlone, 1);
    m_user->closePage(id);
}

void TestBrowserFill::valuesArriveVerbatim() {
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("safety.html")));
    EditorTexts texts;
    texts[Field::ProductName] =
        QStringLiteral("a\"b'c\\d</script><script>document.title='pwned'</script>${document.title="
                       "'pwned'}");
    texts[Field::LongDesc] = QStringLiteral("<img src=x onerror=\"document.title='pwned'\">\u2028"
                                            "`;document.title='pwned';`\n😀");
    texts[Field::Email] = QStringLiteral("');document.title='pwned';('");
    const FillState state = fillPageOf(m_browser, id, texts, false);
    QCOMPARE(state.totalFilled, 3);
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("program_name=") + texts[Field::ProductName],
                          QStringLiteral("long_description=") + texts[Field::LongDesc],
                          QStringLiteral("email=") + texts[Field::Email]}));
    spinUntil([] { return false; }, 200); // time for an image error to fire, were there one
    QCOMPARE(
        m_user->inPage(id, QStringLiteral("function () { return JSON.stringify([document.title, "
                                          "document.images.length, document.scripts.length]); }")),
        QStringLiteral("[\"Safety\",0,1]"));
    m_user->closePage(id);
}

// A write goes to the element the snapshot read, wherever it now stands;
// an element that was replaced since, and is not found again by its tag,
// NAME and place in its form, is skipped, not put into whatever now stands
// at its position.
void TestBrowserFill::pageChangedSinceSnapshot_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<WriteOutcome>>("outcomes");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("a field put in before")
        << QStringLiteral("const f = document.forms[0];"
                          " f.insertBefore(document.createElement('input'), f.firstChild);")
        << QList<WriteOutcome>{WriteOutcome::Written, WriteOutcome::Written, WriteOutcome::Written}
        << QStringList{QStringLiteral("="), QStringLiteral("program_name=Hawk Editor"),
                       QStringLiteral("pad_url=https://tarnwick.example/hawk.xml"),
                       QStringLiteral("email=ada@example.com")};
    QTest::newRow("the form made anew with a field before")
        << QStringLiteral("const f = document.forms[0]; f.innerHTML = '<input>' + f.innerHTML;")
        << QList<WriteOutcome>{WriteOutcome::Moved, WriteOutcome::Moved, WriteOutcome::Moved}
        << QStringList{QStringLiteral("="), QStringLiteral("program_name="),
                       QStringLiteral("pad_url="), QStringLiteral("email=")};
}

void TestBrowserFill::pageChangedSinceSnapshot() {
    QFETCH(QString, change);
    QFETCH(QList<WriteOutcome>, outcomes);
    QFETCH(QStringList, values);
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("padsecond.html")));
    auto doc = m_browser.document(id);
    Snapshot snapshot;
    bool done = false;
    doc->snapshot([&](Snapshot s) {
        snapshot = s;
        done = true;
    });
    QVERIFY(spinUntil([&] { return done; }));
    QCOMPARE(snapshot.elements.size(), 3);
    m_user->inPage(id, QStringLiteral("function () { %1 }").arg(change));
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
    QCOMPARE(result.outcomes, outcomes);
    QCOMPARE(formValues(*m_user, id), values);
    m_user->closePage(id);
}

// A write whose reading the page no longer keeps (newer readings of the
// same page came in between, as another program's would) writes nothing
// rather than guess which elements were meant.
void TestBrowserFill::readingNoLongerKept() {
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("padsecond.html")));
    auto read = [&](const std::shared_ptr<FillDocument>& doc) {
        Snapshot snapshot;
        bool done = false;
        doc->snapshot([&](Snapshot s) {
            snapshot = s;
            done = true;
        });
        spinUntil([&] { return done; });
        return snapshot;
    };
    auto doc = m_browser.document(id);
    const Snapshot snapshot = read(doc);
    QCOMPARE(snapshot.elements.size(), 3);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(read(m_browser.document(id)).elements.size(), 3);
    QList<WriteItem> items;
    for (const PlannedWrite& w : planWrites(snapshot, productTexts()))
        items << w.item;
    WriteResult result;
    bool done = false;
    doc->write(items, [&](WriteResult r) {
        result = r;
        done = true;
    });
    QVERIFY(spinUntil([&] { return done; }));
    QVERIFY(result.ok);
    QCOMPARE(result.outcomes,
             (QList<WriteOutcome>{WriteOutcome::Moved, WriteOutcome::Moved, WriteOutcome::Moved}));
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("program_name="), QStringLiteral("pad_url="),
                          QStringLiteral("email=")}));
    m_user->closePage(id);
}

// A page that changes its forms while it is written (between two batches
// of writes): a field it only moved is written where it now is; one it made
// anew is found again by its tag, NAME and place in its form; the fields
// made anew at another place in their form are counted as moved.
void TestBrowserFill::movedFieldsFoundAgain() {
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("shifting.html")));
    QVERIFY(!id.isEmpty());
    // Without the watch for fields that appear after the write, which
    // would write the fields made anew once more.
    FillSettings settings;
    settings.skipAfterPadFile = true;
    settings.recognition = Recognition::Names;
    settings.growthWatchMs = 0;
    FillRun run({{0, m_browser.document(id)}}, productTexts(), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    QVERIFY(finished.wait(20000));
    const FillState state = run.state();
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("="), QStringLiteral("program_name=Hawk Editor"),
                          QStringLiteral("pad_url=https://tarnwick.example/hawk.xml"),
                          QStringLiteral("email=ada@example.com"), QStringLiteral("="),
                          QStringLiteral("DESCRIPTION="), QStringLiteral("version=")}));
    QCOMPARE(state.totalFilled, 3);
    QCOMPARE(state.totalMoved, 2);
    QCOMPARE(fieldsMovedMessage(state.totalMoved),
             QStringLiteral("2 fields moved before they could be written"));
    m_user->closePage(id);
}

// Fields whose names run far past what the snapshot sends of a name (and
// one cut just after an emoji): they are recognised as by their whole
// names, all the rules need standing at their start, and written where they
// are, or, with a field put in before their form after the snapshot, found
// again by their place in the form and the start of their name.
void TestBrowserFill::longNames_data() {
    QTest::addColumn<bool>("smart");
    QTest::addColumn<bool>("moved");
    QTest::newRow("names only, in place") << false << false;
    QTest::newRow("names only, moved") << false << true;
    QTest::newRow("smart, in place") << true << false;
    QTest::newRow("smart, moved") << true << true;
}

void TestBrowserFill::longNames() {
    QFETCH(bool, smart);
    QFETCH(bool, moved);
    const Recognition recognition = smart ? Recognition::Smart : Recognition::Names;
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("longnames.html")));
    QVERIFY(!id.isEmpty());
    const QJsonArray names =
        QJsonDocument::fromJson(
            m_user
                ->inPage(id, QStringLiteral("function () { return JSON.stringify(Array.from("
                                            "document.forms[0].elements, (e) => e.name)); }"))
                .toUtf8())
            .array();
    QCOMPARE(names.size(), 3);

    auto reader = m_browser.document(id);
    reader->setEvidenceWanted(smart);
    Snapshot snapshot;
    bool done = false;
    reader->snapshot([&](Snapshot s) {
        snapshot = s;
        done = true;
    });
    QVERIFY(spinUntil([&] { return done; }));
    reader->close();
    QCOMPARE(snapshot.elements.size(), 3);
    Snapshot whole = snapshot;
    for (int i = 0; i < 3; ++i) {
        const QString name = names.at(i).toString();
        QCOMPARE(name.size(), 10000);
        QVERIFY(snapshot.elements[i].name.size() < 5000);
        QVERIFY(name.startsWith(snapshot.elements[i].name));
        whole.elements[i].name = name;
    }
    const QList<FieldDecision> decisions = decideFields(snapshot, productTexts(), recognition);
    const QList<FieldDecision> wholeDecisions = decideFields(whole, productTexts(), recognition);
    const QList<FieldKind> kinds{FieldKind::ProductName, FieldKind::Version, FieldKind::Email};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(wholeDecisions[i].kind, kinds[i]);
        QCOMPARE(decisions[i].kind, kinds[i]);
        QVERIFY(decisions[i].write);
    }

    auto putFieldBefore = [&] {
        m_user->inPage(id, QStringLiteral("function () { const f = document.forms[0];"
                                          " f.before(document.createElement('input')); }"));
    };
    auto document = std::make_shared<ChangedAfterSnapshot>(
        m_browser.document(id), moved ? std::function<void()>(putFieldBefore) : nullptr);
    FillSettings settings;
    settings.recognition = recognition;
    FillRun run({{0, document}}, productTexts(), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    QVERIFY(finished.wait(20000));
    QVERIFY2(!run.failed(), qPrintable(run.error()));
    QCOMPARE(run.state().totalFilled, 3);
    QCOMPARE(run.state().totalMoved, 0);
    QStringList expected{QStringLiteral("Hawk Editor"), QStringLiteral("2.1"),
                         QStringLiteral("ada@example.com")};
    if (moved)
        expected.prepend(QString());
    QStringList values;
    for (const QJsonValue& v :
         QJsonDocument::fromJson(
             m_user
                 ->inPage(id, QStringLiteral("function () { return JSON.stringify(Array.from("
                                             "document.querySelectorAll('input'), (e) => "
                                             "e.value)); }"))
                 .toUtf8())
             .array())
        values << v.toString();
    QCOMPARE(values, expected);
    m_user->closePage(id);
}

// A page that goes elsewhere or reloads between its snapshot and the end of
// its write: the run says where it went and how many fields were written
// before, and counts none of them as filled.
void TestBrowserFill::pageLeft_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("change"); // run in the page after the snapshot
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("message");
    QTest::newRow("sent elsewhere by a write")
        << QStringLiteral("leaving.html") << QString() << QStringLiteral("other.html") << 2
        << QStringLiteral("The page left for other.html during the fill; 2 fields were written "
                          "before it left");
    QTest::newRow("reloaded after the snapshot")
        << QStringLiteral("padsecond.html") << QStringLiteral("location.reload()")
        << QStringLiteral("padsecond.html") << 0
        << QStringLiteral("The page left for padsecond.html during the fill; 0 fields were "
                          "written before it left");
    QTest::newRow("sent elsewhere after the snapshot")
        << QStringLiteral("padsecond.html") << QStringLiteral("location.href = 'other.html'")
        << QStringLiteral("other.html") << 0
        << QStringLiteral("The page left for other.html during the fill; 0 fields were written "
                          "before it left");
}

void TestBrowserFill::pageLeft() {
    QFETCH(QString, page);
    QFETCH(QString, change);
    QFETCH(QString, address);
    QFETCH(int, written);
    QFETCH(QString, message);
    const QString id = m_user->openPage(fixtureUrl(page));
    QVERIFY(!id.isEmpty());
    bool changed = change.isEmpty();
    auto changePage = [&] {
        // Marks the document, changes the page once the call has returned,
        // and waits until another document of `address` has loaded. Firefox
        // may show a blank document in between, complete and unmarked.
        m_user->inPage(id, QStringLiteral("function () { document.documentElement.dataset.old = 1;"
                                          " setTimeout(() => { %1; }, 0); return '1'; }")
                               .arg(change));
        const QString loaded = QStringLiteral(
            "function (address) { const root = document.documentElement; return JSON.stringify("
            "location.href === address && document.readyState === 'complete' && !!root && "
            "!root.dataset.old); }");
        const QString wanted = fixtureUrl(address).toString();
        changed =
            spinUntil([&] { return m_user->inPage(id, loaded, wanted) == QLatin1String("true"); });
    };
    auto document = std::make_shared<ChangedAfterSnapshot>(
        m_browser.document(id), change.isEmpty() ? std::function<void()>() : changePage);
    FillSettings settings;
    settings.recognition = Recognition::Names;
    FillRun run({{0, document}}, productTexts(), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    QVERIFY(finished.wait(20000));
    QVERIFY(changed);
    QVERIFY2(!run.failed(), qPrintable(run.error()));
    QCOMPARE(run.leftPages().size(), 1);
    const PageLeft left = run.leftPages().first();
    QCOMPARE(left.position, 0);
    QCOMPARE(left.address, fixtureUrl(address).toString());
    QCOMPARE(left.written, written);
    QCOMPARE(pageLeftMessage(left.address, left.written), message);
    QCOMPARE(run.state().totalFilled, 0);
    QCOMPARE(run.state().windowsProcessed, 1);
    m_user->closePage(id);
}

// A tab closed, its page's process crashed, or the whole browser gone while
// the page works on the write ends the run at once: the closed window is
// reported as closed, the crash and the lost browser as failures, none
// after the 60 s the write may take.
void TestBrowserFill::pageLostDuringWrite_data() {
    QTest::addColumn<int>("loss"); // 0 tab closed, 1 page crashed, 2 browser killed
    QTest::addColumn<QString>("error");
    QTest::newRow("tab closed") << 0 << QString();
    QTest::newRow("page crashed") << 1
                                  << QStringLiteral("The page crashed in the browser; reload it "
                                                    "and fill it again.");
    QTest::newRow("browser killed") << 2
                                    << QStringLiteral("The page could not be filled: the "
                                                      "connection to the browser was lost.");
}

void TestBrowserFill::pageLostDuringWrite() {
    QFETCH(int, loss);
    QFETCH(QString, error);
    // A browser of its own: the busy page keeps it working for 20 s.
    BrowserProcess process(testBrowser());
    QVERIFY2(process.ok(), qPrintable(process.error()));
    browsers::AnyBrowser browser;
    QSignalSpy ready(&browser, &browsers::AnyBrowser::ready);
    browser.start(process.webSocket().toString(), QString());
    QVERIFY(ready.wait(BrowserReadyMs));
    const std::unique_ptr<PageDriver> user = userOf(browser, process);
    const QString id = user->openPage(fixtureUrl(QStringLiteral("busy.html")));
    QVERIFY(!id.isEmpty());

    auto document = std::make_shared<WatchedDocument>(browser.document(id));
    FillRun run({{0, document}}, productTexts(), FillSettings{});
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    QVERIFY(spinUntil([&] { return document->writing; }));
    if (loss == 0)
        user->closePage(id);
    else if (loss == 1)
        QVERIFY(process.killPageProcesses() > 0);
    else
        process.kill();
    QVERIFY(finished.count() > 0 || finished.wait(15000));
    if (!error.isEmpty()) {
        QVERIFY(run.failed());
        QCOMPARE(run.error(), error);
        QCOMPARE(run.state().totalFilled, 0);
    } else {
        QVERIFY2(!run.failed(), qPrintable(run.error()));
        QCOMPARE(run.closedWindows(), QList<int>{0});
        QCOMPARE(run.state().totalFilled, 0);
    }
}

QTEST_GUILESS_MAIN(TestBrowserFill)
#include "tst_browserfill.moc"

// The DevTools Protocol backend against a real headless Chromium, for what
// only it does: finding the browser through its profile's port file (and,
// through the browser session that decides on retries, finding it again
// after it comes back), and pages whose renderer crashed. The fill itself is
// tested for every browser in tst_browserfill.
#include "browserprocess.h"
#include "cdptesthelpers.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/scandocument.h"
#include "fillhelpers.h"
#include "platform/browsers/anybrowser.h"
#include "platform/cdp/cdpbrowser.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace formfill;

namespace {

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
    void crashedPage();

private:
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

    browsers::AnyBrowser browser;
    browser.setReconnectInterval(200);
    BrowserWindowList list;
    list.track(&browser);
    QSignalSpy ready(&browser, &browsers::AnyBrowser::ready);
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

    QSignalSpy lost(&browser, &browsers::AnyBrowser::connectionLost);
    chromium->kill();
    QVERIFY(lost.wait(10000));
    QCOMPARE(list.count(), 0);

    ChromiumProcess again(profile, {fixtureUrl(QStringLiteral("listing.html")).toString()});
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QVERIFY(ready.wait(BrowserReadyMs));
    QTRY_COMPARE(list.count(), 1);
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
    const FillState state = fillPageOf(m_browser, id, productTexts(), false);
    QCOMPARE(state.totalFilled, 3);
    QCOMPARE(formValues(m_user, id).value(1),
             QStringLiteral("pad_url=https://tarnwick.example/hawk.xml"));
    closePage(m_user, id);
}

QTEST_GUILESS_MAIN(TestCdp)
#include "tst_cdp.moc"

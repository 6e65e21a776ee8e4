// The window and the command line fill alike: the same record, filled once
// from the main window and once by `formhawk fill` (run in this process with
// its services handed in), leaves the same value in every field of the same
// page in headless Chromium.
#include "browserprocess.h"
#include "cdptesthelpers.h"
#include "cli/browserlink.h"
#include "cli/cli.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/fillsession.h"
#include "fillhelpers.h"
#include "gui/workflowcontroller.h"
#include "mainwindowharness.h"
#include "platform/browsers/anybrowser.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Every form element of the page, "name=value" in document order.
QStringList pageValues(cdp::Connection& user, const QString& targetId) {
    const QString json =
        inPage(user, targetId,
               QStringLiteral("function () { return JSON.stringify(Array.from("
                              "document.querySelectorAll('input, textarea, select'), "
                              "e => e.name + '=' + e.value)); }"));
    QStringList values;
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
        values << v.toString();
    return values;
}

// Opens a fresh copy of `fixture` and closes every other page, so that the
// page is the one window to fill.
QString showOnly(cdp::Connection& user, const QString& fixture) {
    const QJsonArray before = call(user, QStringLiteral("Target.getTargets"))
                                  .result.value(QStringLiteral("targetInfos"))
                                  .toArray();
    const QString id = openPage(user, fixtureUrl(fixture));
    for (const QJsonValue& v : before) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("type")).toString() == QStringLiteral("page"))
            closePage(user, o.value(QStringLiteral("targetId")).toString());
    }
    return id;
}

} // namespace

class TestFillBothWays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowAndCommandLineWriteTheSameValues();

private:
    std::unique_ptr<ChromiumProcess> m_chromium;
    cdp::Connection m_user;
};

void TestFillBothWays::initTestCase() {
    m_chromium = std::make_unique<ChromiumProcess>();
    QVERIFY2(m_chromium->ok(), qPrintable(m_chromium->error()));
    QVERIFY(openConnection(m_user, m_chromium->webSocket()));
}

void TestFillBothWays::windowAndCommandLineWriteTheSameValues() {
    // One record with every field the rules fill, the file date included.
    Harness h;
    ProductRecord record;
    EditorTexts texts = productTexts();
    texts.fileDate = 45000.5; // 15 March 2023, noon
    storeEditorTexts(texts, record, h.dialogs);
    QDir().mkpath(h.dataFolder());
    QVERIFY(writeAll(h.dataFile(), QByteArray(reinterpret_cast<const char*>(record.bytes.data()),
                                              ProductRecord::Size)));
    const QString endpoint = m_chromium->webSocket().toString();

    // From the window.
    const QString windowPage = showOnly(m_user, QStringLiteral("submit.html"));
    QStringList fromWindow;
    {
        browsers::AnyBrowser browser;
        h.store.values.insert(QStringLiteral("BrowserEndpoint"), endpoint);
        h.store.values.insert(QStringLiteral("ShowFillProgress"), QStringLiteral("0"));
        MainWindow& form = h.start(&browser);
        spinUntil([&] { return form.browserWindows().count() == 1; }, 20000);
        QVERIFY2(form.browserWindows().count() == 1,
                 qPrintable(form.browserWindows().selectionLines().join(u'|') +
                            (browser.isConnected() ? QString() : QStringLiteral("unconnected"))));
        h.click("fillButton");
        auto* controller =
            form.findChild<WorkflowController*>(QStringLiteral("WorkflowController"));
        QVERIFY(spinUntil([&] { return !controller->isFilling(); }, 60000));
        QVERIFY2(h.dialogs.requests.isEmpty(), qPrintable(h.dialogs.titles().join(u'|')));
        fromWindow = pageValues(m_user, windowPage);
        h.form.reset();
    }

    // From the command line, on a fresh copy of the page.
    const QString cliPage = showOnly(m_user, QStringLiteral("submit.html"));
    MemorySettingsStore settings;
    const FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    cli::Services services{settings, clock, nullptr, [] { return cli::connectableBrowser(); }};
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = cli::run({QStringLiteral("--data-dir"), h.dataFolder(), QStringLiteral("fill"),
                               QStringLiteral("1"), QStringLiteral("--browser"), endpoint},
                              services, outStream, errStream);
    QVERIFY2(code == cli::ExitOk, qPrintable(err));
    const QStringList fromCommandLine = pageValues(m_user, cliPage);

    QCOMPARE(fromCommandLine, fromWindow);
    // Not two empty pages: the values are the record's, the file date
    // among them.
    QVERIFY(fromWindow.contains(QStringLiteral("ProgName=Hawk Editor")));
    const auto date = std::find_if(fromWindow.cbegin(), fromWindow.cend(), [](const QString& v) {
        return v.startsWith(QLatin1String("lastupdate="));
    });
    QVERIFY(date != fromWindow.cend());
    QVERIFY2(date->size() > int(qstrlen("lastupdate=")), qPrintable(*date));
    QVERIFY(out.contains(QStringLiteral("Total fields filled: ")));
}

QTEST_MAIN(TestFillBothWays)
#include "tst_fillbothways.moc"

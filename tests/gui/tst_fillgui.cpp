// The Fill command from the main window against headless Chromium (and,
// once, Firefox): the selection dialog, the progress window, the PAD message
// and bringing the filled window to the front.
#include "browserprocess.h"
#include "cdptesthelpers.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/scandocument.h"
#include "gui/fillprogresswindow.h"
#include "gui/workflowcontroller.h"
#include "mainwindowharness.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QListWidget>
#include <QProgressBar>

namespace {

// What the progress window showed when its run was done.
struct ProgressSeen {
    // Set once the progress window is seen, even before its run ends; the other fields stay at
    // their defaults until the close button is enabled.
    bool shown = false;
    QString title, open, selected, processed, filled;
    int value = -1, maximum = -1;
};

// Closes the progress window once its run is done, noting what it showed.
void closeProgressWhenDone(MainWindow& form, ProgressSeen& seen) {
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, &form, [&form, &seen, poll] {
        auto* progress = form.findChild<QDialog*>(QStringLiteral("FillProgressWindow"));
        if (!progress || !progress->isVisible())
            return;
        seen.shown = true;
        auto* close = progress->findChild<QPushButton*>(QStringLiteral("closeButton"));
        if (!close->isEnabled())
            return;
        auto text = [&](const char* name) {
            return progress->findChild<QLabel*>(QString::fromLatin1(name))->text();
        };
        seen.title = progress->windowTitle();
        seen.open = text("listedCountLabel");
        seen.selected = text("selectedCountLabel");
        seen.processed = text("processedCountLabel");
        seen.filled = text("filledCountLabel");
        auto* pb = progress->findChild<QProgressBar*>(QStringLiteral("progressBar"));
        seen.value = pb->value();
        seen.maximum = pb->maximum();
        poll->stop();
        poll->deleteLater();
        close->click();
    });
    poll->start(20);
}

// Answers the selection dialog once it is shown.
void answerSelection(std::function<void(QDialog*, QListWidget*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("WindowSelectionDialog"))
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog, dialog->findChild<QListWidget*>(QStringLiteral("windowList")));
    });
    poll->start(20);
}

// Presses Fill and waits until the fill is over (the fill runs on the
// event loop; the button returns at once).
void pressFill(Harness& h) {
    h.click("fillButton");
    auto* controller = h.form->findChild<WorkflowController*>(QStringLiteral("WorkflowController"));
    QVERIFY(controller);
    QVERIFY(spinUntil([&] { return !controller->isFilling(); }, 60000));
}

// Finds the button by object name and clicks it.
void click(QDialog* dialog, const char* button) {
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

} // namespace

class TestFillGui : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneWindowFillsUnsavedEdits();
    void selectAllFillsEveryWindow();
    void twoOfThreeInListOrder();
    void cancelFillsNothing();
    void padRuleMessage();
    void noProgressWindowStillActivates();
    void windowOpenedWhileDialogShown();
    void noBrowserOffersOne();
    void textsNameTheBrowser();
    void windowClosedDuringRunIsSkipped();
    void crashedPageStaysListed();
    void firefoxWindowFillsAndComesForward();

private:
    // Shows exactly these fixture pages, in this order.
    QStringList showPages(const QStringList& fixtures);
    QString valueIn(const QString& targetId, const QString& field);
    MainWindow& startForm(Harness& h);

    // One Chromium process serves the whole test case.
    std::unique_ptr<ChromiumProcess> m_chromium;
    // Separate from the window's own connection, so opening and closing pages happens as if by a
    // user.
    cdp::Connection m_user; // plays the user opening and closing pages
    // Built anew in init and dropped in cleanup, so each test's main window gets its own browser
    // object.
    std::unique_ptr<browsers::AnyBrowser> m_browser;
};

void TestFillGui::initTestCase() {
    m_chromium = std::make_unique<ChromiumProcess>();
    QVERIFY2(m_chromium->ok(), qPrintable(m_chromium->error()));
    QVERIFY(openConnection(m_user, m_chromium->webSocket()));
}

void TestFillGui::init() {
    m_browser = std::make_unique<browsers::AnyBrowser>();
}

void TestFillGui::cleanup() {
    m_browser.reset();
}

// Takes the current targets, opens the fixtures, and then closes each page that existed before.
// Only the new pages remain, and the returned ids follow the fixtures' order.
QStringList TestFillGui::showPages(const QStringList& fixtures) {
    const QJsonArray before = call(m_user, QStringLiteral("Target.getTargets"))
                                  .result.value(QStringLiteral("targetInfos"))
                                  .toArray();
    QStringList ids;
    for (const QString& f : fixtures)
        ids << openPage(m_user, fixtureUrl(f));
    for (const QJsonValue& v : before) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("type")).toString() == QStringLiteral("page"))
            closePage(m_user, o.value(QStringLiteral("targetId")).toString());
    }
    return ids;
}

// The page returns JSON text for the first element with that name. Wrapping it in brackets makes a
// one-item array that Qt can parse, e.g. "\"3.0\"" becomes ["3.0"], giving 3.0.
QString TestFillGui::valueIn(const QString& targetId, const QString& field) {
    const QString json = inPage(
        m_user, targetId,
        QStringLiteral(
            "function (n) { return JSON.stringify(document.getElementsByName(n)[0].value); }"),
        field);
    return QJsonDocument::fromJson(QByteArray("[") + json.toUtf8() + "]").array().at(0).toString();
}

// Writes one record, "Hawk Editor", and points the window at the shared Chromium endpoint before
// starting. It then waits until the browser reports a connection.
MainWindow& TestFillGui::startForm(Harness& h) {
    h.writeRecords({QStringLiteral("Hawk Editor")});
    h.store.values.insert(QStringLiteral("BrowserEndpoint"), m_chromium->webSocket().toString());
    // The selection dialog stays open while a test opens pages in the browser.
    h.guard.setTimeout(30000);
    MainWindow& form = h.start(m_browser.get());
    spinUntil([&] { return m_browser->isConnected(); });
    return form;
}

// The edits are typed and never saved, so the fill has to take the editor's current values; the
// two typed fields account for "filled 2".
void TestFillGui::oneWindowFillsUnsavedEdits() {
    const QStringList ids = showPages({QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 1; }));
    auto* name = h.find<QLineEdit>("productNameEdit");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Unsaved Name"));
    QTest::keyClicks(h.find<QLineEdit>("versionEdit"), QStringLiteral("3.0"));

    ProgressSeen seen;
    closeProgressWhenDone(form, seen);
    pressFill(h);
    QVERIFY(seen.shown);
    QCOMPARE(seen.open, QStringLiteral("1"));
    QCOMPARE(seen.selected, QStringLiteral("1"));
    QCOMPARE(seen.processed, QStringLiteral("1"));
    QCOMPARE(seen.filled, QStringLiteral("2"));
    QCOMPARE(seen.title, QStringLiteral("Form Fill Progress - Done!"));
    QCOMPARE(valueIn(ids[0], QStringLiteral("program_name")), QStringLiteral("Unsaved Name"));
    QCOMPARE(valueIn(ids[0], QStringLiteral("version")), QStringLiteral("3.0"));
    QVERIFY(h.find<QComboBox>("programList")->isEnabled());
    QVERIFY(h.dialogs.requests.isEmpty());
}

void TestFillGui::selectAllFillsEveryWindow() {
    const QStringList ids =
        showPages({QStringLiteral("fillgui.html"), QStringLiteral("fillgui.html"),
                   QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 3; }));
    QStringList lines;
    // The lines are copied before selecting. Each starts with its number, two blanks, the page
    // title and a file URL.
    answerSelection([&](QDialog* d, QListWidget* list) {
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        click(d, "selectAllButton");
        click(d, "okButton");
    });
    ProgressSeen seen;
    closeProgressWhenDone(form, seen);
    pressFill(h);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("1.  Fill me [file:")), qPrintable(lines[0]));
    QCOMPARE(seen.selected, QStringLiteral("3"));
    QCOMPARE(seen.open, QStringLiteral("3"));
    // The bar reads 3 of 3: the three windows processed.
    QCOMPARE(seen.value, 3);
    QCOMPARE(seen.maximum, 3);
    for (const QString& id : ids)
        QCOMPARE(valueIn(id, QStringLiteral("program_name")), QStringLiteral("Hawk Editor"));
}

void TestFillGui::twoOfThreeInListOrder() {
    const QStringList ids =
        showPages({QStringLiteral("fillgui.html"), QStringLiteral("fillgui.html"),
                   QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 3; }));
    // Items are selected last-first and the current row stays on the last, yet the first and third
    // windows are filled and the middle one stays empty.
    answerSelection([&](QDialog* d, QListWidget* list) {
        list->clearSelection();
        list->item(2)->setSelected(true);
        list->item(0)->setSelected(true);
        list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        click(d, "okButton");
    });
    ProgressSeen seen;
    closeProgressWhenDone(form, seen);
    pressFill(h);
    QCOMPARE(seen.selected, QStringLiteral("2"));
    QCOMPARE(seen.processed, QStringLiteral("2"));
    QCOMPARE(valueIn(ids[0], QStringLiteral("program_name")), QStringLiteral("Hawk Editor"));
    QCOMPARE(valueIn(ids[1], QStringLiteral("program_name")), QString());
    QCOMPARE(valueIn(ids[2], QStringLiteral("program_name")), QStringLiteral("Hawk Editor"));
}

void TestFillGui::cancelFillsNothing() {
    const QStringList ids =
        showPages({QStringLiteral("fillgui.html"), QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 2; }));
    // After Cancel no field is written, and the progress window, which exists hidden, never
    // becomes visible.
    answerSelection([&](QDialog* d, QListWidget*) { click(d, "cancelButton"); });
    pressFill(h);
    for (const QString& id : ids)
        QCOMPARE(valueIn(id, QStringLiteral("program_name")), QString());
    QVERIFY(!form.findChild<QDialog*>(QStringLiteral("FillProgressWindow"))->isVisible());
}

void TestFillGui::padRuleMessage() {
    const QStringList ids = showPages({QStringLiteral("padfirst.html")});
    Harness h;
    // Settings are preset in the store before the start; the PAD URL is typed into the form
    // afterwards.
    h.store.values.insert(QStringLiteral("SkipAfterPadFile"), QStringLiteral("1"));
    h.store.values.insert(QStringLiteral("ShowFillProgress"), QStringLiteral("0"));
    MainWindow& form = startForm(h);
    h.find<QLineEdit>("padUrlEdit")->setText(QStringLiteral("https://x.example/pad.xml"));
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 1; }));
    pressFill(h);
    QCOMPARE(h.dialogs.titles(), QStringList{formfill::padSkippedMessage()});
    QCOMPARE(valueIn(ids[0], QStringLiteral("pad_url")),
             QStringLiteral("https://x.example/pad.xml"));
    // The fill stops after the PAD field, so the program name stays empty and only the PAD message
    // is shown.
    QCOMPARE(valueIn(ids[0], QStringLiteral("program_name")), QString());
}

void TestFillGui::noProgressWindowStillActivates() {
    const QStringList ids =
        showPages({QStringLiteral("listing.html"), QStringLiteral("fillgui.html")});
    Harness h;
    h.store.values.insert(QStringLiteral("ShowFillProgress"), QStringLiteral("0"));
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 2; }));
    // The first window is in front before the run.
    call(m_user, QStringLiteral("Target.activateTarget"), {{QStringLiteral("targetId"), ids[0]}});
    answerSelection([&](QDialog* d, QListWidget*) {
        click(d, "selectAllButton");
        click(d, "okButton");
    });
    bool progressShown = false;
    // Fires only if the progress window is closed; with progress off it must stay false.
    QObject::connect(form.findChild<FillProgressWindow*>(QStringLiteral("FillProgressWindow")),
                     &FillProgressWindow::closed, [&] { progressShown = true; });
    pressFill(h);
    QVERIFY(!progressShown);
    QCOMPARE(valueIn(ids[1], QStringLiteral("program_name")), QStringLiteral("Hawk Editor"));
    // The filled window, the second, is now the one in front.
    const QString visible =
        QStringLiteral("function () { return JSON.stringify(document.visibilityState + '|' + "
                       "document.hasFocus()); }");
    // The second page must be visible and have focus.
    QCOMPARE(inPage(m_user, ids[1], visible), QStringLiteral("\"visible|true\""));
}

void TestFillGui::windowOpenedWhileDialogShown() {
    showPages({QStringLiteral("fillgui.html"), QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 2; }));
    int linesBefore = -1;
    int linesAfter = -1;
    // While the dialog is open, row 1 is selected and a third page is opened. The list must grow
    // to three rows, keep a single selection and keep its current row at 0. Cancel then ends the
    // fill.
    answerSelection([&](QDialog* d, QListWidget* list) {
        linesBefore = list->count();
        list->item(1)->setSelected(true);
        openPage(m_user, fixtureUrl(QStringLiteral("listing.html")));
        spinUntil([&] { return list->count() == 3; });
        linesAfter = list->count();
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->currentRow(), 0);
        click(d, "cancelButton");
    });
    pressFill(h);
    QCOMPARE(linesBefore, 2);
    QCOMPARE(linesAfter, 3);
}

void TestFillGui::noBrowserOffersOne() {
    Harness h;
    // Started without a browser; the notice is acknowledged and the offer declined, so both
    // dialogs appear and nothing is opened.
    h.start(); // no browser at all
    h.dialogs.answers << DialogButton::Ok << DialogButton::No;
    pressFill(h);
    QCOMPARE(h.dialogs.titles(),
             (QStringList{formfill::noBrowserWindowsMessage(), offerBrowserQuestion()}));
}

// The texts that name the browser say "browser", not one browser's name.
void TestFillGui::textsNameTheBrowser() {
    Harness h;
    // Both dialogs already exist as children of the main window, hidden, so their labels can be
    // read without a fill.
    MainWindow& form = h.start();
    QVERIFY(formfill::noBrowserWindowsMessage().startsWith(
        QStringLiteral("No browser windows are open.\n\nYou need to navigate to a web page")));
    auto labels = [&](const char* window) {
        QStringList texts;
        for (QLabel* label :
             form.findChild<QDialog*>(QString::fromLatin1(window))->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    QVERIFY(labels("WindowSelectionDialog")
                .contains(QStringLiteral("Browser windows currently open:")));
    QVERIFY(labels("FillProgressWindow").contains(QStringLiteral("Total browser windows open:")));
}

void TestFillGui::windowClosedDuringRunIsSkipped() {
    const QStringList ids =
        showPages({QStringLiteral("busy.html"), QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 2; }));
    answerSelection([&](QDialog* d, QListWidget*) {
        click(d, "selectAllButton");
        click(d, "okButton");
    });
    // The busy page is closed while the run waits for it.
    bool closed = false;
    // Owned by the form and polling every 10 ms. Once the progress window is visible it closes the
    // busy page 300 ms later, while the run waits for it; closed keeps this from happening twice.
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, &form, [&] {
        auto* progress = form.findChild<QDialog*>(QStringLiteral("FillProgressWindow"));
        if (closed || !progress || !progress->isVisible())
            return;
        closed = true;
        poll->stop();
        QTimer::singleShot(300, [&] { closePage(m_user, ids[0]); });
    });
    poll->start(10);
    ProgressSeen seen;
    closeProgressWhenDone(form, seen);
    pressFill(h);
    QVERIFY(closed);
    // The run went on: no error, both windows processed, the other one filled.
    QVERIFY2(h.dialogs.requests.isEmpty(), qPrintable(h.dialogs.titles().join(QLatin1Char('|'))));
    // Both windows count as processed, even though the first one was closed mid-run.
    QCOMPARE(seen.processed, QStringLiteral("2"));
    QCOMPARE(valueIn(ids[1], QStringLiteral("program_name")), QStringLiteral("Hawk Editor"));
}

void TestFillGui::crashedPageStaysListed() {
    const QStringList ids = showPages({QStringLiteral("fillgui.html")});
    Harness h;
    MainWindow& form = startForm(h);
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 1; }));
    bool crashed = false;
    QObject::connect(&m_user, &cdp::Connection::eventReceived,
                     [&](const QString& method, const QJsonObject&, const QString&) {
                         if (method == QStringLiteral("Target.targetCrashed"))
                             crashed = true;
                     });
    // Target discovery has to be on for the crash event to reach this connection.
    call(m_user, QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}});
    // A flattened attachment returns a session id, which Page.crash is sent on.
    const QString session =
        call(m_user, QStringLiteral("Target.attachToTarget"),
             {{QStringLiteral("targetId"), ids[0]}, {QStringLiteral("flatten"), true}})
            .result.value(QStringLiteral("sessionId"))
            .toString();
    m_user.send(QStringLiteral("Page.crash"), {}, session, [](const cdp::Reply&) {});
    QVERIFY(spinUntil([&] { return crashed; }));
    // The tab is still open and can be reloaded: it stays in the list.
    spinUntil([] { return false; }, 300);
    QCOMPARE(form.browserWindows().count(), 1);
    // The same tab, identified by its target id, is still listed.
    QCOMPARE(form.browserWindows().at(0).handle.page.targetId, ids[0]);
    closePage(m_user, ids[0]);
    // Only closing the tab removes it from the list.
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 0; }));
}

// The window drives Firefox as it drives Chromium: it finds it at the
// endpoint, lists its tabs in tab order, fills the chosen one and brings it
// to the front.
void TestFillGui::firefoxWindowFillsAndComesForward() {
    // Firefox is started with two tabs, listing first. The endpoint given to the window is just
    // its port number, and the list may take up to 20 s to appear.
    BrowserProcess firefox(TestBrowser::Firefox, QString(),
                           {fixtureUrl(QStringLiteral("listing.html")).toString(),
                            fixtureUrl(QStringLiteral("fillgui.html")).toString()});
    QVERIFY2(firefox.ok(), qPrintable(firefox.error()));
    Harness h;
    h.writeRecords({QStringLiteral("Hawk Editor")});
    h.store.values.insert(QStringLiteral("BrowserEndpoint"), QString::number(firefox.port()));
    MainWindow& form = h.start(m_browser.get());
    QVERIFY(spinUntil([&] { return form.browserWindows().count() == 2; }, 20000));
    // Firefox is reached over BiDi rather than the protocol used for Chromium.
    QCOMPARE(m_browser->protocol(), browsers::Protocol::BiDi);
    QStringList lines;
    answerSelection([&](QDialog* d, QListWidget* list) {
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        // Only the second tab, the form page, is chosen, so one field is filled.
        list->item(1)->setSelected(true);
        click(d, "okButton");
    });
    ProgressSeen seen;
    closeProgressWhenDone(form, seen);
    pressFill(h);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("1.  Listing only [file:")), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("2.  Fill me [file:")), qPrintable(lines[1]));
    QCOMPARE(seen.filled, QStringLiteral("1"));
    // The window holds Firefox's one session: the test reads through it.
    BiDiPageDriver user(m_browser->firefox().connection());
    // The target id is taken from the window's list, index 1, the tab that was filled.
    const QString id = form.browserWindows().at(1).handle.page.targetId;
    QCOMPARE(user.inPage(id,
                         QStringLiteral("function () { return JSON.stringify("
                                        "document.getElementsByName('program_name')[0].value"
                                        " + '|' + document.visibilityState); }"),
                         QString()),
             QStringLiteral("\"Hawk Editor|visible\""));
}

// A full application object, as the main window and its dialogs are widgets.
QTEST_MAIN(TestFillGui)
#include "tst_fillgui.moc"

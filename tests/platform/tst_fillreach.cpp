// The fill where forms live beyond the plain form of the page, in a real
// headless browser (FORMHAWK_TEST_BROWSER): open shadow roots at any depth,
// rich-text editors bound to a text area (real editor builds installed with
// npm into the build tree), fields outside any form, and forms that grow
// after they are written. Pages are served from a loopback server: the
// fixture pages and, under /node_modules/, the installed editors.
#include "browserprocess.h"
#include "core/formfill/explain.h"
#include "core/formfill/scandocument.h"
#include "fillhelpers.h"
#include "loopbackhttpserver.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"
#include "platform/pagescripts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace formfill;

Q_DECLARE_METATYPE(formfill::Recognition)

namespace {

// A file of the fixtures' reach folder, or of the installed editors.
HttpReply servedFile(const QByteArray& requested) {
    QString path = QString::fromUtf8(requested);
    path = path.left(path.indexOf(QLatin1Char('?')) < 0 ? path.size()
                                                        : path.indexOf(QLatin1Char('?')));
    if (path.contains(QLatin1String("..")))
        return HttpReply{403, {}, 0, false};
    const QString file = path.startsWith(QLatin1String("/node_modules/"))
                             ? QStringLiteral(FORMHAWK_EDITORS_DIR) + path
                             : QDir(qEnvironmentVariable("FORMHAWK_FIXTURES"))
                                   .filePath(QStringLiteral("reach") + path);
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return HttpReply{404, {}, 0, false};
    const QString suffix = QFileInfo(file).suffix();
    const QByteArray type = suffix == QLatin1String("html")   ? "text/html; charset=utf-8"
                            : suffix == QLatin1String("js")   ? "text/javascript; charset=utf-8"
                            : suffix == QLatin1String("css")  ? "text/css; charset=utf-8"
                            : suffix == QLatin1String("svg")  ? "image/svg+xml"
                            : suffix == QLatin1String("json") ? "application/json"
                                                              : "application/octet-stream";
    HttpReply reply;
    reply.headers = {"Content-Type: " + type};
    reply.body = f.readAll();
    return reply;
}

// "name=value" for every field of the page and of its open shadow roots.
QStringList formValues(PageDriver& user, const QString& id) {
    QStringList out;
    const QString json = user.inPage(id, pagescripts::formValuesFunction());
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
        out << v.toArray().at(1).toString() + QLatin1Char('=') + v.toArray().at(3).toString();
    return out;
}

QString bodyAttribute(PageDriver& user, const QString& id, const QString& name) {
    return QJsonDocument::fromJson(
               user.inPage(id,
                           QStringLiteral("function (name) { return JSON.stringify(["
                                          "document.body.getAttribute(name) ?? '']); }"),
                           name)
                   .toUtf8())
        .array()
        .at(0)
        .toString();
}

// The text without its tags and with its blanks collapsed.
QString plainText(QString text) {
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text.simplified();
}

// What `form-fields --explain` reads of the page.
Snapshot snapshotOf(browsers::AnyBrowser& browser, const QString& id) {
    auto document = browser.document(id);
    document->setEvidenceWanted(true);
    Snapshot snapshot;
    bool read = false;
    document->snapshot([&](Snapshot s) {
        snapshot = std::move(s);
        read = true;
    });
    if (!spinUntil([&] { return read; }))
        qWarning("the page was not read");
    document->close();
    return snapshot;
}

struct FillOutcome {
    FillState state;
    QStringList notes;
    bool finished = false;
    qint64 elapsedMs = 0;
};

FillOutcome fillWith(browsers::AnyBrowser& browser, const QString& id, Recognition recognition) {
    FillSettings settings;
    settings.recognition = recognition;
    FillRun run({{0, browser.document(id)}}, fillTexts(productTexts(), QLocale::c()), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    QElapsedTimer clock;
    clock.start();
    run.start();
    FillOutcome out;
    out.finished = finished.wait(20000);
    out.elapsedMs = clock.elapsed();
    if (run.failed())
        qWarning("%s", qPrintable(run.error()));
    out.state = run.state();
    out.notes = run.notes();
    return out;
}

} // namespace

class TestFillReach : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shadowRoots_data();
    void shadowRoots();
    void editors_data();
    void editors();
    void fieldsOutsideAnyForm_data();
    void fieldsOutsideAnyForm();
    void fieldsAfterAChoice_data();
    void fieldsAfterAChoice();
    void fieldsForever();

private:
    QString open(const QString& page);
    void addModes();

    std::unique_ptr<BrowserProcess> m_process;
    std::unique_ptr<LoopbackHttpServer> m_server;
    browsers::AnyBrowser m_browser;
    std::unique_ptr<PageDriver> m_user;
};

void TestFillReach::initTestCase() {
    QVERIFY2(QFileInfo::exists(QStringLiteral(FORMHAWK_EDITORS_DIR "/node_modules/tinymce")),
             "the editors are installed by the editors_install test (npm)");
    m_server = std::make_unique<LoopbackHttpServer>(&servedFile);
    QVERIFY(m_server->isListening());
    m_process = std::make_unique<BrowserProcess>(testBrowser());
    QVERIFY2(m_process->ok(), qPrintable(m_process->error()));
    QSignalSpy ready(&m_browser, &browsers::AnyBrowser::ready);
    m_browser.start(m_process->webSocket().toString(), QString());
    QVERIFY(ready.wait(30000));
    m_user = userOf(m_browser, *m_process);
}

QString TestFillReach::open(const QString& page) {
    return m_user->openPage(QUrl(m_server->url(QLatin1Char('/') + page)));
}

void TestFillReach::addModes() {
    QTest::addColumn<Recognition>("recognition");
    QTest::newRow("names") << Recognition::Names;
    QTest::newRow("smart") << Recognition::Smart;
}

// Fields in open shadow roots, one inside another, are filled in document
// order; the field of a closed one is not reached, and the explanation says
// that such a root may be there.
void TestFillReach::shadowRoots_data() {
    addModes();
}

void TestFillReach::shadowRoots() {
    QFETCH(Recognition, recognition);
    const QString id = open(QStringLiteral("shadow.html"));
    QVERIFY(!id.isEmpty());
    const FillOutcome fill = fillWith(m_browser, id, recognition);
    QVERIFY(fill.finished);
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("program_name=Hawk Editor"), QStringLiteral("version=2.1"),
                          QStringLiteral("email=ada@example.com"),
                          QStringLiteral("keywords=editor,text")}));
    QCOMPARE(fill.state.totalFilled, 4);
    QCOMPARE(m_user->inPage(id, QStringLiteral("function () { return JSON.stringify(document."
                                               "querySelector('x-closed').hasAttribute("
                                               "'data-value')); }")),
             QStringLiteral("false"));

    const Snapshot snapshot = snapshotOf(m_browser, id);
    QCOMPARE(snapshot.closedHosts, 1);
    const QString explained = explainDecisions(
        snapshot, decideFields(snapshot, fillTexts(productTexts(), QLocale::c()), recognition));
    QVERIFY2(explained.contains(QStringLiteral(
                 "1 element of this page may hold a closed shadow root; fields inside it cannot "
                 "be reached\n")),
             qPrintable(explained));
    m_user->closePage(id);
}

// After the fill the editor shows the description, and what the form sends
// holds it: the editor wrote its own content into the form as it was sent.
void TestFillReach::editors_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown"); // where the editor shows its text
    QTest::addColumn<Recognition>("recognition");
    const QList<std::pair<const char*, const char*>> editors{
        {"tinymce", "iframe"},
        {"ckeditor4", "iframe.cke_wysiwyg_frame"},
        {"ckeditor5", ".ck-editor__editable"},
        {"quill", ".ql-editor"},
        {"summernote", ".note-editable"},
        {"contenteditable", "#editor"},
    };
    for (const auto& [page, shown] : editors)
        for (const Recognition recognition : {Recognition::Names, Recognition::Smart})
            QTest::addRow("%s, %s", page, recognition == Recognition::Names ? "names" : "smart")
                << QString::fromLatin1(page) + QStringLiteral(".html") << QString::fromLatin1(shown)
                << recognition;
}

void TestFillReach::editors() {
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QFETCH(Recognition, recognition);
    const QString id = open(page);
    QVERIFY(!id.isEmpty());
    QVERIFY2(spinUntil(
                 [&] {
                     return bodyAttribute(*m_user, id, QStringLiteral("data-ready")) ==
                            QLatin1String("1");
                 },
                 20000),
             "the editor did not start");
    const FillOutcome fill = fillWith(m_browser, id, recognition);
    QVERIFY(fill.finished);
    QCOMPARE(fill.state.totalFilled, 2);

    const QString text =
        QJsonDocument::fromJson(
            m_user
                ->inPage(id,
                         QStringLiteral("function (selector) {"
                                        " const e = document.querySelector(selector);"
                                        " const region = e instanceof HTMLIFrameElement ?"
                                        " e.contentDocument.body : e;"
                                        " return JSON.stringify([region.innerText]); }"),
                         shown)
                .toUtf8())
            .array()
            .at(0)
            .toString();
    QCOMPARE(text.simplified(), QStringLiteral("Line one Line two"));

    m_user->inPage(id, QStringLiteral("function () { document.getElementById('send').click(); "
                                      "return '\"\"'; }"));
    QVERIFY(spinUntil(
        [&] { return !bodyAttribute(*m_user, id, QStringLiteral("data-sent")).isEmpty(); }));
    const QJsonObject sent =
        QJsonDocument::fromJson(bodyAttribute(*m_user, id, QStringLiteral("data-sent")).toUtf8())
            .object();
    QCOMPARE(sent.value(QStringLiteral("program_name")).toString(), QStringLiteral("Hawk Editor"));
    QCOMPARE(plainText(sent.value(QStringLiteral("DESCRIPTION")).toString()),
             QStringLiteral("Line one Line two"));
    // A region the page binds to no field is left as it was.
    if (page == QLatin1String("contenteditable.html"))
        QCOMPARE(
            m_user->inPage(id, QStringLiteral("function () { return JSON.stringify("
                                              "document.getElementById('notes').innerText); }")),
            QStringLiteral("\"Notes of the page\""));
    m_user->closePage(id);
}

// Fields a stray end tag leaves outside the form are filled, and the run
// says that the page will not send them.
void TestFillReach::fieldsOutsideAnyForm_data() {
    addModes();
}

void TestFillReach::fieldsOutsideAnyForm() {
    QFETCH(Recognition, recognition);
    const QString id = open(QStringLiteral("stray.html"));
    QVERIFY(!id.isEmpty());
    const FillOutcome fill = fillWith(m_browser, id, recognition);
    QVERIFY(fill.finished);
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("program_name=Hawk Editor"), QStringLiteral("version=2.1"),
                          QStringLiteral("email=ada@example.com"),
                          QStringLiteral("keywords=editor,text"),
                          QStringLiteral("DESCRIPTION=Line one\nLine two")}));
    QCOMPARE(fill.state.totalFilled, 5);
    const QString outside =
        QStringLiteral("3 fields of this page are outside any form; the page will not send them");
    QCOMPARE(fill.notes, QStringList{outside});
    // The explanation of the page says the same.
    const Snapshot snapshot = snapshotOf(m_browser, id);
    const QString explained = explainDecisions(
        snapshot, decideFields(snapshot, fillTexts(productTexts(), QLocale::c()), recognition));
    QVERIFY2(explained.endsWith(outside + QLatin1Char('\n')), qPrintable(explained));
    m_user->closePage(id);
}

// A choice the fill makes reveals a field at once and adds two more a
// little later: each is filled once; the name, changed on the page since it
// was written, is not written again.
void TestFillReach::fieldsAfterAChoice_data() {
    addModes();
}

void TestFillReach::fieldsAfterAChoice() {
    QFETCH(Recognition, recognition);
    const QString id = open(QStringLiteral("reveal.html"));
    QVERIFY(!id.isEmpty());
    const FillOutcome fill = fillWith(m_browser, id, recognition);
    QVERIFY(fill.finished);
    QCOMPARE(formValues(*m_user, id),
             (QStringList{QStringLiteral("program_name=Typed by hand"),
                          QStringLiteral("license_type=Shareware"),
                          QStringLiteral("email=ada@example.com"), QStringLiteral("version=2.1"),
                          QStringLiteral("download=https://tarnwick.example/hawk.zip")}));
    QCOMPARE(fill.state.totalFilled, 4);
    m_user->closePage(id);
}

// A page that adds a field every 100 ms for ever: the fill ends all the
// same, and what is added after it ends stays empty.
void TestFillReach::fieldsForever() {
    const QString id = open(QStringLiteral("forever.html"));
    QVERIFY(!id.isEmpty());
    const FillOutcome fill = fillWith(m_browser, id, Recognition::Names);
    QVERIFY(fill.finished);
    qInfo("the fill of a page that keeps adding fields took %lld ms", fill.elapsedMs);
    spinUntil([] { return false; }, 500);
    const QStringList values = formValues(*m_user, id);
    const qsizetype written = values.count(QStringLiteral("version=2.1"));
    QVERIFY(written > 0);
    QVERIFY(values.count(QStringLiteral("version=")) > 0);
    QCOMPARE(values.size(), 1 + written + values.count(QStringLiteral("version=")));
    QCOMPARE(fill.state.totalFilled, 1 + int(written));
    m_user->closePage(id);
}

QTEST_MAIN(TestFillReach)
#include "tst_fillreach.moc"

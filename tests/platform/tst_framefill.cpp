// The fill reaches the frames of a page in a real headless browser, one
// CTest entry per browser: a form in a same-origin frame, in a frame of
// another site (an out-of-process frame in Chromium), in a frame inside a
// frame, and a PAD field first on the page though inside a frame. The pages
// are served by two loopback servers, one named 127.0.0.1 and the other
// localhost, so that a frame of the one in the other is really of another
// site.
#include "browserprocess.h"
#include "core/formfill/scandocument.h"
#include "fillhelpers.h"
#include "loopbackhttpserver.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

using namespace formfill;

namespace {

// Serves tests/fixtures/frames, with @OTHER@ in a page standing for the
// other server's origin.
class FramePages {
public:
    FramePages()
        : m_near([this](const QByteArray& path) { return page(path, otherOf(true)); })
        , m_far([this](const QByteArray& path) { return page(path, otherOf(false)); }) {
        m_nearPort = m_near.port();
        m_farPort = m_far.port();
    }
    bool ok() const { return m_near.isListening() && m_far.isListening(); }
    QUrl url(const QString& name) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/frames/%2").arg(m_nearPort).arg(name));
    }

private:
    QByteArray otherOf(bool near) const {
        return near ? "http://localhost:" + QByteArray::number(m_farPort.load())
                    : "http://127.0.0.1:" + QByteArray::number(m_nearPort.load());
    }
    static HttpReply page(const QByteArray& path, const QByteArray& other) {
        const QString name =
            QString::fromUtf8(path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?')));
        QFile file(QDir(qEnvironmentVariable("FORMHAWK_FIXTURES")).filePath(name.mid(1)));
        if (name.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly))
            return httpReply(404);
        HttpReply reply = httpReply(200, {"Content-Type: text/html; charset=utf-8"});
        reply.body = file.readAll().replace("@OTHER@", other);
        reply.headers << "Content-Length: " + QByteArray::number(reply.body.size());
        // A page that no other site may show in a frame.
        if (path.endsWith("?deny"))
            reply.headers << "X-Frame-Options: DENY";
        return reply;
    }

    std::atomic<quint16> m_nearPort{0};
    std::atomic<quint16> m_farPort{0};
    LoopbackHttpServer m_near;
    LoopbackHttpServer m_far;
};

// "name=value" for every field of the page, frames included, in document
// order, as the page holds them now.
QStringList pageValues(browsers::AnyBrowser& browser, const QString& id) {
    auto document = browser.document(id);
    document->setEvidenceWanted(true);
    Snapshot snapshot;
    bool done = false;
    document->snapshot([&](Snapshot s) {
        snapshot = std::move(s);
        done = true;
    });
    spinUntil([&] { return done; });
    document->close();
    QStringList out;
    for (const ElementSnapshot& e : std::as_const(snapshot.elements))
        out << e.name + QLatin1Char('=') + e.value;
    return out;
}

} // namespace

class TestFrameFill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fill_data();
    void fill();

private:
    std::unique_ptr<BrowserProcess> m_process;
    browsers::AnyBrowser m_browser;
    std::unique_ptr<PageDriver> m_user;
    FramePages m_pages;
};

void TestFrameFill::initTestCase() {
    QVERIFY(m_pages.ok());
    m_process = std::make_unique<BrowserProcess>(testBrowser());
    QVERIFY2(m_process->ok(), qPrintable(m_process->error()));
    QSignalSpy ready(&m_browser, &browsers::AnyBrowser::ready);
    m_browser.start(m_process->webSocket().toString(), QString());
    QVERIFY(ready.wait(BrowserReadyMs));
    m_user = userOf(m_browser, *m_process);
}

void TestFrameFill::fill_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("skipAfterPad");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("notes");

    const QStringList framed{QStringLiteral("ProgName=Hawk Editor"), QStringLiteral("version=2.1"),
                             QStringLiteral("e-mail=ada@example.com"),
                             QStringLiteral("keywords=editor,text")};
    QTest::newRow("same-origin frame")
        << QStringLiteral("same.html") << false << 4 << framed << QStringList();
    QTest::newRow("frame of another site")
        << QStringLiteral("cross.html") << false << 4 << framed << QStringList();
    QTest::newRow("frame in a frame") << QStringLiteral("nested.html") << false << 6
                                      << QStringList{QStringLiteral("ProgName=Hawk Editor"),
                                                     QStringLiteral("AuthorName=Ada Lane"),
                                                     QStringLiteral("version=2.1"),
                                                     QStringLiteral("e-mail=ada@example.com"),
                                                     QStringLiteral("limitations=30 days"),
                                                     QStringLiteral("keywords=editor,text")}
                                      << QStringList();
    // The frame's PAD field is the page's first field: the rest of the
    // page, the top document's fields too, is left alone.
    const QString pad = QStringLiteral("pad_url=https://tarnwick.example/hawk.xml");
    QTest::newRow("PAD first in a frame, skip on")
        << QStringLiteral("padframe.html") << true << 1
        << QStringList{pad, QStringLiteral("program_name="), QStringLiteral("email=")}
        << QStringList();
    QTest::newRow("PAD first in a frame, skip off")
        << QStringLiteral("padframe.html") << false << 3
        << QStringList{pad, QStringLiteral("program_name=Hawk Editor"),
                       QStringLiteral("email=ada@example.com")}
        << QStringList();
    // A frame sandboxed without scripts runs none of the page's; the
    // fill's own world still reaches it.
    QTest::newRow("sandboxed frame")
        << QStringLiteral("sandboxed.html") << false << 3 << framed.mid(0, 3) << QStringList();
    // The browser shows its own error page in a frame whose page refuses
    // to be framed: nothing there, and the rest of the page is filled.
    QTest::newRow("frame refused by its page")
        << QStringLiteral("refused.html") << false << 1
        << QStringList{QStringLiteral("ProgName=Hawk Editor")} << QStringList();
    // A message the frame's page opens is dismissed, and the fill goes on.
    QTest::newRow("message from a frame of another site")
        << QStringLiteral("alerting.html") << false << 2
        << QStringList{QStringLiteral("ProgName=Hawk Editor"), QStringLiteral("version=2.1")}
        << QStringList{QStringLiteral("The page showed a message: Version noted")};
}

void TestFrameFill::fill() {
    QFETCH(QString, page);
    QFETCH(bool, skipAfterPad);
    QFETCH(int, filled);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, notes);
    const QString id = m_user->openPage(m_pages.url(page));
    QVERIFY(!id.isEmpty());

    FillSettings settings;
    settings.skipAfterPadFile = skipAfterPad;
    settings.recognition = Recognition::Names;
    FillRun run({{0, m_browser.document(id)}}, productTexts(), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    run.start();
    QVERIFY(finished.wait(20000));
    QVERIFY2(!run.failed(), qPrintable(run.error()));
    QCOMPARE(run.state().windowsProcessed, 1);
    QCOMPARE(run.state().totalFilled, filled);
    QCOMPARE(run.notes(), notes);
    QCOMPARE(pageValues(m_browser, id), expected);
    m_user->closePage(id);
}

QTEST_MAIN(TestFrameFill)
#include "tst_framefill.moc"

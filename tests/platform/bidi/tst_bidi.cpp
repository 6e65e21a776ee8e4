// The pieces of the WebDriver BiDi backend that need no browser: reading a
// script.callFunction result, the server file Firefox writes into its
// profile, and the end of a session against a loopback server that answers
// session.new when the test says.
#include "platform/bidi/bidibrowser.h"
#include "platform/bidi/firefoxprofile.h"
#include "platform/bidi/scriptresult.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A Firefox that holds its answer to session.new until told, and answers
// everything else at once. It keeps the methods it was sent, in order.
struct HeldSessionServer {
    QWebSocketServer server{QStringLiteral("loopback"), QWebSocketServer::NonSecureMode};
    // Only the latest connection is kept. It is parented to the server so it is deleted with it.
    QWebSocket* client = nullptr;
    QStringList methods;
    // Stays null until session.new arrives; the test polls it to know the request is pending.
    QJsonValue sessionId; // the id of the unanswered session.new
    bool disconnected = false;

    HeldSessionServer() {
        // Each text frame is read as a JSON command and its method is appended to methods. Every
        // command except session.new is answered at once with success, the same id and an empty
        // result.
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            client = server.nextPendingConnection();
            client->setParent(&server);
            QObject::connect(client, &QWebSocket::disconnected, &server,
                             [this] { disconnected = true; });
            QObject::connect(
                client, &QWebSocket::textMessageReceived, &server, [this](const QString& text) {
                    const QJsonObject c = QJsonDocument::fromJson(text.toUtf8()).object();
                    const QString method = c.value(QStringLiteral("method")).toString();
                    methods << method;
                    // session.new gets no reply here; only its id is stored, so answerSession can
                    // answer later and the browser can match that answer to its request.
                    if (method == QLatin1String("session.new"))
                        sessionId = c.value(QStringLiteral("id"));
                    else
                        send({{QStringLiteral("type"), QStringLiteral("success")},
                              {QStringLiteral("id"), c.value(QStringLiteral("id"))},
                              {QStringLiteral("result"), QJsonObject{}}});
                });
        });
        // No port is given, so the system picks a free one; the test reads it back through
        // serverPort().
        server.listen(QHostAddress::LocalHost);
    }
    // Messages go out as compact JSON on the current client, so a client must already have
    // connected.
    void send(const QJsonObject& message) {
        client->sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    // The stored id lets the browser pair this reply with its pending session.new. A made session
    // returns the id "s1"; a refused one returns the error "session not created".
    void answerSession(bool made) {
        if (made)
            send({{QStringLiteral("type"), QStringLiteral("success")},
                  {QStringLiteral("id"), sessionId},
                  {QStringLiteral("result"),
                   QJsonObject{{QStringLiteral("sessionId"), QStringLiteral("s1")},
                               {QStringLiteral("capabilities"), QJsonObject{}}}}});
        else
            send(
                {{QStringLiteral("type"), QStringLiteral("error")},
                 {QStringLiteral("id"), sessionId},
                 {QStringLiteral("error"), QStringLiteral("session not created")},
                 {QStringLiteral("message"), QStringLiteral("Maximum number of active sessions")}});
    }
};

} // namespace

class TestBiDi : public QObject {
    Q_OBJECT

private slots:
    void scriptResult_data();
    void scriptResult();
    void serverFile_data();
    void serverFile();
    void stopWhileSessionAsked_data();
    void stopWhileSessionAsked();
};

void TestBiDi::scriptResult_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    // Rows cover a string result, failures with and without a message, results of other types, and
    // replies with no top-level type.
    QTest::newRow("string") << QByteArray(R"({"realm":"r","type":"success",)"
                                          R"("result":{"type":"string","value":"[1,2]"}})")
                            << true << QStringLiteral("[1,2]");
    // An empty string still counts as success: ok depends on the result being a string with a
    // value, not on that value being non-empty.
    QTest::newRow("empty string")
        << QByteArray(R"({"type":"success","result":{"type":"string","value":""}})") << true
        << QString();
    QTest::newRow("exception")
        << QByteArray(R"({"type":"exception","exceptionDetails":{"columnNumber":21,)"
                      R"("exception":{"type":"error"},"text":"Error: boom"}})")
        << false << QStringLiteral("Error: boom");
    QTest::newRow("exception without text")
        << QByteArray(R"({"type":"exception","exceptionDetails":{}})") << false
        << QStringLiteral("the page script failed");
    QTest::newRow("not a string")
        << QByteArray(R"({"type":"success","result":{"type":"number","value":3}})") << false
        << QStringLiteral("the page script returned no text");
    QTest::newRow("undefined") << QByteArray(R"({"type":"success","result":{"type":"undefined"}})")
                               << false << QStringLiteral("the page script returned no text");
    // Type "string" with no value fails, so a value must be present, not just the right type.
    QTest::newRow("string without value")
        << QByteArray(R"({"type":"success","result":{"type":"string"}})") << false
        << QStringLiteral("the page script returned no text");
    // Without a top-level "type", the reply counts as having no result even though a string result
    // is present.
    QTest::newRow("no type") << QByteArray(R"({"result":{"type":"string","value":"x"}})") << false
                             << QStringLiteral("the browser gave no result");
    QTest::newRow("empty object") << QByteArray("{}") << false
                                  << QStringLiteral("the browser gave no result");
}

void TestBiDi::scriptResult() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const bidi::ScriptResult r = bidi::scriptResult(QJsonDocument::fromJson(reply).object());
    QCOMPARE(r.ok, ok);
    // A single check covers both outcomes: value is compared on success and error on failure.
    QCOMPARE(ok ? r.value : r.error, text);
}

void TestBiDi::serverFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("url"); // empty: none
    QTest::newRow("as Firefox writes it")
        << QByteArray("{\n  \"ws_host\": \"127.0.0.1\",\n  \"ws_port\": 40345\n}")
        << QStringLiteral("ws://127.0.0.1:40345/session");
    QTest::newRow("localhost") << QByteArray(R"({"ws_host":"localhost","ws_port":9222})")
                               << QStringLiteral("ws://localhost:9222/session");
    // A bracketed IPv6 loopback host is kept in brackets in the URL.
    QTest::newRow("IPv6 loopback") << QByteArray(R"({"ws_host":"[::1]","ws_port":9222})")
                                   << QStringLiteral("ws://[::1]:9222/session");
    QTest::newRow("not loopback") << QByteArray(R"({"ws_host":"192.0.2.7","ws_port":9222})")
                                  << QString();
    // Port 0, a port of 70000 and a port given as text are all refused.
    QTest::newRow("port 0") << QByteArray(R"({"ws_host":"127.0.0.1","ws_port":0})") << QString();
    QTest::newRow("port too large")
        << QByteArray(R"({"ws_host":"127.0.0.1","ws_port":70000})") << QString();
    QTest::newRow("port as text") << QByteArray(R"({"ws_host":"127.0.0.1","ws_port":"9222"})")
                                  << QString();
    // A file cut off partway through is not valid JSON and yields no URL.
    QTest::newRow("half written") << QByteArray(R"({"ws_host":"127.0.0.1","ws_)") << QString();
    QTest::newRow("missing") << QByteArray() << QString();
}

void TestBiDi::serverFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, url);
    QTemporaryDir profile;
    // Empty content means no file is written at all, which covers a profile where Firefox has not
    // written one yet.
    if (!content.isEmpty()) {
        QFile file(QDir(profile.path()).filePath(QStringLiteral("WebDriverBiDiServer.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const std::optional<QUrl> found = bidi::readBiDiServerFile(profile.path());
    QCOMPARE(found ? found->toString() : QString(), url);
}

// Stopped while its session.new is unanswered, the backend waits for the
// answer: a session Firefox made is ended before the connection closes
// (Firefox keeps a session whose connection closed, and serves nobody else
// until it restarts); a refused one needs no end; a browser that does not
// answer is left after a while.
void TestBiDi::stopWhileSessionAsked_data() {
    // 1 sends a success for session.new, 0 sends an error, and -1 sends nothing.
    QTest::addColumn<int>("answer"); // 1 made, 0 refused, -1 none
    QTest::addColumn<QStringList>("methods");
    // Only a session that was made is followed by session.end; a refused or unanswered one is sent
    // nothing more.
    QTest::newRow("session made") << 1
                                  << QStringList{QStringLiteral("session.new"),
                                                 QStringLiteral("session.end")};
    QTest::newRow("session refused") << 0 << QStringList{QStringLiteral("session.new")};
    QTest::newRow("no answer") << -1 << QStringList{QStringLiteral("session.new")};
}

void TestBiDi::stopWhileSessionAsked() {
    QFETCH(int, answer);
    QFETCH(QStringList, methods);
    HeldSessionServer firefox;
    QVERIFY(firefox.server.isListening());
    bidi::Browser browser;
    QSignalSpy stopped(&browser, &bidi::Browser::stopped);
    // Uses the port the server actually bound to.
    browser.start(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(firefox.server.serverPort())));
    // Polls, keeping the event loop running, until session.new has arrived and is being held.
    QTRY_VERIFY(!firefox.sessionId.isNull());

    // Stopping while session.new is pending must not finish at once: for 100 ms, stopped must not
    // be emitted and the connection must stay open.
    browser.stop();
    QTest::qWait(100);
    QCOMPARE(stopped.count(), 0);
    QVERIFY(!firefox.disconnected);

    // With -1 nothing is sent, so the browser has to give up on its own. The ten-second wait
    // allows for that.
    if (answer >= 0)
        firefox.answerSession(answer == 1);
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 10000);
    // The methods are compared in order, so session.end, if sent, must follow session.new, and
    // nothing else may be sent.
    QCOMPARE(firefox.methods, methods);
    // The connection closes only after stopped has been emitted.
    QTRY_VERIFY(firefox.disconnected);
}

QTEST_GUILESS_MAIN(TestBiDi)
#include "tst_bidi.moc"

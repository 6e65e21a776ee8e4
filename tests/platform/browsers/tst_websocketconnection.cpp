// The table of pending commands that both protocols' connections share,
// against a loopback WebSocket server that answers as the test says: replies
// matched by id, a command's own time-out, every pending command failed
// once when the connection drops, the commands of a page that went failed
// alone.
#include "platform/bidi/bidiconnection.h"
#include "platform/cdp/cdpconnection.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <memory>

namespace {

enum class Protocol { DevTools, BiDi };

// A browser that reads commands and answers only when told.
struct LoopbackBrowser {
    QWebSocketServer server{QStringLiteral("loopback"), QWebSocketServer::NonSecureMode};
    QWebSocket* client = nullptr;
    QList<QJsonObject> received;

    LoopbackBrowser() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            client = server.nextPendingConnection();
            // The server does not own the sockets it hands out.
            client->setParent(&server);
            QObject::connect(client, &QWebSocket::textMessageReceived, client,
                             [this](const QString& text) {
                                 received << QJsonDocument::fromJson(text.toUtf8()).object();
                             });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort())); }
    void say(const QJsonObject& message) {
        client->sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
};

// The reply of each protocol to command `id`.
QJsonObject success(Protocol protocol, int id, const QJsonObject& result) {
    if (protocol == Protocol::DevTools)
        return {{QStringLiteral("id"), id}, {QStringLiteral("result"), result}};
    return {{QStringLiteral("type"), QStringLiteral("success")},
            {QStringLiteral("id"), id},
            {QStringLiteral("result"), result}};
}

// What each protocol says when the page `scope` went away.
QJsonObject pageGone(Protocol protocol, const QString& scope) {
    if (protocol == Protocol::DevTools)
        return {{QStringLiteral("method"), QStringLiteral("Target.detachedFromTarget")},
                {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), scope}}}};
    return {{QStringLiteral("type"), QStringLiteral("event")},
            {QStringLiteral("method"), QStringLiteral("browsingContext.contextDestroyed")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("context"), scope}}}};
}

// One connection of either protocol, and the replies its commands got.
struct Client {
    Protocol protocol;
    // Declared first: the connection's last failures arrive while it is
    // destroyed.
    QList<std::pair<QString, browsers::Reply>> replies; // (tag, reply), in order of arrival
    std::unique_ptr<browsers::WebSocketConnection> connection;

    explicit Client(Protocol p)
        : protocol(p) {
        if (p == Protocol::DevTools)
            connection = std::make_unique<cdp::Connection>();
        else
            connection = std::make_unique<bidi::Connection>();
    }
    void send(const QString& tag, const QString& scope = {},
              int timeoutMs = browsers::WebSocketConnection::DefaultTimeoutMs) {
        auto done = [this, tag](const browsers::Reply& r) { replies.append({tag, r}); };
        const QString method = QStringLiteral("Test.") + tag;
        if (protocol == Protocol::DevTools)
            static_cast<cdp::Connection&>(*connection).send(method, {}, scope, done, timeoutMs);
        else
            static_cast<bidi::Connection&>(*connection).send(method, {}, done, scope, timeoutMs);
    }
    int count(const QString& tag) const {
        int n = 0;
        for (const auto& [t, r] : replies)
            n += t == tag;
        return n;
    }
};

} // namespace

class TstWebSocketConnection : public QObject {
    Q_OBJECT
private slots:
    void protocols_data();
    void repliesMatchedById_data() { protocols_data(); }
    void repliesMatchedById();
    void timeOut_data() { protocols_data(); }
    void timeOut();
    void failAllOnClose_data() { protocols_data(); }
    void failAllOnClose();
    void pageGoneFailsItsCommandsOnly_data() { protocols_data(); }
    void pageGoneFailsItsCommandsOnly();
    void notConnected_data() { protocols_data(); }
    void notConnected();

private:
    // Opens a connection of the row's protocol to `browser`.
    std::unique_ptr<Client> connected(LoopbackBrowser& browser);
};

void TstWebSocketConnection::protocols_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::newRow("DevTools") << Protocol::DevTools;
    QTest::newRow("BiDi") << Protocol::BiDi;
}

std::unique_ptr<Client> TstWebSocketConnection::connected(LoopbackBrowser& browser) {
    QFETCH(Protocol, protocol);
    auto client = std::make_unique<Client>(protocol);
    client->connection->open(browser.url(), 5000);
    if (!QTest::qWaitFor([&] { return client->connection->isOpen() && browser.client; }))
        return nullptr;
    return client;
}

void TstWebSocketConnection::repliesMatchedById() {
    LoopbackBrowser browser;
    std::unique_ptr<Client> c = connected(browser);
    QVERIFY(c);
    c->send(QStringLiteral("first"));
    c->send(QStringLiteral("second"));
    QTRY_COMPARE(browser.received.size(), 2);
    const int firstId = browser.received[0].value(QStringLiteral("id")).toInt();
    const int secondId = browser.received[1].value(QStringLiteral("id")).toInt();
    QVERIFY(firstId != secondId);
    QCOMPARE(browser.received[1].value(QStringLiteral("method")).toString(),
             QStringLiteral("Test.second"));
    // Answered the other way round.
    browser.say(success(c->protocol, secondId, {{QStringLiteral("n"), 2}}));
    browser.say(success(c->protocol, firstId, {{QStringLiteral("n"), 1}}));
    QTRY_COMPARE(c->replies.size(), 2);
    QCOMPARE(c->replies[0].first, QStringLiteral("second"));
    QCOMPARE(c->replies[0].second.result.value(QStringLiteral("n")).toInt(), 2);
    QCOMPARE(c->replies[1].first, QStringLiteral("first"));
    QCOMPARE(c->replies[1].second.result.value(QStringLiteral("n")).toInt(), 1);
    QVERIFY(c->replies[1].second.ok);
    QCOMPARE(c->connection->pendingCount(), 0);
}

void TstWebSocketConnection::timeOut() {
    LoopbackBrowser browser;
    std::unique_ptr<Client> c = connected(browser);
    QVERIFY(c);
    c->send(QStringLiteral("slow"), {}, 50);
    c->send(QStringLiteral("patient"));
    QTRY_COMPARE(c->count(QStringLiteral("slow")), 1);
    const browsers::Reply& r = c->replies[0].second;
    QVERIFY(!r.ok);
    QCOMPARE(r.code, browsers::WebSocketConnection::timeoutCode());
    QVERIFY2(r.error.contains(QStringLiteral("Test.slow")), qPrintable(r.error));
    // Its own time-out only: the other command still waits.
    QCOMPARE(c->connection->pendingCount(), 1);
    // A reply after the time-out finds nobody waiting.
    QTRY_COMPARE(browser.received.size(), 2);
    browser.say(success(c->protocol, browser.received[0].value(QStringLiteral("id")).toInt(), {}));
    browser.say(success(c->protocol, browser.received[1].value(QStringLiteral("id")).toInt(), {}));
    QTRY_COMPARE(c->count(QStringLiteral("patient")), 1);
    QCOMPARE(c->count(QStringLiteral("slow")), 1);
}

void TstWebSocketConnection::failAllOnClose() {
    LoopbackBrowser browser;
    std::unique_ptr<Client> c = connected(browser);
    QVERIFY(c);
    QSignalSpy closed(c->connection.get(), &browsers::WebSocketConnection::closed);
    c->send(QStringLiteral("a"));
    c->send(QStringLiteral("b"), QStringLiteral("page-1"));
    QTRY_COMPARE(browser.received.size(), 2);
    browser.client->close();
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(closed[0][1].toBool(), true); // it was open
    QCOMPARE(c->replies.size(), 2);
    for (const auto& [tag, r] : std::as_const(c->replies)) {
        QVERIFY(!r.ok);
        QCOMPARE(r.code, browsers::WebSocketConnection::connectionLostCode());
    }
    QCOMPARE(c->connection->pendingCount(), 0);
    QVERIFY(!c->connection->isOpen());
    // Nothing more arrives for them.
    QTest::qWait(50);
    QCOMPARE(c->replies.size(), 2);
}

void TstWebSocketConnection::pageGoneFailsItsCommandsOnly() {
    LoopbackBrowser browser;
    std::unique_ptr<Client> c = connected(browser);
    QVERIFY(c);
    c->send(QStringLiteral("onPage"), QStringLiteral("page-1"));
    c->send(QStringLiteral("onOtherPage"), QStringLiteral("page-2"));
    c->send(QStringLiteral("onBrowser"));
    QTRY_COMPARE(browser.received.size(), 3);
    browser.say(pageGone(c->protocol, QStringLiteral("page-1")));
    QTRY_COMPARE(c->replies.size(), 1);
    QCOMPARE(c->replies[0].first, QStringLiteral("onPage"));
    QVERIFY(!c->replies[0].second.ok);
    QCOMPARE(c->connection->pendingCount(), 2);
}

void TstWebSocketConnection::notConnected() {
    QFETCH(Protocol, protocol);
    Client c(protocol);
    c.send(QStringLiteral("early"));
    // Never answered from inside the call.
    QCOMPARE(c.replies.size(), 0);
    QTRY_COMPARE(c.replies.size(), 1);
    QVERIFY(!c.replies[0].second.ok);
    QCOMPARE(c.replies[0].second.code, browsers::WebSocketConnection::notConnectedCode());
    QCOMPARE(c.connection->pendingCount(), 0);
}

QTEST_MAIN(TstWebSocketConnection)
#include "tst_websocketconnection.moc"

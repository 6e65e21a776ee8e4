// When the browser session tries a browser again, against a loopback
// WebDriver BiDi server that answers as a Firefox without pages would: a
// lost connection is tried again until the browser is back, a window that
// keeps looking is told of a missing browser once and connects when it
// comes, and a command line that does not look is told once and left alone.
#include "platform/browsers/anybrowser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A Firefox with no pages open: it makes sessions and lists nothing.
struct LoopbackFirefox {
    QWebSocketServer server{QStringLiteral("loopback"), QWebSocketServer::NonSecureMode};
    QWebSocket* client = nullptr;
    int connections = 0;

    LoopbackFirefox() {
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            client = server.nextPendingConnection();
            client->setParent(&server);
            ++connections;
            QWebSocket* socket = client;
            QObject::connect(
                socket, &QWebSocket::textMessageReceived, socket, [socket](const QString& text) {
                    const QJsonObject command = QJsonDocument::fromJson(text.toUtf8()).object();
                    const QString method = command.value(QStringLiteral("method")).toString();
                    QJsonObject result;
                    if (method == QLatin1String("session.new"))
                        result = {{QStringLiteral("sessionId"), QStringLiteral("s1")},
                                  {QStringLiteral("capabilities"), QJsonObject{}}};
                    else if (method == QLatin1String("browsingContext.getTree"))
                        result = {{QStringLiteral("contexts"), QJsonArray{}}};
                    const QJsonObject reply{
                        {QStringLiteral("type"), QStringLiteral("success")},
                        {QStringLiteral("id"), command.value(QStringLiteral("id"))},
                        {QStringLiteral("result"), result}};
                    socket->sendTextMessage(
                        QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
                });
        });
    }
    bool listen(quint16 port = 0) { return server.listen(QHostAddress::LocalHost, port); }
    QString endpoint(quint16 port) const {
        return QStringLiteral("ws://127.0.0.1:%1/session").arg(port);
    }
};

// A loopback port nothing listens on now.
quint16 freePort() {
    QWebSocketServer probe(QStringLiteral("probe"), QWebSocketServer::NonSecureMode);
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestAnyBrowser : public QObject {
    Q_OBJECT
private slots:
    void lostConnectionIsTriedAgain();
    void lookingIsToldOnce_data();
    void lookingIsToldOnce();

private:
    QTemporaryDir m_data;
};

// A browser that went away is looked for again, at the same address, until
// it is back; nobody is told it is unreachable meanwhile.
void TestAnyBrowser::lostConnectionIsTriedAgain() {
    LoopbackFirefox firefox;
    QVERIFY(firefox.listen());
    const quint16 port = firefox.server.serverPort();
    browsers::AnyBrowser browser;
    browser.setReconnectInterval(50);
    QSignalSpy ready(&browser, &browsers::AnyBrowser::ready);
    QSignalSpy lost(&browser, &browsers::AnyBrowser::connectionLost);
    QSignalSpy unreachable(&browser, &browsers::AnyBrowser::unreachable);
    browser.start(firefox.endpoint(port), m_data.path());
    QVERIFY(ready.wait(5000));
    QCOMPARE(browser.protocol(), browsers::Protocol::BiDi);
    QVERIFY(browser.isConnected());

    // The browser quits: its server is gone for a while, then back.
    firefox.server.close();
    firefox.client->abort();
    QVERIFY(lost.wait(5000));
    QVERIFY(!browser.isConnected());
    QTest::qWait(300); // several tries find nobody
    QVERIFY(firefox.listen(port));
    QVERIFY(ready.wait(5000));
    QCOMPARE(ready.count(), 2);
    QCOMPARE(firefox.connections, 2);
    QVERIFY(browser.isConnected());
    QCOMPARE(unreachable.count(), 0);
}

void TestAnyBrowser::lookingIsToldOnce_data() {
    QTest::addColumn<bool>("keepLooking");
    QTest::newRow("a window keeps looking") << true;
    QTest::newRow("a command asks once") << false;
}

// No browser at the address: told once either way; a window keeps looking
// quietly and connects when the browser comes, a command does not.
void TestAnyBrowser::lookingIsToldOnce() {
    QFETCH(bool, keepLooking);
    const quint16 port = freePort();
    QVERIFY(port != 0);
    LoopbackFirefox firefox;
    browsers::AnyBrowser browser;
    browser.setKeepLooking(keepLooking);
    browser.setReconnectInterval(50);
    QSignalSpy ready(&browser, &browsers::AnyBrowser::ready);
    QSignalSpy unreachable(&browser, &browsers::AnyBrowser::unreachable);
    browser.start(firefox.endpoint(port), m_data.path());
    QVERIFY(unreachable.wait(5000));
    QTest::qWait(300); // a window looks several times meanwhile
    QVERIFY(firefox.listen(port));
    if (keepLooking) {
        QVERIFY(ready.wait(5000));
        QVERIFY(browser.isConnected());
    } else {
        QVERIFY(!ready.wait(500));
        QCOMPARE(firefox.connections, 0);
    }
    QCOMPARE(unreachable.count(), 1);
}

QTEST_GUILESS_MAIN(TestAnyBrowser)
#include "tst_anybrowser.moc"

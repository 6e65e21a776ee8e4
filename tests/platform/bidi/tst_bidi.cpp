// The pieces of the WebDriver BiDi backend that need no browser: reading a
// script.callFunction result, and the server file Firefox writes into its
// profile.
#include "platform/bidi/firefoxprofile.h"
#include "platform/bidi/scriptresult.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

class TestBiDi : public QObject {
    Q_OBJECT

private slots:
    void scriptResult_data();
    void scriptResult();
    void serverFile_data();
    void serverFile();
};

void TestBiDi::scriptResult_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << QByteArray(R"({"realm":"r","type":"success",)"
                                          R"("result":{"type":"string","value":"[1,2]"}})")
                            << true << QStringLiteral("[1,2]");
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
    QTest::newRow("string without value")
        << QByteArray(R"({"type":"success","result":{"type":"string"}})") << false
        << QStringLiteral("the page script returned no text");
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
    QTest::newRow("IPv6 loopback") << QByteArray(R"({"ws_host":"[::1]","ws_port":9222})")
                                   << QStringLiteral("ws://[::1]:9222/session");
    QTest::newRow("not loopback") << QByteArray(R"({"ws_host":"192.0.2.7","ws_port":9222})")
                                  << QString();
    QTest::newRow("port 0") << QByteArray(R"({"ws_host":"127.0.0.1","ws_port":0})") << QString();
    QTest::newRow("port too large")
        << QByteArray(R"({"ws_host":"127.0.0.1","ws_port":70000})") << QString();
    QTest::newRow("port as text") << QByteArray(R"({"ws_host":"127.0.0.1","ws_port":"9222"})")
                                  << QString();
    QTest::newRow("half written") << QByteArray(R"({"ws_host":"127.0.0.1","ws_)") << QString();
    QTest::newRow("missing") << QByteArray() << QString();
}

void TestBiDi::serverFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, url);
    QTemporaryDir profile;
    if (!content.isEmpty()) {
        QFile file(QDir(profile.path()).filePath(QStringLiteral("WebDriverBiDiServer.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const std::optional<QUrl> found = bidi::readBiDiServerFile(profile.path());
    QCOMPARE(found ? found->toString() : QString(), url);
}

QTEST_GUILESS_MAIN(TestBiDi)
#include "tst_bidi.moc"

// The release check: the file type table of first and last bytes, the size
// limit setting, and a check of a record's two download addresses against
// a loopback server with the report it gives.
#include "core/records/productrecord.h"
#include "core/validation/filetype.h"
#include "core/validation/releasecheck.h"
#include "loopbackhttpserver.h"
#include "platform/qt/qtdownloader.h"
#include "platform/settingsstore.h"

#include <QTest>

namespace {

QByteArray bytes(const char* data, qsizetype size) {
    return QByteArray(data, size);
}

QByteArray padded(QByteArray start, qsizetype size = 600) {
    start.resize(size, '\0');
    return start;
}

HttpReply serve(const QByteArray& path) {
    if (path == "/setup.exe") {
        HttpReply r = httpReply(200, {"Content-Length: 1000"});
        r.body = padded("MZ\x90", 1000);
        return r;
    }
    if (path == "/app.zip") {
        HttpReply r = httpReply(200, {"Content-Length: 3"});
        r.body = "abc"; // not a zip at all
        return r;
    }
    return httpReply(404, {"Content-Length: 9"});
}

} // namespace

class TestReleaseCheck : public QObject {
    Q_OBJECT

private slots:
    void fileTypes_data();
    void fileTypes();
    void sizeLimitSetting_data();
    void sizeLimitSetting();
    void progressLines_data();
    void progressLines();
    void checksBothAddresses();
    void noSecondAddressNoSecondDownload();
};

void TestReleaseCheck::fileTypes_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("type");

    const QByteArray none;
    QTest::newRow("Windows program")
        << padded("MZ\x90\x00") << none << "Windows program or installer (EXE)";
    QTest::newRow("MSI") << padded(bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) << none
                         << "Windows Installer package (MSI)";
    QTest::newRow("ZIP") << padded("PK\x03\x04") << none << "ZIP archive";
    QTest::newRow("empty ZIP") << padded("PK\x05\x06") << none << "ZIP archive (empty)";
    QTest::newRow("DMG by its trailer")
        << padded("\x78\xDA") << padded("koly\x00\x00\x00\x04", 512) << "macOS disk image (DMG)";
    QTest::newRow("koly not at the trailer's start")
        << padded("abcdef") << padded("xkoly", 512)
        << "unknown (first bytes 61 62 63 64 65 66 00 00)";
    QTest::newRow("zlib start without a trailer")
        << padded("\x78\x9C") << none << "zlib-compressed data (perhaps a compressed disk image)";
    QTest::newRow("ELF") << padded("\x7F"
                                   "ELF\x02\x01\x01")
                         << none << "ELF program (Linux)";
    QTest::newRow("AppImage") << padded(bytes("\x7F"
                                              "ELF\x02\x01\x01\x00"
                                              "AI\x02",
                                              11))
                              << none << "AppImage (Linux)";
    QTest::newRow("AppImage type 1") << padded(bytes("\x7F"
                                                     "ELF\x02\x01\x01\x00"
                                                     "AI\x01",
                                                     11))
                                     << none << "AppImage, old type 1 (Linux)";
    QTest::newRow("gzip") << padded("\x1F\x8B\x08") << none << "gzip archive (for example .tar.gz)";
    QTest::newRow("tar") << padded(QByteArray(257, 'x') + "ustar\x00"
                                                          "00")
                         << none << "tar archive";
    QTest::newRow("7z") << padded("7z\xBC\xAF\x27\x1C") << none << "7-Zip archive";
    QTest::newRow("RAR") << padded("Rar!\x1A\x07\x01") << none << "RAR archive";
    QTest::newRow("Debian package")
        << padded("!<arch>\ndebian-binary   ") << none << "Debian package";
    QTest::newRow("other ar archive") << padded("!<arch>\nlibfoo.o") << none << "ar archive";
    QTest::newRow("PDF") << padded("%PDF-1.7") << none << "PDF document";
    QTest::newRow("xz") << padded(bytes("\xFD"
                                        "7zXZ\x00",
                                        6))
                        << none << "xz archive";
    QTest::newRow("bzip2") << padded("BZh91AY") << none << "bzip2 archive";
    QTest::newRow("web page instead of the file")
        << QByteArray("\n  <!DOCTYPE html><html><body>Not found</body></html>") << none
        << "web page (HTML), not a program file";
    QTest::newRow("two bytes") << QByteArray("MZ") << none << "Windows program or installer (EXE)";
    QTest::newRow("one byte") << QByteArray("M") << none << "unknown (first bytes 4D)";
    QTest::newRow("empty") << QByteArray() << none << "empty";
}

void TestReleaseCheck::fileTypes() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    QFETCH(QString, type);
    QCOMPARE(describeFileType(head, tail), type);
}

void TestReleaseCheck::sizeLimitSetting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("limit");
    const qint64 fourGb = qint64(4) * 1024 * 1024 * 1024;
    QTest::newRow("missing") << QString() << fourGb;
    QTest::newRow("a number") << "1000000" << qint64(1000000);
    QTest::newRow("beyond 32 bits") << "10000000000" << qint64(10000000000);
    QTest::newRow("not a number") << "lots" << fourGb;
    QTest::newRow("zero") << "0" << fourGb;
    QTest::newRow("negative") << "-5" << fourGb;
}

void TestReleaseCheck::sizeLimitSetting() {
    QFETCH(QString, value);
    QFETCH(qint64, limit);
    MemorySettingsStore store;
    if (!value.isNull())
        store.write(QStringLiteral("DownloadSizeLimit"), value);
    QCOMPARE(downloadSizeLimit(store), limit);
}

void TestReleaseCheck::progressLines_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("line");
    QTest::newRow("known total") << qint64(12300000) << qint64(29100000) << 48700000.0
                                 << "42% 12.3 MB of 29.1 MB, 48.7 MB/s";
    QTest::newRow("unknown total") << qint64(999) << qint64(-1) << 0.0 << "999 bytes, 0 bytes/s";
    QTest::newRow("gigabytes") << qint64(4000000000) << qint64(4000000000) << 1500.0
                               << "100% 4.0 GB of 4.0 GB, 1.5 KB/s";
}

void TestReleaseCheck::progressLines() {
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(double, speed);
    QFETCH(QString, line);
    QCOMPARE(progressLine(DownloadProgress{received, total, speed}), line);
}

void TestReleaseCheck::checksBothAddresses() {
    LoopbackHttpServer server(serve);
    ProductRecord record;
    record.setText(Field::DownloadURL1, server.url(QStringLiteral("/setup.exe")));
    record.setText(Field::DownloadURL2, server.url(QStringLiteral("/missing.zip")));
    record.setText(Field::FileSize, QStringLiteral("1000"));
    const auto addresses = ReleaseCheck::addresses(record);
    QCOMPARE(addresses.size(), 2);

    QtDownloader downloader;
    QObject context;
    ReleaseCheckResult result;
    bool done = false;
    QList<int> files;
    ReleaseCheck::run(
        addresses, downloader, &context,
        [&](int file, const DownloadProgress&) {
            if (files.isEmpty() || files.last() != file)
                files << file;
        },
        [&](const ReleaseCheckResult& r) {
            result = r;
            done = true;
        });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 30000));
    QCOMPARE(result.files.size(), 2);
    QVERIFY(!result.allComplete());
    QCOMPARE(files, QList<int>{0});

    const ReleaseFileCheck& first = result.files[0];
    QVERIFY(first.sizeMatches(QStringLiteral("1000")));
    QVERIFY(!first.sizeMatches(QStringLiteral("999")));
    QCOMPARE(releaseFileReport(first, QStringLiteral(" 1000 ")),
             QStringLiteral("D/L URL 1: %1\n"
                            "  size: 1000 bytes (1.0 KB)\n"
                            "  SHA-256: %2\n"
                            "  file type: Windows program or installer (EXE)\n"
                            "  the size field matches\n")
                 .arg(server.url(QStringLiteral("/setup.exe")),
                      QString::fromLatin1(first.download.sha256.toHex())));
    QVERIFY(releaseFileReport(first, QStringLiteral("900"))
                .endsWith(QStringLiteral("  the size field says 900, the file has 1000 bytes\n")));
    QCOMPARE(releaseFileReport(result.files[1], QStringLiteral("1000")),
             QStringLiteral("D/L URL 2: %1\n  not downloaded: the server answered 404 Not Found\n")
                 .arg(server.url(QStringLiteral("/missing.zip"))));
    QCOMPARE(storeSizeQuestion(1000, QString()),
             QStringLiteral("The file has 1000 bytes; the size field says nothing. Store 1000 in "
                            "the size field?"));
}

void TestReleaseCheck::noSecondAddressNoSecondDownload() {
    ProductRecord record;
    QVERIFY(ReleaseCheck::addresses(record).isEmpty());
    record.setText(Field::DownloadURL2, QStringLiteral("http://127.0.0.1:1/b.zip"));
    QVERIFY(ReleaseCheck::addresses(record).isEmpty()); // no first address, nothing
    record.setText(Field::DownloadURL1, QStringLiteral(" http://127.0.0.1:1/a.zip "));
    record.setText(Field::DownloadURL2, QString());
    const auto addresses = ReleaseCheck::addresses(record);
    QCOMPARE(addresses.size(), 1);
    QCOMPARE(addresses[0].first, QStringLiteral("D/L URL 1"));
    QCOMPARE(addresses[0].second, QStringLiteral("http://127.0.0.1:1/a.zip"));
}

QTEST_GUILESS_MAIN(TestReleaseCheck)
#include "tst_releasecheck.moc"

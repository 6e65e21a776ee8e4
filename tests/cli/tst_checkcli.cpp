// `formhawk check-download` and `formhawk check-pad` run in the test's own
// process against a loopback server: reports, progress, exit codes and the
// stored size.
#include "core/exchange/padwriter.h"
#include "core/records/productrecord.h"
#include "inprocesscli.h"
#include "loopbackhttpserver.h"
#include "testfiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

namespace {

using Run = CliRun;

// Starts with the bytes "MZ" and is padded with 'x' to 1000 bytes. That length matches the
// Content-Length that serve sends and the "1000" size field of record 1. downloadMatchingSize
// expects these bytes to be reported as an EXE.
QByteArray installer() {
    QByteArray bytes("MZ\x90\x00", 4);
    bytes.resize(1000, 'x');
    return bytes;
}

// Builds a record named "Zip Wizard", version 4.0.1, with the given download URL, size field text
// and PAD URL. initTestCase writes three of these and makes a fourth as the hosted PAD.
ProductRecord releaseRecord(const QString& downloadUrl, const QString& size,
                            const QString& padUrl) {
    ProductRecord r;
    r.setText(Field::ProductName, QStringLiteral("Zip Wizard"));
    r.setText(Field::Version, QStringLiteral("4.0.1"));
    r.setText(Field::DownloadURL1, downloadUrl);
    r.setText(Field::FileSize, size);
    r.setText(Field::PadURL, padUrl);
    return r;
}

// Gives the record's raw ProductRecord::Size bytes, so joining several gives a programs.dat image
// with records in order.
QByteArray bytesOf(const ProductRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
}

// n is 1-based: record 2 starts at byte ProductRecord::Size. Nothing checks the bounds, so
// storeSize checks the file's length before calling this.
ProductRecord recordAt(const QByteArray& file, int n) {
    ProductRecord r;
    std::memcpy(r.bytes.data(), file.constData() + (n - 1) * ProductRecord::Size,
                ProductRecord::Size);
    return r;
}

// The PAD file on the site: the one record 1 exports, with an older version.
QByteArray hostedPad;

// Answers the loopback server. Only "/setup.exe" (the installer) and "/pad.xml" (hostedPad) exist.
// Any other path, such as record 3's "/gone.exe", gets a 404.
HttpReply serve(const QByteArray& path) {
    if (path == "/setup.exe") {
        HttpReply r = httpReply(200, {"Content-Length: 1000"});
        r.body = installer();
        return r;
    }
    if (path == "/pad.xml") {
        // The length is read when the request arrives, so it reflects the hostedPad that
        // initTestCase wrote before any test ran.
        HttpReply r = httpReply(200, {"Content-Length: " + QByteArray::number(hostedPad.size())});
        r.body = hostedPad;
        return r;
    }
    return httpReply(404, {"Content-Length: 9"});
}

} // namespace

// Every slot except storeSize runs against the one data folder m_dir, whose programs.dat keeps the
// sizes 1000, 999 and 1000 for records 1 to 3.
class TestCheckCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void downloadMatchingSize();
    void downloadOtherSize();
    void storeSize();
    void downloadFails();
    void hostedPadDiffers();
    void usage_data();
    void usage();

private:
    // Puts "--data-dir m_dir" ahead of the command name, so the run never reads the user's default
    // folder.
    QStringList command(const QString& name, const QStringList& args) const {
        return QStringList{QStringLiteral("--data-dir"), m_dir.path(), name} + args;
    }
    std::unique_ptr<LoopbackHttpServer> m_server;
    QTemporaryDir m_dir;
};

void TestCheckCli::initTestCase() {
    // The server is made once for the whole class, so the URLs stored in programs.dat stay valid
    // on its port for every slot.
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
    QVERIFY(m_dir.isValid());
    const QString setup = m_server->url(QStringLiteral("/setup.exe"));
    const QString pad = m_server->url(QStringLiteral("/pad.xml"));
    const ProductRecord first = releaseRecord(setup, QStringLiteral("1000"), pad);
    // Record 1 has a size that matches; record 2 says 999 for the same 1000-byte file; record 3
    // points at a path that answers 404 and has no PAD URL.
    QVERIFY(writeAll(m_dir.filePath(QStringLiteral("programs.dat")),
                     bytesOf(first) + bytesOf(releaseRecord(setup, QStringLiteral("999"), pad)) +
                         bytesOf(releaseRecord(m_server->url(QStringLiteral("/gone.exe")),
                                               QStringLiteral("1000"), QString()))));
    // The copy differs from record 1 only in its version (4.0.0 against 4.0.1). Written as PAD XML
    // into hostedPad, it makes check-pad 1 report exactly one differing element.
    ProductRecord older = first;
    older.setText(Field::Version, QStringLiteral("4.0.0"));
    QBuffer buffer(&hostedPad);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(writePad(older, QString(), buffer));
}

// The report goes to stdout and the progress to stderr. The progress lines start with '\r' to
// redraw, and 1000 bytes show as "1.0 KB".
void TestCheckCli::downloadMatchingSize() {
    const Run r = runInProcess(command(QStringLiteral("check-download"), {QStringLiteral("1")}));
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(installer(), QCryptographicHash::Sha256).toHex());
    QCOMPARE(r.out, QStringLiteral("D/L URL 1: %1\n"
                                   "  size: 1000 bytes (1.0 KB)\n"
                                   "  SHA-256: %2\n"
                                   "  file type: Windows program or installer (EXE)\n"
                                   "  the size field matches\n")
                        .arg(m_server->url(QStringLiteral("/setup.exe")), sha));
    QVERIFY2(r.err.contains(QStringLiteral("\rD/L URL 1: 100% 1.0 KB of 1.0 KB, ")),
             qPrintable(r.err));
    QVERIFY(r.err.endsWith(QLatin1Char('\n')));
    // The progress may be redrawn many times, but the completed line appears only once.
    QCOMPARE(r.err.count(QStringLiteral("100%")), 1); // the last line once
    QCOMPARE(r.exitCode, 0);
}

// A size field that disagrees with the download is a check result, not an error: the report ends
// with the difference and the exit code is 3.
void TestCheckCli::downloadOtherSize() {
    const Run r = runInProcess(command(QStringLiteral("check-download"), {QStringLiteral("2")}));
    QVERIFY2(r.out.endsWith(QStringLiteral("  the size field says 999, the file has 1000 bytes\n")),
             qPrintable(r.out + QString::number(r.exitCode) + r.err));
    QCOMPARE(r.exitCode, 3);
}

// Works on a copy in its own folder, so record 2 in m_dir keeps 999 for downloadOtherSize.
void TestCheckCli::storeSize() {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("programs.dat"));
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("programs.dat")), data));
    const Run r =
        runInProcess({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("check-download"),
                      QStringLiteral("2"), QStringLiteral("--store-size")});
    QVERIFY2(r.out.endsWith(QStringLiteral("Stored 1000 in the size field of record 2.\n")),
             qPrintable(r.out + r.err));
    QCOMPARE(r.exitCode, 0);
    const QByteArray saved = readAll(data);
    // The file still holds exactly three records, so recordAt below stays inside it. Record 2 now
    // says 1000, and records 1 and 3 keep their 1000.
    QCOMPARE(saved.size(), 3 * ProductRecord::Size);
    QCOMPARE(recordAt(saved, 2).text(Field::FileSize), QStringLiteral("1000"));
    QCOMPARE(recordAt(saved, 1).text(Field::FileSize), QStringLiteral("1000"));
    QCOMPARE(recordAt(saved, 3).text(Field::FileSize), QStringLiteral("1000"));
}

// A 404 is reported on stdout as a check result with exit code 3. check-pad on a record without a
// PAD URL is an error on stderr with exit code 1.
void TestCheckCli::downloadFails() {
    const Run r = runInProcess(command(QStringLiteral("check-download"), {QStringLiteral("3")}));
    QCOMPARE(r.out,
             QStringLiteral("D/L URL 1: %1\n  not downloaded: the server answered 404 Not Found\n")
                 .arg(m_server->url(QStringLiteral("/gone.exe"))));
    QCOMPARE(r.exitCode, 3);
    const Run pad = runInProcess(command(QStringLiteral("check-pad"), {QStringLiteral("3")}));
    QCOMPARE(pad.err, QStringLiteral("formhawk: The record has no PAD URL.\n"));
    QCOMPARE(pad.exitCode, 1);
}

// Only Program_Version differs between the hosted PAD and record 1, so the count is "1 element"
// and the exit code is 3.
void TestCheckCli::hostedPadDiffers() {
    const Run r = runInProcess(command(QStringLiteral("check-pad"), {QStringLiteral("1")}));
    QCOMPARE(r.out,
             QStringLiteral("The PAD file on your site differs from the record in 1 element:\n"
                            "  Program_Version: the PAD file on your site says 4.0.0, the "
                            "record 4.0.1\n"));
    QCOMPARE(r.exitCode, 3);
}

// Each row is a malformed command line. usage expects exit code 2 and nothing on stdout.
void TestCheckCli::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("check-download without a number") << QStringList{"check-download"};
    QTest::newRow("check-pad with two numbers") << QStringList{"check-pad", "1", "2"};
    QTest::newRow("check-pad with --store-size") << QStringList{"check-pad", "1", "--store-size"};
}

void TestCheckCli::usage() {
    QFETCH(QStringList, args);
    const Run r = runInProcess(QStringList{QStringLiteral("--data-dir"), m_dir.path()} + args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCheckCli)
#include "tst_checkcli.moc"

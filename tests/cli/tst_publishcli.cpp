// `formhawk export-winget`, `export-appstream`, `export-scoop` and `listing`
// run as separate processes: the hash downloaded when it is missing, the
// proposals said on standard error, missing values and broken rules with
// their exit codes, and the facts set and confirmed.
#include "core/records/productrecord.h"
#include "loopbackhttpserver.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runFormhawk(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("FORMHAWK_BINARY"), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QByteArray installer() {
    QByteArray bytes("MZ\x90\x00", 4);
    bytes.resize(2000, 'x');
    return bytes;
}

HttpReply serve(const QByteArray& path) {
    if (path == "/zw-x64.exe") {
        HttpReply r = httpReply(200, {"Content-Length: 2000"});
        r.body = installer();
        return r;
    }
    return httpReply(404, {"Content-Length: 9"});
}

QByteArray bytesOf(const ProductRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
}

} // namespace

class TestPublishCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wingetDownloadsTheMissingHash();
    void confirmedProposalIsNotSaid();
    void appStreamToStandardOutput();
    void missingValueNamed();
    void brokenRuleListed();
    void downloadFails();
    void usage_data();
    void usage();

private:
    QStringList command(const QString& name, const QStringList& args) const {
        return QStringList{QStringLiteral("--data-dir"), m_dir.path(), name} + args;
    }
    std::unique_ptr<LoopbackHttpServer> m_server;
    QTemporaryDir m_dir;
};

void TestPublishCli::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
    QVERIFY(m_dir.isValid());
    const QString setup = m_server->url(QStringLiteral("/zw-x64.exe"));
    ProductRecord noCompanyUrl = publishableRecord(setup);
    noCompanyUrl.setText(Field::ProductName, QStringLiteral("Unzipper"));
    noCompanyUrl.setText(Field::CompanyURL, QString());
    ProductRecord fullStop = publishableRecord(setup);
    fullStop.setText(Field::ProductName, QStringLiteral("Zipper"));
    fullStop.setText(Field::ShortDesc, QStringLiteral("Packs archives."));
    ProductRecord gone = publishableRecord(m_server->url(QStringLiteral("/gone.exe")));
    gone.setText(Field::ProductName, QStringLiteral("Gone"));
    QVERIFY(writeAll(m_dir.filePath(QStringLiteral("programs.dat")),
                     bytesOf(publishableRecord(setup)) + bytesOf(noCompanyUrl) + bytesOf(fullStop) +
                         bytesOf(gone)));
}

void TestPublishCli::wingetDownloadsTheMissingHash() {
    QTemporaryDir out;
    const Run r = runFormhawk(command(QStringLiteral("export-winget"),
                                      {QStringLiteral("1"), QStringLiteral("-o"), out.path()}));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QStringLiteral("Downloading D/L URL 1 for its SHA-256: %1\n"
                                   "Proposed package identifier used: TarnTools.ZipWizard (from "
                                   "the company and product names).\n"
                                   "Proposed SPDX licence id used: LicenseRef-Proprietary (from "
                                   "the program type \"Shareware\").\n"
                                   "Proposed architecture of D/L URL 1 used: x64 (from the file "
                                   "the download check found).\n"
                                   "Proposed installer type of D/L URL 1 used: exe (from the file "
                                   "the download check found).\n")
                        .arg(m_server->url(QStringLiteral("/zw-x64.exe"))));
    const QDir dir(out.path());
    QCOMPARE(r.out, QStringLiteral("Wrote %1\nWrote %2\nWrote %3\n")
                        .arg(dir.filePath(QStringLiteral("TarnTools.ZipWizard.yaml")),
                             dir.filePath(QStringLiteral("TarnTools.ZipWizard.locale.en-US.yaml")),
                             dir.filePath(QStringLiteral("TarnTools.ZipWizard.installer.yaml"))));
    const QByteArray sha =
        QCryptographicHash::hash(installer(), QCryptographicHash::Sha256).toHex().toUpper();
    const QByteArray manifest =
        readAll(dir.filePath(QStringLiteral("TarnTools.ZipWizard.installer.yaml")));
    QVERIFY2(manifest.contains("InstallerSha256: " + sha + '\n') ||
                 manifest.contains("InstallerSha256: \"" + sha + "\"\n"),
             manifest.constData());

    // The hash is kept: the next export downloads nothing.
    const Run again = runFormhawk(command(QStringLiteral("export-winget"),
                                          {QStringLiteral("1"), QStringLiteral("-o"), out.path()}));
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(!again.err.contains(QStringLiteral("Downloading")), qPrintable(again.err));
    const Run listing = runFormhawk(command(QStringLiteral("listing"), {QStringLiteral("1")}));
    QVERIFY2(listing.out.contains(
                 QStringLiteral("installer-sha256:1\t%1\n").arg(QString::fromLatin1(sha))),
             qPrintable(listing.out));
}

void TestPublishCli::confirmedProposalIsNotSaid() {
    const Run before = runFormhawk(command(QStringLiteral("listing"), {QStringLiteral("1")}));
    QVERIFY2(before.out.startsWith(QStringLiteral(
                 "package-identifier\tTarnTools.ZipWizard\t(proposed from the company and "
                 "product names)\n")),
             qPrintable(before.out));
    const Run set = runFormhawk(command(QStringLiteral("listing"),
                                        {QStringLiteral("1"), QStringLiteral("--confirm"),
                                         QStringLiteral("package-identifier"),
                                         QStringLiteral("--set"), QStringLiteral("license=Zlib")}));
    QCOMPARE(set.exitCode, 0);
    QVERIFY2(set.out.startsWith(QStringLiteral("package-identifier\tTarnTools.ZipWizard\n"
                                               "app-id\texample.tarntools.ZipWizard\t(proposed "
                                               "from the company URL and the product name)\n"
                                               "license\tZlib\n")),
             qPrintable(set.out));
    const Run scoop = runFormhawk(command(QStringLiteral("export-scoop"), {QStringLiteral("1")}));
    QCOMPARE(scoop.exitCode, 0);
    QCOMPARE(scoop.err, QString());
    QVERIFY2(scoop.out.contains(QStringLiteral("\"license\": \"Zlib\"")), qPrintable(scoop.out));
}

void TestPublishCli::appStreamToStandardOutput() {
    const Run r = runFormhawk(command(QStringLiteral("export-appstream"), {QStringLiteral("1")}));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")),
             qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("<id>example.tarntools.ZipWizard</id>")));
    QCOMPARE(r.err, QStringLiteral("Proposed application id used: example.tarntools.ZipWizard "
                                   "(from the company URL and the product name).\n"));
}

void TestPublishCli::missingValueNamed() {
    const Run r = runFormhawk(command(QStringLiteral("export-appstream"), {QStringLiteral("2")}));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.endsWith(QStringLiteral(
                 "formhawk: Cannot write the AppStream metainfo file: the application id is "
                 "missing. Set a value with: formhawk listing 2 --set NAME=VALUE\n")),
             qPrintable(r.err));
}

void TestPublishCli::brokenRuleListed() {
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("zipper.metainfo.xml"));
    const Run r = runFormhawk(command(QStringLiteral("export-appstream"),
                                      {QStringLiteral("3"), QStringLiteral("-o"), file}));
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QStringLiteral("1 problem was found:\n\n"
                                   "* The short description must not end with a full stop in "
                                   "AppStream\n"
                                   "Nothing was written.\n"));
    QVERIFY(!QFile::exists(file));
}

void TestPublishCli::downloadFails() {
    const Run r = runFormhawk(command(QStringLiteral("export-scoop"), {QStringLiteral("4")}));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.endsWith(QStringLiteral(
                 "formhawk: D/L URL 1 could not be downloaded: the server answered 404 Not "
                 "Found\n")),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestPublishCli::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("export-winget without -o") << QStringList{"export-winget", "1"} << 2;
    QTest::newRow("export-scoop without a number") << QStringList{"export-scoop"} << 2;
    QTest::newRow("export-appstream with two numbers")
        << QStringList{"export-appstream", "1", "2"} << 2;
    QTest::newRow("listing with an unknown fact")
        << QStringList{"listing", "1", "--set", "colour=red"} << 2;
    QTest::newRow("listing of a second download that is not there")
        << QStringList{"listing", "1", "--set", "architecture:2=x86"} << 1;
    QTest::newRow("export of a record that is not there") << QStringList{"export-scoop", "9"} << 1;
}

void TestPublishCli::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run r = runFormhawk(QStringList{QStringLiteral("--data-dir"), m_dir.path()} + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestPublishCli)
#include "tst_publishcli.moc"

// `formhawk validate` run in the test's own process against a loopback
// server: its output and exit codes.
#include "core/records/productrecord.h"
#include "inprocesscli.h"
#include "loopbackhttpserver.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Run = CliRun;

HttpReply serve(const QByteArray& path) {
    if (path == "/missing.png")
        return httpReply(404);
    return httpReply(200, {"Content-Length: 100"});
}

ProductRecord completeRecord(const LoopbackHttpServer& server) {
    ProductRecord r;
    r.setText(Field::CompanyName, QStringLiteral("Tarnwick & Sons"));
    r.setText(Field::Phone, QStringLiteral("+1 555 0100"));
    r.setText(Field::City, QStringLiteral("Springfield"));
    r.setText(Field::Country, QStringLiteral("USA"));
    r.setText(Field::ProgramType, QStringLiteral("Freeware"));
    r.setText(Field::SubmitType, QStringLiteral("New Release"));
    r.setText(Field::InstallSupport, QStringLiteral("Install & Uninstall support"));
    r.setText(Field::Category, QStringLiteral("Business::Other"));
    r.setText(Field::Author, QStringLiteral("Ada"));
    r.setText(Field::Email, QStringLiteral("ada@example.com"));
    r.setText(Field::ProductName, QStringLiteral("Zip Wizard"));
    r.setText(Field::Version, QStringLiteral("2.1"));
    r.setText(Field::FileSize, QStringLiteral("100"));
    r.setFileDate(45000);
    r.setText(Field::ShortDesc, QStringLiteral("Zips."));
    r.setText(Field::LongDesc, QStringLiteral("Zips files."));
    r.setText(Field::Platforms, QStringLiteral("Win98,WinXP"));
    r.setText(Field::Keywords, QStringLiteral("zip"));
    r.setText(Field::Price, QStringLiteral("0"));
    // Addresses of the forms the PAD rules want (a picture, a PAD file, a
    // download by their extensions).
    const std::pair<Field, const char*> urls[]{
        {Field::CompanyURL, "/"},           {Field::ProductURL, "/zip"},
        {Field::DownloadURL1, "/zip.zip"},  {Field::DownloadURL2, "/zip2.zip"},
        {Field::ScreenshotURL, "/zip.png"}, {Field::PadURL, "/zip.xml"},
        {Field::IconURL, "/icon.png"},      {Field::OrderURL, "/buy"}};
    for (const auto& [f, path] : urls)
        r.setText(f, server.url(QLatin1String(path)));
    return r;
}

QByteArray bytesOf(const ProductRecord& r) {
    return QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
}

} // namespace

class TestValidateCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noProblems();
    void problems();
    void withoutNetwork();
    void padRulesOf311();
    void exitCodes_data();
    void exitCodes();
    void missingDataFile();

private:
    // Judged by the PAD 4.0 rules unless `version` says otherwise.
    QStringList validate(const QStringList& args,
                         const QString& version = QStringLiteral("4.0")) const {
        return QStringList{QStringLiteral("--data-dir"), m_dir.path(), QStringLiteral("validate")} +
               args +
               (version.isEmpty() ? QStringList()
                                  : QStringList{QStringLiteral("--pad-version"), version});
    }
    std::unique_ptr<LoopbackHttpServer> m_server;
    QTemporaryDir m_dir;
};

void TestValidateCli::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
    QVERIFY(m_dir.isValid());
    ProductRecord faulty = completeRecord(*m_server);
    faulty.setText(Field::Phone, QString());
    faulty.setText(Field::Platforms, QStringLiteral("Win98, WinXP"));
    faulty.setText(Field::IconURL, m_server->url(QStringLiteral("/missing.png")));
    QVERIFY(writeAll(m_dir.filePath(QStringLiteral("programs.dat")),
                     bytesOf(completeRecord(*m_server)) + bytesOf(faulty)));
}

void TestValidateCli::noProblems() {
    const qsizetype before = m_server->requests().size();
    const Run r = runInProcess(validate({QStringLiteral("1")}));
    QCOMPARE(r.err, QString());
    QCOMPARE(
        r.out,
        QStringLiteral(
            "No problems detected\n\nThe product details appear to meet the "
            "PAD standards, and the URLs seem to be valid.\n"
            "\nNote: PublisherID and AppID are handed out by a PAD repository; they are left empty "
            "and not counted as problems until you enter them in the PAD Files dialog.\n"));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(m_server->requests().size() - before, 8);
}

void TestValidateCli::problems() {
    const Run r = runInProcess(validate({QStringLiteral("2")}));
    QCOMPARE(r.err, QString());
    QCOMPARE(
        r.out,
        QStringLiteral(
            "Zip Wizard: 2 problems were found:\n\n"
            "* No Phone Number.\n"
            "* Icon URL not found (have you uploaded the file to the web?).\n"
            "\nNote: PublisherID and AppID are handed out by a PAD repository; they are left empty "
            "and not counted as problems until you enter them in the PAD Files dialog.\n"));
    QCOMPARE(r.exitCode, 3);
}

void TestValidateCli::withoutNetwork() {
    const qsizetype before = m_server->requests().size();
    const Run clean = runInProcess(validate({QStringLiteral("--no-network"), QStringLiteral("1")}));
    QCOMPARE(
        clean.out,
        QStringLiteral(
            "No problems detected\n\nThe product details appear to meet "
            "the PAD standards; the URLs were not checked "
            "(--no-network).\n"
            "\nNote: PublisherID and AppID are handed out by a PAD repository; they are left empty "
            "and not counted as problems until you enter them in the PAD Files dialog.\n"));
    QCOMPARE(clean.exitCode, 0);
    const Run faulty =
        runInProcess(validate({QStringLiteral("2"), QStringLiteral("--no-network")}));
    QCOMPARE(
        faulty.out,
        QStringLiteral(
            "Zip Wizard: 1 problem was found:\n\n"
            "* No Phone Number.\n"
            "\nNote: PublisherID and AppID are handed out by a PAD repository; they are left empty "
            "and not counted as problems until you enter them in the PAD Files dialog.\n"
            "\nThe URLs were not checked (--no-network).\n"));
    QCOMPARE(faulty.exitCode, 3);
    QCOMPARE(m_server->requests().size(), before);
}

void TestValidateCli::padRulesOf311() {
    // The PadVersion setting's default: the 3.11 file writes month and day
    // without a leading zero and no expiry flag, which the rules refuse.
    const Run r = runInProcess(validate({QStringLiteral("1"), QStringLiteral("--no-network")}, {}));
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.out.startsWith(QStringLiteral(
                 "Zip Wizard: 2 problems were found:\n\n"
                 "The PAD 3.11 file of this product breaks these rules of the PAD format:\n"
                 "* Release month: \"3\" does not meet the rule \"2 digits 01-12\".\n"
                 "* Has expire information: \"\" does not meet the rule \"Y, y, N, or n\".\n")),
             qPrintable(r.out));
    const Run wrong = runInProcess(validate({QStringLiteral("1")}, QStringLiteral("5")));
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.err.contains(QStringLiteral("--pad-version is 3.11 or 4.0")));
}

void TestValidateCli::exitCodes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("no record number") << QStringList{} << 2 << "validate needs one record number";
    QTest::newRow("two record numbers")
        << QStringList{"1", "2"} << 2 << "validate needs one record number";
    QTest::newRow("not a number") << QStringList{"one"} << 2 << "'one' is not a record number";
    QTest::newRow("unknown option")
        << QStringList{"1", "--offline"} << 2 << "unknown option '--offline'";
    QTest::newRow("out of range") << QStringList{"3"} << 1
                                  << "Record 3 is out of range: there are 2 records.";
}

void TestValidateCli::exitCodes() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const Run r = runInProcess(validate(args));
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void TestValidateCli::missingDataFile() {
    QTemporaryDir empty;
    const Run none = runInProcess({QStringLiteral("--data-dir"), empty.path(),
                                   QStringLiteral("validate"), QStringLiteral("1")});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.err.contains(QStringLiteral("There is no data file")));
}

QTEST_GUILESS_MAIN(TestValidateCli)
#include "tst_validatecli.moc"

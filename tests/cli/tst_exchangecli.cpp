// The exchange commands of the command line, run in the test's own process,
// and the running-window lock that import-pad respects. What only a process
// shows (standard output as a file, the lock found whatever runtime folder
// the program is given) is run as a separate process.
#include "core/instancelock.h"
#include "inprocesscli.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Result of one command. exitCode stays -1 when runProgram gives up waiting, so any comparison
// with an expected code then fails. rawOut holds the bytes of standard output; only runProgram
// fills it with what was actually read.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray rawOut;
};

// How a command is run: its data folder (the test's folder when empty),
// working folder (the same), locale and, for the program started as a
// process, its runtime folder.
struct RunOptions {
    // run turns this name into a QLocale for the in-process command, and runProgram sets it as
    // LC_ALL and LANG. The default "C" keeps the output free of regional formatting.
    QString locale = QStringLiteral("C");
    QString dataDir;
    QString workDir;
    // Only runProgram uses this. When it is empty, the child inherits the XDG_RUNTIME_DIR that
    // initTestCase set to m_runtime.
    QString runtimeDir;
};

// The type of what is at `path` (S_IFREG, S_IFIFO ...), 0 when nothing.
mode_t nodeType(const QString& path) {
    // lstat rather than stat, so a symbolic link reports itself and not its target. The buffer is
    // zeroed before the call.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // The S_IFMT mask drops the permission bits. A FIFO made with mode 0600 thus yields S_IFIFO
    // alone, which is what outputTargets compares against.
    return status.st_mode & S_IFMT;
}

// Reads an expected-output file from the exchange folder under the directory named by
// FORMHAWK_FIXTURES.
QByteArray fixture(const QString& name) {
    return readAll(qEnvironmentVariable("FORMHAWK_FIXTURES") + QStringLiteral("/exchange/") + name);
}

// Concatenates the raw bytes of each record, ProductRecord::Size bytes apiece. Two records give 2
// * Size bytes, the programs.dat layout the tests write and compare.
QByteArray imageOf(const QList<ProductRecord>& records) {
    QByteArray bytes;
    for (const ProductRecord& r : records)
        bytes += QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
    return bytes;
}

// A process that has ended, so that its number names no running process.
qint64 endedProcessId() {
    // Starts the program with --version, which ends by itself, and takes its process number while
    // it runs. It returns 0 when the program cannot start, and callers check for a number above 0.
    QProcess p;
    p.start(qEnvironmentVariable("FORMHAWK_BINARY"), {QStringLiteral("--version")});
    if (!p.waitForStarted())
        return 0;
    const qint64 pid = p.processId();
    // Waiting for the end means the returned number belongs to no living child of this test. A
    // lock naming it should then count as left behind.
    p.waitForFinished();
    return pid;
}

} // namespace

// Each private slot is one test. QtTest calls initTestCase once, then init before every test
// function and before every row of a data-driven one.
class TestExchangeCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void exportPad();
    void exportPadDefaults();
    void exportCsv();
    void report();
    void importPad();
    void importPadStoredName();
    void importPadCreatesTheDataFile_data();
    void importPadCreatesTheDataFile();
    void defaultPadNameIsAPlainFileName_data();
    void defaultPadNameIsAPlainFileName();
    void outputTargets_data();
    void outputTargets();
    void importPadRefusals_data();
    void importPadRefusals();
    void importRefusedWhileAWindowRuns();
    void windowRunning();
    void usageErrors_data();
    void usageErrors();

private:
    // Shorthand for the common case where only the locale differs from the defaults.
    Run run(const QStringList& args, const QString& locale = QStringLiteral("C"));
    // Runs the command inside this process with the test's data folder and settings file.
    Run run(const QStringList& args, const RunOptions& options);
    // The same, with the program started as a process.
    Run runProgram(const QStringList& args, const RunOptions& options = {});
    // Path of a name inside the per-test data folder, which init empties before each test.
    QString data(const QString& name) const { return m_dir.filePath(name); }

    // Set as XDG_RUNTIME_DIR for the whole run, so any runtime files stay in a temporary folder.
    QTemporaryDir m_runtime;
    // Set as XDG_CONFIG_HOME. The settings file lives at Tarnwick/Formhawk.ini inside it.
    QTemporaryDir m_config;
    QTemporaryDir m_dir;
    // The two-record image written as programs.dat before every test. Tests compare against it to
    // show that a refused command changed nothing.
    QByteArray m_image;
};

void TestExchangeCli::initTestCase() {
    // The environment is set once here, before any command runs, so in-process runs and started
    // programs alike see these folders.
    QVERIFY(m_runtime.isValid());
    // The lock and the settings of this test only, never the user's.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // A default-constructed record becomes record 2. That is why list shows "2\t\t" and export-csv
    // reports 2 records.
    const ProductRecord empty;
    m_image = imageOf({fullRecord(), empty});
}

void TestExchangeCli::init() {
    // Empties the data folder instead of making a new one, so its path stays the same for every
    // test.
    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A symbolic link to a folder is removed as a link and not followed. Cleaning therefore
        // never deletes anything outside the test folder.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            dir.remove(entry.fileName());
    }
    // Every test starts from the same two records, whatever the previous test wrote.
    QVERIFY(writeAll(data(QStringLiteral("programs.dat")), m_image));
    // Drops any settings a test wrote, so PadmapURL or PadVersion never carries over into the next
    // test.
    QFile::remove(m_config.filePath(QStringLiteral("Tarnwick/Formhawk.ini")));
}

Run TestExchangeCli::run(const QStringList& args, const QString& locale) {
    RunOptions options;
    options.locale = locale;
    return run(args, options);
}

Run TestExchangeCli::run(const QStringList& args, const RunOptions& options) {
    CliRunOptions inProcess;
    // The same file exportPadDefaults writes, so settings written by a test reach the in-process
    // command.
    inProcess.settingsFile = m_config.filePath(QStringLiteral("Tarnwick/Formhawk.ini"));
    // Empty options fall back to the test's own folder, both for the working folder and, below,
    // for --data-dir.
    inProcess.workDir = options.workDir.isEmpty() ? m_dir.path() : options.workDir;
    inProcess.locale = QLocale(options.locale);
    // --data-dir always comes first, ahead of the test's own arguments, so every command works on
    // the test's data and never on a default location.
    const CliRun r =
        runInProcess(QStringList{QStringLiteral("--data-dir"),
                                 options.dataDir.isEmpty() ? m_dir.path() : options.dataDir} +
                         args,
                     inProcess);
    // rawOut is the captured text re-encoded as UTF-8, not bytes read from a stream. Byte-exact
    // standard output is checked only through runProgram.
    return {r.exitCode, r.out, r.err, r.out.toUtf8()};
}

Run TestExchangeCli::runProgram(const QStringList& args, const RunOptions& options) {
    // The child starts from this process's environment, so the XDG folders set in initTestCase
    // carry over unless runtimeDir overrides one.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over the other locale variables; LANG is set as well for the same
    // effect.
    env.insert(QStringLiteral("LC_ALL"), options.locale);
    env.insert(QStringLiteral("LANG"), options.locale);
    if (!options.runtimeDir.isEmpty())
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), options.runtimeDir);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(options.workDir.isEmpty() ? m_dir.path() : options.workDir);
    // FORMHAWK_BINARY names the program under test. The arguments are built the same way as in the
    // in-process run.
    p.start(qEnvironmentVariable("FORMHAWK_BINARY"),
            QStringList{QStringLiteral("--data-dir"),
                        options.dataDir.isEmpty() ? m_dir.path() : options.dataDir} +
                args);
    // After 30 seconds the test gives up and returns a default Run with exit code -1.
    if (!p.waitForFinished(30000))
        return {};
    // Standard output is read once and kept both decoded and as raw bytes.
    const QByteArray out = p.readAllStandardOutput();
    return {p.exitCode(), QString::fromUtf8(out), QString::fromUtf8(p.readAllStandardError()), out};
}

void TestExchangeCli::exportPad() {
    const QString out = data(QStringLiteral("out.xml"));
    // The PADmap address is pinned so the output matches the full.xml fixture byte for byte.
    const Run r = run({QStringLiteral("export-pad"), QStringLiteral("1"), QStringLiteral("-o"), out,
                       QStringLiteral("--padmap-url"), QString::fromLatin1(FullPadmapURL)});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Wrote %1\n").arg(out));
    QCOMPARE(readAll(out), fixture(QStringLiteral("full.xml")));

    // Writing into a folder that does not exist fails with exit code 1 and an error message.
    // Nothing is printed on standard output.
    const Run failed = run({QStringLiteral("export-pad"), QStringLiteral("2"), QStringLiteral("-o"),
                            data(QStringLiteral("none/out.xml"))});
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains(QStringLiteral("Cannot create the PAD file")),
             qPrintable(failed.err));
    QVERIFY(failed.out.isEmpty());
}

void TestExchangeCli::exportPadDefaults() {
    // The PADmap address of the settings, the proposed name in the current folder.
    QDir().mkpath(m_config.filePath(QStringLiteral("Tarnwick")));
    QVERIFY(writeAll(m_config.filePath(QStringLiteral("Tarnwick/Formhawk.ini")),
                     "[General]\nPadmapURL=http://example.com/all.txt\n"));
    // Without -o, the file name comes from record 1's name ("Zip Wizard" becomes zipwizard.xml)
    // and the file lands in the working folder, here the test folder.
    const Run r = run({QStringLiteral("export-pad"), QStringLiteral("1")});
    QCOMPARE(r.exitCode, 0);
    const QByteArray pad = readAll(data(QStringLiteral("zipwizard.xml")));
    // The PAD output uses CRLF line ends and four-space indentation at this depth.
    QVERIFY(pad.contains("    <PADmap_Location>http://example.com/all.txt</PADmap_Location>\r\n"));

    // --padmap-url wins over the setting.
    const Run without =
        run({QStringLiteral("export-pad"), QStringLiteral("1"), QStringLiteral("--padmap-url=none"),
             QStringLiteral("-o"), data(QStringLiteral("b.xml"))});
    QCOMPARE(without.exitCode, 0);
    QVERIFY(
        readAll(data(QStringLiteral("b.xml"))).endsWith("  </Affiliates>\r\n</XML_DIZ_INFO>\r\n"));

    // The PadVersion setting chooses the version; --pad-version wins over it.
    QVERIFY(writeAll(m_config.filePath(QStringLiteral("Tarnwick/Formhawk.ini")),
                     "[General]\nPadVersion=4.0\n"));
    const Run v40 = run({QStringLiteral("export-pad"), QStringLiteral("1"), QStringLiteral("-o"),
                         data(QStringLiteral("d.xml"))});
    QCOMPARE(v40.exitCode, 0);
    const QByteArray pad40 = readAll(data(QStringLiteral("d.xml")));
    QVERIFY(pad40.contains("<MASTER_PAD_VERSION>4.0</MASTER_PAD_VERSION>"));
    // A line the test expects in the 4.0 output.
    QVERIFY(pad40.contains("<Has_Expire_Info>N</Has_Expire_Info>"));
    const Run v311 = run({QStringLiteral("export-pad"), QStringLiteral("1"), QStringLiteral("-o"),
                          data(QStringLiteral("c.xml")), QStringLiteral("--pad-version"),
                          QStringLiteral("3.11")});
    QCOMPARE(v311.exitCode, 0);
    QVERIFY(readAll(data(QStringLiteral("c.xml"))).contains("<MASTER_PAD_VERSION>3.11<"));
    // A version other than 3.11 or 4.0 is a usage error with exit code 2, not a failed export.
    const Run wrong = run(
        {QStringLiteral("export-pad"), QStringLiteral("1"), QStringLiteral("--pad-version=4.1")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.err.contains(QStringLiteral("--pad-version is 3.11 or 4.0")),
             qPrintable(wrong.err));
    QVERIFY(QFile::remove(m_config.filePath(QStringLiteral("Tarnwick/Formhawk.ini"))));
}

void TestExchangeCli::exportCsv() {
    // Without -o, the CSV goes to products.csv in the working folder. Both records count,
    // including the empty one.
    const Run r = run({QStringLiteral("export-csv")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Wrote products.csv (2 records)\n"));
    QCOMPARE(readAll(data(QStringLiteral("products.csv"))),
             fixture(QStringLiteral("products.csv")));
    // Exporting must not rewrite the data file.
    QCOMPARE(readAll(data(QStringLiteral("programs.dat"))), m_image);
}

void TestExchangeCli::report() {
    const Run r =
        run({QStringLiteral("report"), QStringLiteral("1")}, QStringLiteral("en_US.UTF-8"));
    QCOMPARE(r.exitCode, 0);
    QString want = QString::fromUtf8(fixture(QStringLiteral("report.txt")));
    // Guards against a missing fixture, which would read as empty and could match an empty output.
    QVERIFY(!want.isEmpty());
    // The fixture is stored with CRLF, but the report is compared with LF line ends.
    want.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(r.out, want);
    QVERIFY(r.err.isEmpty());
}

void TestExchangeCli::importPad() {
    const QString pad = data(QStringLiteral("in.xml"));
    // The company name holds a UTF-8 ü and an &amp; entity. show must print both decoded.
    QVERIFY(writeAll(pad, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><XML_DIZ_INFO>"
                          "<Company_Name>M\xc3\xbcller &amp; Co</Company_Name>"
                          "<Program_Name>Hawk Tool</Program_Name>"
                          "<Program_Version>3.0</Program_Version></XML_DIZ_INFO>"));
    Run r = run({QStringLiteral("import-pad"), pad});
    QCOMPARE(r.exitCode, 0);
    // New records are appended after the existing two, so this one becomes record 3.
    QCOMPARE(r.out, QStringLiteral("Imported \"Hawk Tool\" as new record 3\n"));
    r = run({QStringLiteral("show"), QStringLiteral("3")});
    QVERIFY(r.out.contains(QStringLiteral("CompanyName: Müller & Co\n")));
    QVERIFY(r.out.contains(QStringLiteral("\nVersion: 3.0\n")));
    // The PAD file gives no requirements, yet record 3 shows this line.
    QVERIFY(r.out.contains(QStringLiteral("\nRequirements: 16Mb RAM\n")));

    // The same name again: refused without --yes, replaced with it.
    QVERIFY(writeAll(pad, "<a><Program_Name>HAWK TOOL</Program_Name>"
                          "<Program_Version>3.1</Program_Version></a>"));
    const QByteArray before = readAll(data(QStringLiteral("programs.dat")));
    r = run({QStringLiteral("import-pad"), pad});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("\"HAWK TOOL\" already exists (record 3)")),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("--yes")), qPrintable(r.err));
    // A refused import leaves programs.dat byte for byte unchanged.
    QCOMPARE(readAll(data(QStringLiteral("programs.dat"))), before);

    r = run({QStringLiteral("import-pad"), pad, QStringLiteral("--yes")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Imported \"HAWK TOOL\" over record 3\n"));
    r = run({QStringLiteral("list")});
    // Record 3 is replaced in place: no record 4 appears, and the name and version come from the
    // second file.
    QCOMPARE(r.out, QStringLiteral("1\tZip Wizard\t2.1\n2\t\t\n3\tHAWK TOOL\t3.1\n"));
}

void TestExchangeCli::importPadStoredName() {
    // A name longer than the field and with a character outside the code
    // page: stored changed, said once, and found again by the next import.
    const QString name = QStringLiteral("Hawk \u2713 ") + QString(220, QLatin1Char('x'));
    // Expected form: the check mark becomes '?' and the name is cut to 200 characters.
    const QString stored = (QStringLiteral("Hawk ? ") + QString(220, QLatin1Char('x'))).left(200);
    const QString pad = data(QStringLiteral("long.xml"));
    QVERIFY(writeAll(pad, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><Program_Name>" +
                              name.toUtf8() + "</Program_Name></a>"));
    Run r = run({QStringLiteral("import-pad"), pad});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Imported \"%1\" as new record 3\n").arg(stored));
    // Counting the message rather than testing for it shows it is printed exactly once, even
    // though two problems apply.
    QCOMPARE(r.err.count(QStringLiteral("is longer than a record holds and has characters it "
                                        "cannot store; it is stored as \"%1\".")
                             .arg(stored)),
             1);

    // The unchanged PAD file matches the stored, shortened name. The import therefore finds record
    // 3 and replaces it with --yes instead of adding a fourth record.
    r = run({QStringLiteral("import-pad"), pad, QStringLiteral("--yes")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Imported \"%1\" over record 3\n").arg(stored));
    // Still three records after the replacement.
    QCOMPARE(readAll(data(QStringLiteral("programs.dat"))).size(), 3 * ProductRecord::Size);
}

void TestExchangeCli::importPadCreatesTheDataFile_data() {
    QTest::addColumn<QString>("folder"); // under the test's folder
    QTest::newRow("folder without programs.dat") << QStringLiteral("empty");
    QTest::newRow("folders that do not exist yet") << QStringLiteral("new/deeper");
}

// A catalogue can be built from PAD files without ever opening the window:
// the first import makes programs.dat, and the folder it lives in.
void TestExchangeCli::importPadCreatesTheDataFile() {
    // Each row names a data folder under the test folder.
    QFETCH(QString, folder);
    const QString dataDir = data(folder);
    // Only the "empty" row creates its folder. For "new/deeper" both levels are missing, and the
    // import must create them.
    if (folder == QLatin1String("empty"))
        QVERIFY(QDir().mkpath(dataDir));
    const QString pad = data(QStringLiteral("in.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>Hawk Tool</Program_Name>"
                          "<Program_Version>3.0</Program_Version></a>"));
    RunOptions options;
    options.dataDir = dataDir;
    Run r = run({QStringLiteral("import-pad"), pad}, options);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Imported \"Hawk Tool\" as new record 1\n"));
    // Exactly one record of ProductRecord::Size bytes.
    QCOMPARE(readAll(dataDir + QStringLiteral("/programs.dat")).size(), ProductRecord::Size);
    // Nothing but the data file is left behind (the lock is gone).
    QCOMPARE(QDir(dataDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System |
                                     QDir::Hidden),
             QStringList{QStringLiteral("programs.dat")});
    // The file just made reads back through the normal list command.
    r = run({QStringLiteral("list")}, options);
    QCOMPARE(r.out, QStringLiteral("1\tHawk Tool\t3.0\n"));
}

void TestExchangeCli::defaultPadNameIsAPlainFileName_data() {
    // Each row pairs a product name with the file name export-pad must choose for it.
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("fileName");
    // For example "Bob's Tool 2" is lower-cased and loses the apostrophe and spaces, giving
    // "bobstool2.xml".
    QTest::newRow("plain name as before")
        << QStringLiteral("Bob's Tool 2") << QStringLiteral("bobstool2.xml");
    QTest::newRow("parent folders")
        << QStringLiteral("../../etc/evil") << QStringLiteral("etcevil.xml");
    QTest::newRow("folder separator")
        << QStringLiteral("AC/DC Tool") << QStringLiteral("acdctool.xml");
    QTest::newRow("backslashes") << QStringLiteral("..\\..\\win\\evil")
                                 << QStringLiteral("winevil.xml");
    QTest::newRow("absolute path") << QStringLiteral("/tmp/x") << QStringLiteral("tmpx.xml");
    QTest::newRow("leading dot") << QStringLiteral(".hidden Tool")
                                 << QStringLiteral("hiddentool.xml");
    // When nothing usable remains, as with ".." or an empty name, the name falls back to
    // product.xml.
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("product.xml");
    QTest::newRow("empty name") << QString() << QStringLiteral("product.xml");
    QTest::newRow("control characters")
        << QStringLiteral("Bell\aTab\tEsc\x1b[2J\r\nEnd") << QStringLiteral("belltabesc[2jend.xml");
    QTest::newRow("characters Windows refuses")
        << QStringLiteral("What?<Tool>:*|\"") << QStringLiteral("whattool.xml");
    QTest::newRow("longer than a file name")
        << QString(200, QChar(0xe9)) << QString(125, QChar(0xe9)) + QStringLiteral(".xml");
}

// export-pad without -o writes into the current folder, whatever the
// product is called.
void TestExchangeCli::defaultPadNameIsAPlainFileName() {
    QFETCH(QString, productName);
    QFETCH(QString, fileName);
    ProductRecord record = fullRecord();
    record.setText(Field::ProductName, productName);
    // Confirms the record stores the name unchanged. Any difference in the result must then come
    // from the file naming.
    QCOMPARE(record.text(Field::ProductName), productName);
    // The data file holds only this one record, so "1" names it.
    QVERIFY(writeAll(data(QStringLiteral("programs.dat")), imageOf({record})));
    // Deep enough that "../../etc" stays inside the test's folder.
    const QString work = data(QStringLiteral("x/y/work"));
    QVERIFY(QDir().mkpath(work));
    // x/etc stands where "../../etc" would lead from x/y/work. It must stay empty.
    QVERIFY(QDir().mkpath(data(QStringLiteral("x/etc"))));
    RunOptions options;
    options.workDir = work;
    const Run r = run({QStringLiteral("export-pad"), QStringLiteral("1")}, options);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Wrote %1\n").arg(fileName));
    // The working folder must hold exactly the one expected file, hidden entries included.
    QCOMPARE(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{fileName});
    QVERIFY(readAll(QDir(work).filePath(fileName)).startsWith("<?xml"));
    QVERIFY(QDir(data(QStringLiteral("x/etc")))
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Nothing was written beside x/etc or x/y either.
    QCOMPARE(QDir(data(QStringLiteral("x")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             (QStringList{QStringLiteral("etc"), QStringLiteral("y")}));
}

void TestExchangeCli::outputTargets_data() {
    // Each row names a command, a kind of -o target and the fixture the output must equal.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("fixtureName");
    const QString pad = QStringLiteral("export-pad");
    const QString csv = QStringLiteral("export-csv");
    const QString padFile = QStringLiteral("full.xml");
    const QString csvFile = QStringLiteral("products.csv");
    QTest::newRow("PAD to standard output") << pad << QStringLiteral("-") << padFile;
    QTest::newRow("CSV to standard output") << csv << QStringLiteral("-") << csvFile;
    QTest::newRow("PAD into a FIFO") << pad << QStringLiteral("fifo") << padFile;
    QTest::newRow("CSV into a FIFO") << csv << QStringLiteral("fifo") << csvFile;
    QTest::newRow("PAD into a device") << pad << QStringLiteral("device") << padFile;
    QTest::newRow("PAD over a regular file") << pad << QStringLiteral("file") << padFile;
    QTest::newRow("CSV over a regular file") << csv << QStringLiteral("file") << csvFile;
}

// -o names where the export goes: "-" is standard output, a FIFO or device
// is written to as it is (never replaced), and a regular file is replaced
// as a whole by a new one.
void TestExchangeCli::outputTargets() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, fixtureName);
    const QByteArray expected = fixture(fixtureName);
    QVERIFY(!expected.isEmpty());
    QStringList args{command};
    // export-pad needs a record number and the pinned PADmap address to match full.xml. export-csv
    // takes no further arguments.
    if (command == QLatin1String("export-pad"))
        args << QStringLiteral("1") << QStringLiteral("--padmap-url")
             << QString::fromLatin1(FullPadmapURL);
    const QString path = data(QStringLiteral("out"));
    // The POSIX calls below take the path in the file system's encoding.
    const QByteArray native = QFile::encodeName(path);

    // "-" runs the program as a separate process, because only a real process has its own standard
    // output to capture as bytes.
    if (target == QLatin1String("-")) {
        // Standard output is the program's own.
        const Run r = runProgram(args + QStringList{QStringLiteral("-o"), QStringLiteral("-")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.rawOut, expected);
        QVERIFY(r.err.isEmpty());
        // "-" must not be taken as a file name in the working folder.
        QVERIFY(!QFile::exists(data(QStringLiteral("-"))));
        return;
    }

    mode_t type = S_IFREG;
    QProcess reader;
    if (target == QLatin1String("fifo")) {
        // The reader is started before the export because opening a FIFO for writing blocks until
        // a reader has it open.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        type = S_IFIFO;
        reader.start(QStringLiteral("cat"), {path});
        QVERIFY(reader.waitForStarted());
    } else if (target == QLatin1String("device")) {
        // The null device's numbers; only root may make a device node.
        if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("no permission to make a device node");
        type = S_IFCHR;
    } else {
        // A second name for the old file shows whether it was replaced by a
        // new file or overwritten in place.
        QVERIFY(writeAll(path, "old"));
        // A hard link named "old" points at the same file as "out".
        QCOMPARE(
            ::link(native.constData(), QFile::encodeName(data(QStringLiteral("old"))).constData()),
            0);
    }
    // The command runs in process. For a FIFO, cat reads concurrently in its own process.
    const Run r = run(args + QStringList{QStringLiteral("-o"), path});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Wrote %1").arg(path)), qPrintable(r.out));
    // The node at the path keeps its kind: a FIFO stays a FIFO, a device stays a device, and a
    // file stays a regular file.
    QCOMPARE(nodeType(path), type);
    if (target == QLatin1String("fifo")) {
        // cat ends only when the writer closes the FIFO. If that never happens, the reader is
        // killed after 10 seconds so the test cannot hang.
        const bool finished = reader.waitForFinished(10000);
        if (!finished)
            reader.kill();
        QVERIFY2(finished, "nothing was written into the FIFO");
        QCOMPARE(reader.readAllStandardOutput(), expected);
    } else if (target == QLatin1String("file")) {
        QCOMPARE(readAll(path), expected);
        // "old" still holds the old contents. The export therefore put a new file at the path
        // instead of writing into the existing one.
        QCOMPARE(readAll(data(QStringLiteral("old"))), QByteArray("old"));
    }
}

void TestExchangeCli::importPadRefusals_data() {
    // An empty value means the test writes no file, so the PAD path does not exist.
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("File does not exist");
    QTest::newRow("no product name") << QByteArray("<a><Program_Name> </Program_Name></a>")
                                     << QStringLiteral("Program name not found");
}

void TestExchangeCli::importPadRefusals() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // Both rows use the same path. For the missing-file row, init has already removed anything
    // there.
    const QString pad = data(QStringLiteral("in.xml"));
    if (!file.isEmpty())
        QVERIFY(writeAll(pad, file));
    const Run r = run({QStringLiteral("import-pad"), pad});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused import leaves the data file exactly as init wrote it.
    QCOMPARE(readAll(data(QStringLiteral("programs.dat"))), m_image);
}

void TestExchangeCli::importRefusedWhileAWindowRuns() {
    const QString pad = data(QStringLiteral("in.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>Locked Out</Program_Name></a>"));
    // The lock path is derived from the data folder alone.
    const QString lockPath = formhawkLockPath(m_dir.path());
    {
        // Holding this lock stands for a running window. tryLock(0) takes it without waiting.
        QLockFile window(lockPath);
        QVERIFY(window.tryLock(0));
        // The lock is found whatever runtime folder the command is given.
        QTemporaryDir otherRuntime;
        RunOptions options;
        options.runtimeDir = otherRuntime.path();
        const Run r = runProgram({QStringLiteral("import-pad"), pad}, options);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(
            r.err.contains(QStringLiteral("Another Formhawk program is using this data folder")),
            qPrintable(r.err));
        // The refusal comes before anything is written.
        QCOMPARE(readAll(data(QStringLiteral("programs.dat"))), m_image);
    }
    // A lock left behind by a process that has ended does not block.
    const qint64 pid = endedProcessId();
    QVERIFY(pid > 0);
    QVERIFY(writeAll(lockPath, QByteArray::number(pid) + "\nformhawk\n" +
                                   QSysInfo::machineHostName().toUtf8() + '\n'));
    const Run r = run({QStringLiteral("import-pad"), pad});
    QCOMPARE(r.exitCode, 0);
    // After importing, the command leaves no lock file, neither the stale one nor its own.
    QVERIFY(!QFile::exists(lockPath));
}

void TestExchangeCli::windowRunning() {
    const QString folder = m_dir.path();
    const QString lockPath = formhawkLockPath(folder);
    // The lock sits beside the data file, named after it with ".lock" appended.
    QCOMPARE(lockPath, m_dir.filePath(QStringLiteral("programs.dat.lock")));
    // The same folder named another way has the same lock.
    QCOMPARE(QFileInfo(formhawkLockPath(folder + QStringLiteral("/sub/.."))).absoluteFilePath(),
             QFileInfo(lockPath).absoluteFilePath());
    QVERIFY(!formhawkWindowRunning(folder));
    {
        // formhawkLock gives the same lock a window would hold. It is released when the object
        // goes out of scope at the end of the block.
        auto window = formhawkLock(folder);
        QVERIFY(window->tryLock(0));
        QVERIFY(formhawkWindowRunning(folder));
        QVERIFY(QFile::exists(lockPath));
    }
    // Once the lock is released, the window no longer counts as running.
    QVERIFY(!formhawkWindowRunning(folder));

    // A window that has run for hours still counts: age alone is no staleness.
    {
        auto window = formhawkLock(folder);
        QVERIFY(window->tryLock(0));
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::ReadOnly));
        // Moves the lock file's modification time six hours back while the lock is still held.
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-6 * 3600),
                                     QFileDevice::FileModificationTime));
        QVERIFY(formhawkWindowRunning(folder));
    }

    const qint64 pid = endedProcessId();
    // Same stale content as in importRefusedWhileAWindowRuns. An ended process does not count as a
    // running window.
    QVERIFY(writeAll(lockPath, QByteArray::number(pid) + "\nformhawk\n" +
                                   QSysInfo::machineHostName().toUtf8() + '\n'));
    QVERIFY(!formhawkWindowRunning(folder));
}

void TestExchangeCli::usageErrors_data() {
    // Exit code 2 marks a usage error and 1 a failure at run time. The message only needs to
    // appear somewhere in standard error.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("export-pad without number")
        << QStringList{QStringLiteral("export-pad")} << 2 << QStringLiteral("record number");
    // Only two records exist, so 3 is a valid number but out of range, which gives exit code 1.
    QTest::newRow("export-pad out of range")
        << QStringList{QStringLiteral("export-pad"), QStringLiteral("3")} << 1
        << QStringLiteral("out of range");
    QTest::newRow("-o without a file")
        << QStringList{QStringLiteral("export-csv"), QStringLiteral("-o")} << 2
        << QStringLiteral("-o needs a value");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("report"), QStringLiteral("1"), QStringLiteral("--json")} << 2
        << QStringLiteral("unknown option '--json'");
    QTest::newRow("import-pad without file")
        << QStringList{QStringLiteral("import-pad")} << 2 << QStringLiteral("one PAD file");
}

void TestExchangeCli::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Runs in process with the default "C" locale and the test's folders.
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Errors go only to standard error, never to standard output.
    QVERIFY(r.out.isEmpty());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestExchangeCli)
#include "tst_exchangecli.moc"

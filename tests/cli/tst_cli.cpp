// The command line: output, JSON and exit codes, run in the test's own
// process; what only the program shows (the default data folder, usage
// errors before any window, --help as printed) is run as a separate process.
#include "core/records/productrecord.h"
#include "inprocesscli.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using Run = CliRun;

// Runs formhawk with its home, settings and data folders in `home`, so that
// a window it might open by mistake touches nothing of the user's; a run
// that has not ended after a few seconds is stopped and reported as such.
Run runIsolated(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    // XDG_RUNTIME_DIR also points into home, so runtime sockets or files land where
    // usageErrorsOpenNoWindow looks for leftovers.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // The offscreen platform lets a window open without a display, so an accidental window shows
    // up in the checks instead of hanging the test.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("FORMHAWK_BINARY"), args);
    // Waits up to 10000 ms. On a timeout the process is killed and waited for again to reap it,
    // and the run returns exit code -1 with the reason in err, so any exit code check fails and
    // prints why.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("still running after 10 s")};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The characters that reach the terminal as controls: C0 other than those
// allowed, DEL and C1.
QString controlsIn(const QString& text, const QString& allowed) {
    // Collects each control character as "U+xxxx " in lowercase hex. For example, ESC in "\x1b[2J"
    // with allowed "\n" gives "U+001b ". An empty result means there are none.
    QString found;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 || (u >= 0x7f && u <= 0x9f)) && !allowed.contains(c))
            found += QStringLiteral("U+%1 ").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return found;
}

// Joins whole records into a programs.dat image; an empty list gives an empty file.
QByteArray imageOf(const QList<ProductRecord>& records) {
    QByteArray bytes;
    for (const ProductRecord& r : records)
        bytes += QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
    return bytes;
}

// Unlike runIsolated, only XDG_DATA_HOME is changed, and only when given. A run that has not ended
// within 30 s gives Run{}.
Run runFormhawk(const QStringList& args, const QString& xdgDataHome = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!xdgDataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("FORMHAWK_BINARY"), args);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Record a has a non-ASCII price, CR LF and quotes in LongDesc, and file date 45000.5. showJson
// expects that date as 2023-03-15T12:00:00, the half day being the 12:00. Record b has no date,
// shown as 1899-12-30T00:00:00.
QByteArray fixtureFile() {
    ProductRecord a;
    a.setText(Field::ProductName, QStringLiteral("Hawk Editor"));
    a.setText(Field::Version, QStringLiteral("2.1"));
    a.setText(Field::Price, QStringLiteral("€19"));
    a.setText(Field::LongDesc, QStringLiteral("Line one\r\nLine \"two\""));
    a.setFileDate(45000.5);
    ProductRecord b;
    b.setText(Field::ProductName, QStringLiteral("Zürich Tool"));
    b.setText(Field::Version, QStringLiteral("1.0"));
    b.setText(Field::Notes, QStringLiteral("private"));
    return QByteArray(reinterpret_cast<const char*>(a.bytes.data()), ProductRecord::Size) +
           QByteArray(reinterpret_cast<const char*>(b.bytes.data()), ProductRecord::Size);
}

} // namespace

// init runs before every slot, so each test starts from the two-record fixture even after another
// test overwrote programs.dat.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void init();
    void list();
    void showJson();
    void exitCodes_data();
    void exitCodes();
    void defaultFolderIsNotCreated();
    void usageErrorsOpenNoWindow_data();
    void usageErrorsOpenNoWindow();
    void helpFitsEightyColumns();
    void recordNumbers_data();
    void recordNumbers();
    void recordTextIsEscaped_data();
    void recordTextIsEscaped();
    void dataFileNotRegular_data();
    void dataFileNotRegular();

private:
    QTemporaryDir m_dir;
    QString m_dataDir;
};

// m_dir lives as long as the object. mkpath succeeds when the folder already exists, so only the
// data file is rewritten.
void TestCli::init() {
    QVERIFY(m_dir.isValid());
    m_dataDir = m_dir.filePath(QStringLiteral("data"));
    QDir().mkpath(m_dataDir);
    QVERIFY(writeAll(m_dataDir + QStringLiteral("/programs.dat"), fixtureFile()));
}

// Each record is one line: its 1-based number, name and version, separated by tabs.
void TestCli::list() {
    const Run r = runInProcess({QStringLiteral("--data-dir"), m_dataDir, QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("1\tHawk Editor\t2.1\n2\tZürich Tool\t1.0\n"));
    QCOMPARE(r.err, QString());
    // Nothing was written.
    QCOMPARE(readAll(m_dataDir + QStringLiteral("/programs.dat")), fixtureFile());
    QCOMPARE(QDir(m_dataDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("programs.dat")});
}

// Uses the "--data-dir=FOLDER" spelling after the command. The second run below uses the two-word
// spelling before it.
void TestCli::showJson() {
    Run r = runInProcess({QStringLiteral("show"), QStringLiteral("1"), QStringLiteral("--json"),
                          QStringLiteral("--data-dir=") + m_dataDir});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error{};
    QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The expected keys are "Index" plus one per FieldTable entry. Both lists are sorted because
    // the JSON object's key order is not part of the contract.
    QStringList expectedKeys{QStringLiteral("Index")};
    for (const FieldDescriptor& d : FieldTable)
        expectedKeys << QString::fromLatin1(d.name);
    QStringList keys = o.keys();
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    QCOMPARE(o.value(QStringLiteral("Index")).toInt(), 1);
    QCOMPARE(o.value(QStringLiteral("ProductName")).toString(), QStringLiteral("Hawk Editor"));
    QCOMPARE(o.value(QStringLiteral("Price")).toString(), QStringLiteral("€19"));
    QCOMPARE(o.value(QStringLiteral("LongDesc")).toString(),
             QStringLiteral("Line one\r\nLine \"two\""));
    QCOMPARE(o.value(QStringLiteral("FileDate")).toString(), QStringLiteral("2023-03-15T12:00:00"));

    r = runInProcess({QStringLiteral("--data-dir"), m_dataDir, QStringLiteral("show"),
                      QStringLiteral("2"), QStringLiteral("--json")});
    QCOMPARE(r.exitCode, 0);
    o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value(QStringLiteral("ProductName")).toString(), QStringLiteral("Zürich Tool"));
    QCOMPARE(o.value(QStringLiteral("Notes")).toString(), QStringLiteral("private"));
    QCOMPARE(o.value(QStringLiteral("FileDate")).toString(), QStringLiteral("1899-12-30T00:00:00"));
}

// Exit code 0 means success. Exit code 2 is a usage error that points to --help on stderr. Exit
// code 1 is a failure such as a record number past the end.
void TestCli::exitCodes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<QString>("stdoutHas");

    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QString()
                          << QStringLiteral("show N [--json]");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QString()
                             << QStringLiteral("formhawk ");
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("frobnicate")} << 2 << QStringLiteral("--help") << QString();
    QTest::newRow("show without number")
        << QStringList{QStringLiteral("show")} << 2 << QStringLiteral("--help") << QString();
    QTest::newRow("show with words") << QStringList{QStringLiteral("show"), QStringLiteral("abc")}
                                     << 2 << QStringLiteral("not a record number") << QString();
    QTest::newRow("record out of range")
        << QStringList{QStringLiteral("show"), QStringLiteral("3")} << 1
        << QStringLiteral("Record 3 is out of range: there are 2 records.") << QString();
    QTest::newRow("record zero") << QStringList{QStringLiteral("show"), QStringLiteral("0")} << 1
                                 << QStringLiteral("out of range") << QString();
    QTest::newRow("list with extra argument")
        << QStringList{QStringLiteral("list"), QStringLiteral("x")} << 2 << QStringLiteral("--help")
        << QString();
}

void TestCli::exitCodes() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QFETCH(QString, stdoutHas);
    const Run r = runInProcess(QStringList{QStringLiteral("--data-dir"), m_dataDir} + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
    // No failing run may print anything on stdout.
    if (exitCode != 0)
        QVERIFY(r.out.isEmpty());
}

// With no --data-dir and XDG_DATA_HOME set to an empty folder, list fails with exit code 1 and
// names the default path under Tarnwick/Formhawk, yet the folder stays empty.
void TestCli::defaultFolderIsNotCreated() {
    QTemporaryDir home;
    const Run r = runFormhawk({QStringLiteral("list")}, home.path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Tarnwick/Formhawk/programs.dat")), qPrintable(r.err));
    QVERIFY(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A data file that is a folder cannot be read.
    QTemporaryDir other;
    // Makes programs.dat a folder, so it exists but cannot be read as a file.
    QDir().mkpath(other.filePath(QStringLiteral("programs.dat")));
    const Run unreadable =
        runFormhawk({QStringLiteral("--data-dir"), other.path(), QStringLiteral("list")});
    QCOMPARE(unreadable.exitCode, 1);
    QVERIFY2(unreadable.err.contains(QStringLiteral("Cannot read")), qPrintable(unreadable.err));
}

// Every row is refused with exit code 2. In the last row the ESC character is echoed as the text
// "\x1b", not sent raw.
void TestCli::usageErrorsOpenNoWindow_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("misspelt option")
        << QStringList{QStringLiteral("--verison")} << QStringLiteral("unknown option '--verison'");
    QTest::newRow("misspelt option after --data-dir")
        << QStringList{QStringLiteral("--data-dir"), QStringLiteral("d"), QStringLiteral("--hepl")}
        << QStringLiteral("unknown option '--hepl'");
    QTest::newRow("unknown short option")
        << QStringList{QStringLiteral("-x")} << QStringLiteral("unknown option '-x'");
    QTest::newRow("--data-dir without its folder")
        << QStringList{QStringLiteral("--data-dir")} << QStringLiteral("--data-dir needs a folder");
    QTest::newRow("--data-dir= with an empty folder")
        << QStringList{QStringLiteral("--data-dir=")}
        << QStringLiteral("--data-dir needs a folder");
    QTest::newRow("window option without its value")
        << QStringList{QStringLiteral("-style")} << QStringLiteral("-style needs a value");
    QTest::newRow("misspelt command")
        << QStringList{QStringLiteral("lsit")} << QStringLiteral("unknown command 'lsit'");
    QTest::newRow("escape sequence as a command")
        << QStringList{QStringLiteral("\x1b[2J")} << QStringLiteral("unknown command '\\x1b[2J'");
}

// A command line that is not understood is a usage error, told before any
// window opens and before anything is created.
void TestCli::usageErrorsOpenNoWindow() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir home;
    const Run r = runIsolated(args, home.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("formhawk --help")), qPrintable(r.err));
    // The only control character allowed on stderr is the newline.
    QCOMPARE(controlsIn(r.err, QStringLiteral("\n")), QString());
    QCOMPARE(r.out, QString());
    // QDir::System also lists sockets, FIFOs and device nodes, so no kind of node may be left in
    // home.
    QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList());
}

void TestCli::helpFitsEightyColumns() {
    QTemporaryDir home;
    const Run r = runIsolated({QStringLiteral("--help")}, home.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains(QStringLiteral("export-pad N [-o FILE] [--padmap-url URL]")));
    // The trailing newline yields an empty last piece, which passes. Size counts UTF-16 units,
    // which equals columns for this ASCII help text.
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80,
                 qPrintable(QStringLiteral("%1 columns: %2").arg(line.size()).arg(line)));
}

// "records" is how many of the fixture's two records are written before the run. 99999999999 does
// not fit a 32-bit int, but the message repeats it as typed. With one record the message uses the
// singular.
void TestCli::recordNumbers_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString minusOne = QStringLiteral("Record -1 is out of range: there are 2 records.");
    QTest::newRow("show -1") << 2 << QStringList{QStringLiteral("show"), QStringLiteral("-1")}
                             << minusOne;
    QTest::newRow("report -1") << 2 << QStringList{QStringLiteral("report"), QStringLiteral("-1")}
                               << minusOne;
    QTest::newRow("export-pad -1")
        << 2 << QStringList{QStringLiteral("export-pad"), QStringLiteral("-1")} << minusOne;
    QTest::newRow("fill -1") << 2 << QStringList{QStringLiteral("fill"), QStringLiteral("-1")}
                             << minusOne;
    QTest::newRow("beyond any integer")
        << 2 << QStringList{QStringLiteral("show"), QStringLiteral("99999999999")}
        << QStringLiteral("Record 99999999999 is out of range: there are 2 records.");
    QTest::newRow("one record") << 1 << QStringList{QStringLiteral("show"), QStringLiteral("2")}
                                << QStringLiteral("Record 2 is out of range: there is 1 record.");
}

// Every command that takes a record number answers one that names no
// record the same way: out of range, exit code 1.
void TestCli::recordNumbers() {
    QFETCH(int, records);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // left() cuts the fixture to whole records, for example 1 * ProductRecord::Size bytes for the
    // "one record" row.
    QVERIFY(writeAll(m_dataDir + QStringLiteral("/programs.dat"),
                     fixtureFile().left(records * ProductRecord::Size)));
    const Run r = runInProcess(QStringList{QStringLiteral("--data-dir"), m_dataDir} + args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("formhawk: ") + message + QLatin1Char('\n'));
    QCOMPARE(r.out, QString());
}

void TestCli::recordTextIsEscaped_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("allowed"); // controls the output may hold
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("list") << QStringList{QStringLiteral("list")} << QStringLiteral("\t\n")
                          << QStringList{QStringLiteral("1\tEsc\\x1b]0;owned\\x07 Tab Name  "
                                                        "Line\\x9d\t1 2\n2\tPlain\t1.0\n")};
    QTest::newRow("show") << QStringList{QStringLiteral("show"), QStringLiteral("1")}
                          << QStringLiteral("\n")
                          << QStringList{
                                 QStringLiteral("\nProductName: Esc\\x1b]0;owned\\x07 "
                                                "Tab\\tName\\r\\nLine\\x9d\n"),
                                 QStringLiteral("\nVersion: 1\\n2\n"),
                                 QStringLiteral("\nLongDesc: C:\\\\dir\\x1b[2J\\r\\nnext\n")};
    QTest::newRow("show --json") << QStringList{QStringLiteral("show"), QStringLiteral("1"),
                                                QStringLiteral("--json")}
                                 << QStringLiteral("\n")
                                 << QStringList{QStringLiteral("\\u009d\"")};
    QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("1")}
                            << QStringLiteral("\t\n")
                            << QStringList{QStringLiteral("C:\\dir\\x1b[2Jnext")};
}

// Record text cannot send escape sequences to the terminal, and `list`
// keeps one line of three columns per record.
void TestCli::recordTextIsEscaped() {
    QFETCH(QStringList, args);
    QFETCH(QString, allowed);
    QFETCH(QStringList, expected);
    // U+009D is appended as a QChar, so the name holds that one C1 code point.
    const QString name = QStringLiteral("Esc\x1b]0;owned\x07 Tab\tName\r\nLine") + QChar(0x9d);
    ProductRecord hostile;
    hostile.setText(Field::ProductName, name);
    hostile.setText(Field::Version, QStringLiteral("1\n2"));
    hostile.setText(Field::LongDesc, QStringLiteral("C:\\dir\x1b[2J\r\nnext"));
    ProductRecord plain;
    plain.setText(Field::ProductName, QStringLiteral("Plain"));
    plain.setText(Field::Version, QStringLiteral("1.0"));
    // The record gives the name back unchanged, so any escaping seen below is done by the output,
    // not by storage.
    QCOMPARE(hostile.text(Field::ProductName), name);
    QVERIFY(writeAll(m_dataDir + QStringLiteral("/programs.dat"), imageOf({hostile, plain})));

    const Run r = runInProcess(QStringList{QStringLiteral("--data-dir"), m_dataDir} + args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(controlsIn(r.out, allowed), QString());
    // list is compared exactly, proving one line of three columns per record. The other commands
    // are checked by substrings.
    if (args.constFirst() == QLatin1String("list"))
        QCOMPARE(r.out, expected.constFirst());
    else
        for (const QString& part : expected)
            QVERIFY2(r.out.contains(part), qPrintable(r.out));
    // The JSON escaping must decode back to the exact original name, controls included.
    if (args.contains(QStringLiteral("--json"))) {
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("ProductName")).toString(), name);
    }
}

// "kind" names the node made as programs.dat. "PAD" in args is replaced by the path of a small PAD
// file made in the test.
void TestCli::dataFileNotRegular_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("FIFO, list") << QStringLiteral("fifo") << QStringList{QStringLiteral("list")};
    QTest::newRow("FIFO, show") << QStringLiteral("fifo")
                                << QStringList{QStringLiteral("show"), QStringLiteral("1")};
    QTest::newRow("FIFO, import-pad")
        << QStringLiteral("fifo")
        << QStringList{QStringLiteral("import-pad"), QStringLiteral("PAD")};
    QTest::newRow("device, list") << QStringLiteral("device")
                                  << QStringList{QStringLiteral("list")};
    QTest::newRow("device, import-pad")
        << QStringLiteral("device")
        << QStringList{QStringLiteral("import-pad"), QStringLiteral("PAD")};
    QTest::newRow("folder, list") << QStringLiteral("folder")
                                  << QStringList{QStringLiteral("list")};
}

// A programs.dat that is not a regular file is refused with a message; no
// command waits on it, and none replaces it.
void TestCli::dataFileNotRegular() {
    QFETCH(QString, kind);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("programs.dat"));
    const QByteArray native = QFile::encodeName(path);
    // Gives the file type bits it made, compared with lstat below, or 0 when it could not make the
    // node. Making a device node may need privileges the test lacks.
    const mode_t type = makeSpecialNode(path, kind);
    if (type == 0 && kind == QLatin1String("device"))
        QSKIP("no permission to make a device node");
    QVERIFY(type != 0);
    const QString pad = dir.filePath(QStringLiteral("in.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>Hawk</Program_Name></a>"));
    // Only the import-pad rows hold "PAD", so the other rows are unchanged.
    args.replaceInStrings(QStringLiteral("PAD"), pad);

    // The command runs in the test's process. Opening a FIFO for reading blocks until a writer
    // appears, so a command that tried to read it would hang the test.
    const Run r = runInProcess(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("formhawk: Cannot read the data file %1: it is not a regular "
                                   "file (a pipe, a device or a folder).\n")
                        .arg(path));
    QCOMPARE(r.out, QString());
    // lstat, not stat, checks that the node itself is still of the same type and was not replaced
    // by a regular file.
    struct stat status {};
    QCOMPARE(::lstat(native.constData(), &status), 0);
    QCOMPARE(status.st_mode & S_IFMT, type);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

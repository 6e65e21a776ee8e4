// The command line run in the test's own process with its services handed
// in: how every command reads its options, and the form filling, import and
// validation commands against in-memory pages, a fixed clock and a scripted
// URL checker. The end-to-end tests beside this one start the program.
#include "cli/browserlink.h"
#include "cli/cli.h"
#include "core/instancelock.h"
#include "core/records/datafile.h"
#include "core/records/editortexts.h"
#include "doubles.h"
#include "memorydocument.h"
#include "platform/settingsstore.h"
#include "recordingdialogs.h"
#include "scriptedurlchecker.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A browser of in-memory pages: "page0", "page1"... each with one product
// name field.
class MemoryBrowserLink final : public cli::BrowserLink {
public:
    // `connectedTo` receives the address the command looked for the
    // browser at.
    MemoryBrowserLink(QList<std::shared_ptr<MemoryDocument>> pages, QString* connectedTo)
        : m_pages(std::move(pages))
        , m_connectedTo(connectedTo) {}
    // Returns the in-memory backend that connect fills with the pages.
    formfill::BrowserBackend& backend() override { return m_backend; }
    void connect(const QString& endpoint, const QString&,
                 std::function<void(bool, const QString&)> done) override {
        *m_connectedTo = endpoint;
        // Page i is registered as "page" followed by i. callInPage parses that number back to find
        // the page.
        for (int i = 0; i < m_pages.size(); ++i)
            m_backend.addPage(QStringLiteral("page%1").arg(i), m_pages[i]);
        // Connecting always succeeds at once. Each run makes a new link through the factory in
        // CommandLine::run, so the pages are added to a fresh backend every time.
        done(true, {});
    }
    bool sessionTaken() const override { return false; }
    // A page made unreadable fails the call without a word, as a browser
    // may.
    void callInPage(const QString& targetId, const QString&, const QString&,
                    std::function<void(bool, QString)> done) override {
        // mid(4) drops "page", so "page2" gives index 2.
        const int i = targetId.mid(4).toInt();
        if (m_pages[i]->unreadable)
            return done(false, QString());
        // Reports one field: the first element's value as a text input named PRODUCT_NAME.
        done(true, QStringLiteral("[[\"INPUT\",\"PRODUCT_NAME\",\"text\",\"%1\"]]")
                       .arg(m_pages[i]->elements[0].value));
    }

private:
    MemoryBackend m_backend;
    QList<std::shared_ptr<MemoryDocument>> m_pages;
    QString* m_connectedTo;
};

// code stays -1 unless cli::run returns.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Everything a run needs lives here: data folder, settings, a clock fixed at 2026-12-12 09:00, the
// URL checker and the pages. Several runs on one CommandLine therefore share the data file,
// settings and what earlier runs stored.
struct CommandLine {
    QTemporaryDir dir;
    MemorySettingsStore settings;
    const FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    ScriptedUrlChecker checker;
    QList<std::shared_ptr<MemoryDocument>> pages;
    QString endpoint; // where the last browser was looked for

    // Writes programs.dat with one record through the editor's own storing and saving. Records are
    // addressed from 1, so the record appended is at(1).
    CommandLine() {
        RecordTable table;
        RecordingDialogs dialogs;
        table.append();
        EditorTexts texts;
        texts[Field::ProductName] = QStringLiteral("Hawk Editor");
        texts[Field::DownloadURL1] = QStringLiteral("https://tarnwick.example/hawk.zip");
        texts[Field::Version] = QStringLiteral("2.0");
        storeEditorTexts(texts, table.at(1), dialogs);
        saveRecords(table, dir.filePath(QStringLiteral("programs.dat")), dialogs);
    }

    // The browser factory captures this, so pages added after construction are seen by the run.
    Run run(const QStringList& args) {
        cli::Services services{settings, clock, &checker, [this] {
                                   return std::make_unique<MemoryBrowserLink>(pages, &endpoint);
                               }};
        Run r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.code = cli::run(QStringList{QStringLiteral("--data-dir"), dir.path()} + args, services,
                          out, err);
        // QTextStream buffers, so the streams are flushed before r is copied out. Without the
        // flush, out and err could come back short.
        out.flush();
        err.flush();
        return r;
    }

    // Gives the first element's value of each page, in page order.
    QStringList pageValues() const {
        QStringList values;
        for (const auto& page : pages)
            values << page->elements[0].value;
        return values;
    }
};

} // namespace

class TestCliInProcess : public QObject {
    Q_OBJECT

private slots:
    void optionsReadAlike_data();
    void optionsReadAlike();
    void usageErrors_data();
    void usageErrors();
    void fillChoosesWindows_data();
    void fillChoosesWindows();
    void unreadablePageSaysWhy();
    void browserOptionOverridesTheSetting();
    void explainAndRecognition_data();
    void explainAndRecognition();
    void importPadUsesTheClockAndAsksWithYes();
    void validateUsesTheCheckerHandedIn();
    void fillsAreRecordedAndListed();
    void taughtFormIsFilledAgainAndForgotten();
    void dataFileThatIsNotOursIsKept_data();
    void dataFileThatIsNotOursIsKept();
    void importSaysWhyTheFolderIsClosed_data();
    void importSaysWhyTheFolderIsClosed();
};

// The same option is accepted in both spellings by every command that
// takes it.
void TestCliInProcess::optionsReadAlike_data() {
    // Two pages are opened, and the second holds "second". Both spellings of --window 2 must read
    // that page or fill exactly that one window.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::newRow("form-fields --window=K")
        << QStringList{"form-fields", "--window=2"} << "PRODUCT_NAME (input text): second\n";
    QTest::newRow("form-fields --window K")
        << QStringList{"form-fields", "--window", "2"} << "PRODUCT_NAME (input text): second\n";
    QTest::newRow("fill --window=K") << QStringList{"fill", "1", "--window=2"}
                                     << "Windows processed: 1\nTotal fields filled: 1\n";
    QTest::newRow("fill --window K, option first")
        << QStringList{"fill", "--window", "2", "1"}
        << "Windows processed: 1\nTotal fields filled: 1\n";
}

void TestCliInProcess::optionsReadAlike() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    CommandLine c;
    c.pages << productPage() << productPage();
    c.pages[1]->elements[0].value = QStringLiteral("second");
    const Run r = c.run(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, cli::ExitOk);
    QCOMPARE(r.out, out);
}

// Every usage error ends with the --help hint. --window and --browser have their own "needs"
// wording, while -o gets the generic one. "-o=b.xml" counts as a second -o.
void TestCliInProcess::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    const QString hint = QStringLiteral("\nTry 'formhawk --help' for more information.\n");
    QTest::newRow("unknown option")
        << QStringList{"show", "1", "--jsn"} << "formhawk: unknown option '--jsn'" + hint;
    QTest::newRow("unknown short option")
        << QStringList{"list", "-q"} << "formhawk: unknown option '-q'" + hint;
    QTest::newRow("missing value, own text") << QStringList{"fill", "1", "--window"}
                                             << "formhawk: --window needs a window number" + hint;
    QTest::newRow("empty value") << QStringList{"form-fields", "--browser="}
                                 << "formhawk: --browser needs an address" + hint;
    QTest::newRow("missing value, plain text")
        << QStringList{"export-pad", "1", "-o"} << "formhawk: -o needs a value" + hint;
    QTest::newRow("an option that takes one value, twice")
        << QStringList{"export-pad", "1", "-o", "a.xml", "-o=b.xml"}
        << "formhawk: -o is given twice" + hint;
    QTest::newRow("a flag of another command")
        << QStringList{"list", "--all"} << "formhawk: unknown option '--all'" + hint;
    QTest::newRow("both --window and --all") << QStringList{"fill", "1", "--all", "--window", "1"}
                                             << "formhawk: give either --window or --all" + hint;
}

void TestCliInProcess::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    CommandLine c;
    const Run r = c.run(args);
    QCOMPARE(r.err, err);
    QCOMPARE(r.code, cli::ExitUsage);
    QCOMPARE(r.out, QString());
}

// Three pages are open and record 1 is filled. Windows 3 and 1 fill the first and third pages.
// With several windows open and none chosen, or with window 4, the exit code is 2 and nothing is
// written.
void TestCliInProcess::fillChoosesWindows_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("values");
    const QString h = QStringLiteral("Hawk Editor");
    QTest::newRow("--all") << QStringList{"--all"} << 0 << QStringList{h, h, h};
    QTest::newRow("two windows, named out of order")
        << QStringList{"--window", "3", "--window=1"} << 0 << QStringList{h, {}, h};
    QTest::newRow("several and none chosen") << QStringList{} << 2 << QStringList{{}, {}, {}};
    QTest::newRow("no such window") << QStringList{"--window", "4"} << 2 << QStringList{{}, {}, {}};
}

void TestCliInProcess::fillChoosesWindows() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, values);
    CommandLine c;
    c.pages << productPage() << productPage() << productPage();
    const Run r = c.run(QStringList{"fill", "1"} + args);
    QCOMPARE(r.code, code);
    QCOMPARE(c.pageValues(), values);
}

// A call into the page that fails without a reason still gives one.
void TestCliInProcess::unreadablePageSaysWhy() {
    // callInPage fails with an empty reason for this page, so the message on stderr is the
    // command's own.
    CommandLine c;
    c.pages << productPage();
    c.pages[0]->unreadable = true;
    const Run r = c.run({QStringLiteral("form-fields")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("formhawk: The page could not be read: the browser did not run "
                                   "the script that reads its fields.\n"));
    QCOMPARE(r.out, QString());
}

// --explain says per field what a fill would do and why; --recognition
// chooses the way fields are recognised, over the setting.
void TestCliInProcess::explainAndRecognition_data() {
    // "setting" is the FieldRecognition value put in the settings, and empty means unset. "lines"
    // are pieces the output must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setting"); // "FieldRecognition"
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("lines"); // each must be among the output's lines' parts
    QTest::newRow("explain, smart by default")
        << QStringList{"form-fields", "--explain"} << QString() << 0
        << QStringList{"PRODUCT_NAME", "ProductName", "writes \"Hawk Editor\"",
                       "left alone: read-only"};
    QTest::newRow("explain a named record with the name rules")
        << QStringList{"form-fields", "1", "--explain", "--recognition", "names"} << "Smart" << 0
        << QStringList{"name: PRODUCT_NAME", "writes \"Hawk Editor\"", "left alone: read-only"};
    QTest::newRow("explain, no such record")
        << QStringList{"form-fields", "2", "--explain"} << QString() << 1 << QStringList{};
    QTest::newRow("a record number without --explain")
        << QStringList{"form-fields", "1"} << QString() << 2 << QStringList{};
    QTest::newRow("unknown way of recognising")
        << QStringList{"fill", "1", "--recognition", "labels"} << QString() << 2 << QStringList{};
    QTest::newRow("fill with the name rules over the setting")
        << QStringList{"fill", "1", "--recognition=NAMES"} << "Smart" << 0
        << QStringList{"Total fields filled: 1", "Fields left alone for a reason: 1"};
}

void TestCliInProcess::explainAndRecognition() {
    QFETCH(QStringList, args);
    QFETCH(QString, setting);
    QFETCH(int, code);
    QFETCH(QStringList, lines);
    CommandLine c;
    if (!setting.isEmpty())
        c.settings.values.insert(QStringLiteral("FieldRecognition"), setting);
    c.pages << productPage();
    // Adds a read-only VERSION field holding "1.0" after the product name. The explain rows expect
    // it reported as left alone, and no fill may change it.
    MemoryElement version{QStringLiteral("INPUT"), QStringLiteral("VERSION"),
                          QStringLiteral("text"), true, QStringLiteral("1.0")};
    version.readOnly = true;
    c.pages[0]->elements << version;
    // The frames the reading could not enter are named after the fields.
    c.pages[0]->notesOnSnapshot = {QStringLiteral("A frame of this page was not entered")};
    const Run r = c.run(args);
    QCOMPARE(r.code, code);
    if (args.contains(QLatin1String("--explain")) && code == cli::ExitOk)
        QVERIFY2(r.out.endsWith(QLatin1String("A frame of this page was not entered\n")),
                 qPrintable(r.out));
    for (const QString& part : lines)
        QVERIFY2(r.out.contains(part), qPrintable(r.out + r.err));
    if (code == cli::ExitUsage)
        QVERIFY(r.err.contains(QLatin1String("Try 'formhawk --help'")));
    // Only a fill writes; the read-only field keeps its value either way.
    QCOMPARE(c.pages[0]->elements[0].value, args.first() == QLatin1String("fill") && code == 0
                                                ? QStringLiteral("Hawk Editor")
                                                : QString());
    QCOMPARE(c.pages[0]->elements[1].value, QStringLiteral("1.0"));
}

// Without --browser the command looks for the browser at the BrowserEndpoint setting. The option
// replaces it for that run, and the output lists page0 with its title and URL.
void TestCliInProcess::browserOptionOverridesTheSetting() {
    CommandLine c;
    c.pages << productPage();
    c.settings.values.insert(QStringLiteral("BrowserEndpoint"), QStringLiteral("127.0.0.1:9333"));
    QCOMPARE(c.run({"browser-windows"}).code, cli::ExitOk);
    QCOMPARE(c.endpoint, QStringLiteral("127.0.0.1:9333"));
    const Run r = c.run({"browser-windows", "--browser=127.0.0.1:9444"});
    QCOMPARE(c.endpoint, QStringLiteral("127.0.0.1:9444"));
    QCOMPARE(r.out, QStringLiteral("1.  page0 title [https://page0]\n"));
}

// import-pad runs the window's import: a new record is made with the new
// record defaults and today's date from the clock handed in; the record of
// the same name is replaced only with --yes.
void TestCliInProcess::importPadUsesTheClockAndAsksWithYes() {
    // The fixture holds one record, so the first import becomes record 2. Its date comes from the
    // fixed clock. The PAD names only the program, so "16Mb RAM" can come only from the defaults.
    CommandLine c;
    const QString pad = c.dir.filePath(QStringLiteral("new.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>New Tool</Program_Name></a>"));
    Run r = c.run({"import-pad", pad});
    QCOMPARE(r.code, cli::ExitOk);
    QCOMPARE(r.out, QStringLiteral("Imported \"New Tool\" as new record 2\n"));
    r = c.run({"show", "2"});
    QVERIFY2(r.out.contains(QStringLiteral("2026-12-12T09:00:00")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("16Mb RAM")));

    // A second import of the same name fails with ExitFailure until --yes is given. Then it
    // replaces record 2 instead of adding a third.
    r = c.run({"import-pad", pad});
    QCOMPARE(r.code, cli::ExitFailure);
    QVERIFY2(r.err.contains(QStringLiteral("Run again with --yes")), qPrintable(r.err));
    r = c.run({"import-pad", "--yes", pad});
    QCOMPARE(r.code, cli::ExitOk);
    QCOMPARE(r.out, QStringLiteral("Imported \"New Tool\" over record 2\n"));
}

// The checker is called once with the record's one download URL. The --no-network run adds no call
// but still exits with 3.
void TestCliInProcess::validateUsesTheCheckerHandedIn() {
    CommandLine c;
    Run r = c.run({"validate", "1"});
    QCOMPARE(r.code, 3);
    QCOMPARE(c.checker.calls,
             QList<QStringList>{{QStringLiteral("https://tarnwick.example/hawk.zip")}});
    r = c.run({"validate", "1", "--no-network"});
    QCOMPARE(r.code, 3);
    QCOMPARE(c.checker.calls.size(), 1);
    QVERIFY(r.out.contains(QStringLiteral("The URLs were not checked (--no-network).")));
}

// "my notes\n" is 9 bytes, which is not a multiple of 11,041. The link points at
// programs.dat.gone, which is never made. 601 records is one more than the 600 allowed.
void TestCliInProcess::dataFileThatIsNotOursIsKept_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // %1: programs.dat's path
    const QString notOurs = QStringLiteral("formhawk: %1 is not a Formhawk data file (it holds 9 "
                                           "bytes, not a whole number of 11,041-byte records)\n");
    QTest::newRow("import into a text file")
        << QStringLiteral("text") << QStringList{QStringLiteral("import-pad")} << notOurs;
    QTest::newRow("list a text file")
        << QStringLiteral("text") << QStringList{QStringLiteral("list")} << notOurs;
    QTest::newRow("import through a link to a missing file")
        << QStringLiteral("link") << QStringList{QStringLiteral("import-pad")}
        << QStringLiteral("formhawk: The data file %1 is a link to %1.gone, which does not exist.");
    QTest::newRow("import over a record of a file of 601")
        << QStringLiteral("601")
        << QStringList{QStringLiteral("import-pad"), QStringLiteral("--yes")}
        << QStringLiteral("formhawk: Not saved: the data file %1 holds more records than the 600 "
                          "Formhawk can keep, and saving would drop the rest.");
}

// A programs.dat another tool wrote is neither read as a catalogue nor
// saved over: the command says why and fails.
void TestCliInProcess::dataFileThatIsNotOursIsKept() {
    QFETCH(QString, kind);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    CommandLine c;
    const QString data = c.dir.filePath(QStringLiteral("programs.dat"));
    // The fixture file is removed, so the next steps decide what programs.dat is.
    QVERIFY(QFile::remove(data));
    QByteArray before;
    if (kind == QLatin1String("text")) {
        before = "my notes\n";
    } else if (kind == QLatin1String("601")) {
        ProductRecord record;
        record.setText(Field::ProductName, QStringLiteral("New Tool"));
        // All 601 records are named "New Tool", so import-pad --yes finds a record to replace and
        // has to try to save.
        for (int i = 0; i < 601; ++i)
            before.append(reinterpret_cast<const char*>(record.bytes.data()), ProductRecord::Size);
    }
    // QFile::link(target, link) makes programs.dat a symlink to the missing programs.dat.gone.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(data + QStringLiteral(".gone"), data));
    else
        QVERIFY(writeAll(data, before));
    const QString pad = c.dir.filePath(QStringLiteral("new.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>New Tool</Program_Name></a>"));
    if (args.constFirst() == QLatin1String("import-pad"))
        args << pad;

    const Run r = c.run(args);
    QCOMPARE(r.code, cli::ExitFailure);
    QVERIFY2(r.err.contains(message.arg(data)), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // Nothing was saved: the link is still a link, and no file was created at its target.
    if (kind == QLatin1String("link")) {
        QVERIFY(QFileInfo(data).isSymLink());
        QVERIFY(!QFileInfo::exists(data + QStringLiteral(".gone")));
    } else {
        QCOMPARE(readAll(data), before);
    }
}

void TestCliInProcess::importSaysWhyTheFolderIsClosed_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message"); // %1: the data folder
    QTest::newRow("another program holds the lock")
        << QStringLiteral("locked")
        << QStringLiteral("Another Formhawk program is using this data folder (%1). Try again "
                          "when it has ended or its window is closed.");
    QTest::newRow("read-only folder")
        << QStringLiteral("read-only")
        << QStringLiteral("The data folder %1 is read-only: nothing can be saved in it.");
    // A file size limit makes every write fail as a full disk does.
    QTest::newRow("full folder") << QStringLiteral("full")
                                 << QStringLiteral("The data folder %1 is full: nothing can be "
                                                   "saved in it.");
}

void TestCliInProcess::importSaysWhyTheFolderIsClosed() {
    QFETCH(QString, cause);
    QFETCH(QString, message);
    CommandLine c;
    const QString data = c.dir.filePath(QStringLiteral("programs.dat"));
    const QByteArray before = readAll(data);
    const QString pad = c.dir.filePath(QStringLiteral("new.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>New Tool</Program_Name></a>"));
    Run r;
    // A lock on the same folder is taken and held in "other" until this branch ends, so the import
    // runs while it is held.
    if (cause == QLatin1String("locked")) {
        const auto other = formhawkLock(c.dir.path());
        QVERIFY(other->tryLock(0));
        r = c.run({"import-pad", pad});
    } else if (cause == QLatin1String("read-only")) {
        // The folder stays read-only while readOnly is in scope, which covers the run.
        const ReadOnlyNode readOnly(c.dir.path());
        if (!readOnly.isReadOnly())
            QSKIP("the file system cannot make the folder read-only");
        r = c.run({"import-pad", pad});
    } else {
        // The limit holds while "full" is in scope, which covers the run.
        const FileSizeLimit full(0);
        r = c.run({"import-pad", pad});
    }
    QCOMPARE(r.code, cli::ExitFailure);
    QCOMPARE(r.err, QStringLiteral("formhawk: ") + message.arg(c.dir.path()) + QLatin1Char('\n'));
    // Whatever the cause, the data file keeps its bytes.
    QCOMPARE(readAll(data), before);
}

QTEST_GUILESS_MAIN(TestCliInProcess)
// Every fill goes into the record of submissions; `submissions` lists the
// last version each site got and which sites are behind the record.
void TestCliInProcess::fillsAreRecordedAndListed() {
    // Windows 1 and 3 are filled, which are pages page0 and page2. Window numbers count from 1 and
    // page names from 0.
    CommandLine c;
    c.pages << productPage() << productPage() << productPage();
    QCOMPARE(c.run({"fill", "1", "--window", "1", "--window", "3"}).code, cli::ExitOk);
    Run r = c.run({"submissions", "1", "--json"});
    QCOMPARE(r.code, cli::ExitOk);
    QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(rows.size(), 2);
    QStringList sites;
    for (const QJsonValue& row : rows) {
        sites << row[QLatin1String("site")].toString();
        QCOMPARE(row[QLatin1String("version")].toString(), QStringLiteral("2.0"));
        QCOMPARE(row[QLatin1String("product")].toString(), QStringLiteral("Hawk Editor"));
        QCOMPARE(row[QLatin1String("filled")].toInt(), 1);
        QCOMPARE(row[QLatin1String("outdated")].toBool(), false);
    }
    sites.sort();
    QCOMPARE(sites, (QStringList{"page0", "page2"}));

    // A new version of the product, sent to one site only.
    {
        // Changes the version to 2.1 the way the editor does: load, edit, save. The block ends
        // before the next run.
        RecordTable table;
        RecordingDialogs dialogs;
        QCOMPARE(loadRecords(table, c.dir.filePath("programs.dat"), dialogs).loaded, 1);
        EditorTexts texts = recordToEditorTexts(table.at(1));
        texts[Field::Version] = QStringLiteral("2.1");
        storeEditorTexts(texts, table.at(1), dialogs);
        QVERIFY(saveRecords(table, c.dir.filePath("programs.dat"), dialogs));
    }
    // Only page2 gets 2.1, so page0 is now behind with 2.0, and --outdated lists only page0.
    QCOMPARE(c.run({"fill", "1", "--window", "3"}).code, cli::ExitOk);
    r = c.run({"submissions", "--outdated"});
    QCOMPARE(r.code, cli::ExitOk);
    QVERIFY2(r.out.contains("Hawk Editor 2.1 (record 1): 1 site(s), 1 with an older version"),
             qPrintable(r.out));
    QVERIFY2(r.out.contains("page0\t2.0 (older)\tfilled 1, refused 0, left alone 0\thttps://page0"),
             qPrintable(r.out));
    QVERIFY2(!r.out.contains("page2"), qPrintable(r.out));
    rows = QJsonDocument::fromJson(c.run({"submissions", "1", "--json"}).out.toUtf8()).array();
    QCOMPARE(rows.size(), 2);
    // The newest fill comes first: page2 with 2.1, then page0 with 2.0, marked outdated.
    QCOMPARE(rows[0][QLatin1String("site")].toString(), QStringLiteral("page2")); // newest first
    QCOMPARE(rows[0][QLatin1String("version")].toString(), QStringLiteral("2.1"));
    QCOMPARE(rows[1][QLatin1String("outdated")].toBool(), true);
}

// What the user put into a page by hand, learned with `learn`, is what the
// next fill of that form writes, before any rule; --forget drops it.
void TestCliInProcess::taughtFormIsFilledAgainAndForgotten() {
    CommandLine c;
    // The three fields have names no rule recognises, so a fill leaves them empty until they are
    // taught.
    auto page = std::make_shared<MemoryDocument>(QList<MemoryElement>{
        {QStringLiteral("INPUT"), QStringLiteral("f_1"), QStringLiteral("text"), true, {}},
        {QStringLiteral("INPUT"), QStringLiteral("f_2"), QStringLiteral("text"), true, {}},
        {QStringLiteral("INPUT"), QStringLiteral("f_3"), QStringLiteral("text"), true, {}},
    });
    c.pages << page;
    // No rule knows these names.
    QCOMPARE(c.run({"fill", "1"}).code, cli::ExitOk);
    QCOMPARE(page->values(), (QStringList{{}, {}, {}}));

    // The user fills the form by hand: the name, the version in other case
    // and blanks, and a text that is none of the product's values.
    page->elements[0].value = QStringLiteral("Hawk Editor");
    page->elements[1].value = QStringLiteral("something else");
    page->elements[2].value = QStringLiteral(" 2.0 ");
    // f_1 equals the product name. " 2.0 " in f_3 matches the version once case and blanks are
    // ignored. f_2 matches nothing, so it is not learned.
    Run r = c.run({"learn", "1", "--yes"});
    QCOMPARE(r.code, cli::ExitOk);
    QVERIFY2(r.out.contains("f_1 holds the ProductName: Hawk Editor"), qPrintable(r.out));
    QVERIFY2(r.out.contains("f_3 holds the Version (ignoring case and blanks)"), qPrintable(r.out));
    QVERIFY2(!r.out.contains("f_2"), qPrintable(r.out));

    r = c.run({"learn", "--list"});
    // The date taught is the fixed clock's day.
    QVERIFY2(r.out.contains("f_1: ProductName (taught on 2026-12-12)"), qPrintable(r.out));

    // The next fill of the form writes what was taught, in either way of
    // recognising fields; --explain names it.
    for (const char* mode : {"smart", "names"}) {
        for (MemoryElement& e : page->elements)
            e.value.clear();
        QCOMPARE(c.run({"fill", "1", "--recognition", mode}).code, cli::ExitOk);
        // The fill writes the record's "2.0", not the " 2.0 " typed by hand, in both ways of
        // recognising.
        QCOMPARE(page->values(), (QStringList{"Hawk Editor", {}, "2.0"}));
    }
    r = c.run({"form-fields", "1", "--explain"});
    QVERIFY2(r.out.contains("taught on 2026-12-12"), qPrintable(r.out));

    // With taught fields turned off, the name rules stand alone.
    c.settings.write(QStringLiteral("UseTaughtFields"), QStringLiteral("0"));
    for (MemoryElement& e : page->elements)
        e.value.clear();
    QCOMPARE(c.run({"fill", "1", "--recognition", "names"}).code, cli::ExitOk);
    QCOMPARE(page->values(), (QStringList{{}, {}, {}}));
    c.settings.write(QStringLiteral("UseTaughtFields"), QStringLiteral("1"));

    // Forgets by site name: page0 had two taught fields, f_1 and f_3. The next fill leaves all
    // three fields empty.
    r = c.run({"learn", "--forget", "page0"});
    QCOMPARE(r.code, cli::ExitOk);
    QCOMPARE(r.out, QStringLiteral("Forgot 2 taught field(s) of page0.\n"));
    QCOMPARE(c.run({"fill", "1"}).code, cli::ExitOk);
    QCOMPARE(page->values(), (QStringList{{}, {}, {}}));
}

#include "tst_cliinprocess.moc"

// The record of submissions: what it keeps, how it lists the sites of a
// product, and how it copes with a damaged, newer or locked database and a
// program killed while it writes.
#include "core/history/submissionlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the submission record against a real SQLite file in a temporary folder. It covers
// recording fills, reopening them, listing the latest submission per site, following product
// renames, comparing version strings, reducing addresses to sites, and coping with foreign, newer,
// locked or half-written databases. fillOf builds every fill the tests record. main also serves as
// a child writer: when FORMHAWK_LOG_WRITER names a folder, it records fills until the process is
// killed instead of running the tests. Tests that open the file themselves use named QSqlDatabase
// connections, which they close and remove before moving on.
SubmissionLog::Fill fillOf(const QString& product, const QString& version, const QString& when,
                           const QStringList& addresses) {
    SubmissionLog::Fill f;
    // Every test string ends in Z, so each time is parsed as UTC; two fills with equal strings
    // compare equal when read back.
    f.when = QDateTime::fromString(when, Qt::ISODate);
    f.productName = product;
    f.version = version;
    f.browser = QStringLiteral("Chromium");
    // n starts at 1, so the first page gets the title "Submit 1" and counts of 11, 1 and 2, which
    // keepsTheLastSubmissionPerSite reads back as filled, refused and leftAlone.
    int n = 0;
    for (const QString& a : addresses) {
        ++n;
        // The counts are derived from the page's position, so checks can tell which page a stored
        // row came from: the second page gets 12, 2 and 2.
        f.pages << SubmissionLog::Page{a, QStringLiteral("Submit %1").arg(n), 10 + n, n, 2};
    }
    return f;
}

// Run as a child process: records fills until killed.
int writeUntilKilled(const QString& folder) {
    SubmissionLog log(folder);
    // Exit code 2 means opening failed and 3 means recording failed, so a broken child can be told
    // apart from one that was killed.
    if (!log.isOpen())
        return 2;
    // The loop has no exit condition; only a failed record or being killed ends it.
    for (int i = 0;; ++i) {
        // The version changes each round, "1.0", "1.1" and so on, so every fill is distinct.
        const QString version = QStringLiteral("1.%1").arg(i);
        QStringList pages;
        // Every fill has exactly five pages, and killedWriterLeavesWholeRows checks that no stored
        // fill has fewer.
        for (int p = 0; p < 5; ++p)
            pages << QStringLiteral("https://site%1.example/submit").arg(p);
        if (!log.record(fillOf(QStringLiteral("Hawk Editor"), version,
                               QStringLiteral("2026-12-13T10:00:00Z"), pages)))
            return 3;
        // "started" is printed only after the first fill is stored, and it is flushed because
        // stdout into a pipe is buffered; without the flush the parent's waitForReadyRead could
        // time out.
        if (i == 0)
            fputs("started\n", stdout), fflush(stdout);
    }
}

} // namespace

class SubmissionLogTest : public QObject {
    Q_OBJECT
private slots:
    void keepsTheLastSubmissionPerSite();
    void historyFollowsARename();
    void olderVersions_data();
    void olderVersions();
    void siteOfAddress_data();
    void siteOfAddress();
    void damagedFileIsSetAside();
    void newerSchemaIsLeftAlone();
    void lockedDatabaseIsReported();
    void killedWriterLeavesWholeRows();
};

// Two addresses on the same host, one with www and one without, collapse to one site, and the
// later 2.1 fill replaces the 2.0 one there. files.example keeps its 2.0 entry because the later
// fill on that host belongs to a different product.
void SubmissionLogTest::keepsTheLastSubmissionPerSite() {
    QTemporaryDir dir;
    {
        // The inner scope destroys this log before the second one opens, so the checks below read
        // what reached the file.
        SubmissionLog log(dir.path());
        QVERIFY2(log.isOpen(), qPrintable(log.openError()));
        QVERIFY(log.record(
            fillOf("Hawk Editor", "2.0", "2026-11-01T09:00:00Z",
                   {"https://www.downloads.example/submit.php", "https://files.example/add"})));
        QVERIFY(log.record(fillOf("Hawk Editor", "2.1", "2026-12-01T09:00:00Z",
                                  {"https://downloads.example/submit.php?step=2"})));
        QVERIFY(log.record(
            fillOf("Other Tool", "9.0", "2026-12-05T09:00:00Z", {"https://files.example/add"})));
    }
    // Reopened: what was recorded was kept.
    SubmissionLog log(dir.path());
    QVERIFY2(log.isOpen(), qPrintable(log.openError()));
    // The version passed is the product's current one, and it decides which entries are marked
    // outdated; the expected order lists downloads.example before files.example.
    const QList<SubmissionLog::Site> sites = log.sites("Hawk Editor", "2.1");
    QCOMPARE(sites.size(), 2);
    QCOMPARE(sites[0].host, QStringLiteral("downloads.example"));
    QCOMPARE(sites[0].version, QStringLiteral("2.1"));
    // The stored address is the one sent with the newer fill, query string included, not the www
    // address from the older fill.
    QCOMPARE(sites[0].address, QStringLiteral("https://downloads.example/submit.php?step=2"));
    QCOMPARE(sites[0].when, QDateTime::fromString("2026-12-01T09:00:00Z", Qt::ISODate));
    QCOMPARE(sites[0].filled, 11);
    QCOMPARE(sites[0].refused, 1);
    QCOMPARE(sites[0].leftAlone, 2);
    QVERIFY(!sites[0].outdated);
    QCOMPARE(sites[1].host, QStringLiteral("files.example"));
    QCOMPARE(sites[1].version, QStringLiteral("2.0"));
    QCOMPARE(sites[1].title, QStringLiteral("Submit 2"));
    // The entry is outdated because its version, 2.0, is older than the current 2.1.
    QVERIFY(sites[1].outdated);
    // An unknown product gives an empty list rather than an error.
    QCOMPARE(log.sites("Nobody", "1.0").size(), 0);
}

void SubmissionLogTest::historyFollowsARename() {
    QTemporaryDir dir;
    SubmissionLog log(dir.path());
    QVERIFY(log.record(
        fillOf("Hawk Editor", "2.0", "2026-11-01T09:00:00Z", {"https://files.example/add"})));
    QVERIFY(log.record(
        fillOf("Hawk Pad", "1.0", "2026-11-02T09:00:00Z", {"https://other.example/add"})));
    QVERIFY(log.renameProduct("Hawk Editor", "Hawk Editor Pro"));
    // After the rename, only the new name and the untouched product are listed; the old name is
    // not.
    QCOMPARE(log.productNames(), (QStringList{"Hawk Editor Pro", "Hawk Pad"}));
    // The old name still finds it (a rename that was never saved).
    QCOMPARE(log.sites("Hawk Editor", "2.0").size(), 1);
    const auto renamed = log.sites("Hawk Editor Pro", "2.0");
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(renamed[0].productName, QStringLiteral("Hawk Editor")); // as it was sent
    // A rename onto a name that has a history of its own keeps both apart.
    QVERIFY(log.renameProduct("Hawk Pad", "Hawk Editor Pro"));
    QCOMPARE(log.sites("Hawk Pad", "1.0").size(), 1);
    QCOMPARE(log.sites("Hawk Editor Pro", "2.0").size(), 1);
    // A new fill under the new name joins the renamed history.
    QVERIFY(log.record(
        fillOf("Hawk Editor Pro", "2.1", "2026-12-01T09:00:00Z", {"https://third.example/add"})));
    // The result counts two entries: files.example from the renamed history and third.example from
    // the new fill.
    QCOMPARE(log.sites("Hawk Editor Pro", "2.1").size(), 2);
}

void SubmissionLogTest::olderVersions_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("older");
    QTest::newRow("same") << "2.1"
                          << "2.1" << false;
    QTest::newRow("minor") << "2.1"
                           << "2.2" << true;
    // Parts are compared as numbers: 9 < 10, so 1.9 is older even though it sorts after 1.10 as
    // text.
    QTest::newRow("numbers, not text") << "1.9"
                                       << "1.10" << true;
    QTest::newRow("newer sent") << "3.0"
                                << "2.9.9" << false;
    // The missing third part counts as 0, so 2.1 equals 2.1.0 and is not older.
    QTest::newRow("missing part is zero") << "2.1"
                                          << "2.1.0" << false;
    QTest::newRow("extra part") << "2.1"
                                << "2.1.1" << true;
    // The surrounding words are ignored and only 2.1 and 2.2 are compared.
    QTest::newRow("words around") << "v2.1 beta"
                                  << "Version 2.2" << true;
    // An empty sent version counts as older, while an empty current version never makes anything
    // older.
    QTest::newRow("nothing sent") << ""
                                  << "1.0" << true;
    QTest::newRow("no version now") << "1.0"
                                    << "" << false;
    // Without digits the strings are compared as text, ignoring case: beta and gamma differ, so
    // the sent one counts as older; Beta and beta match.
    QTest::newRow("no numbers, other") << "beta"
                                       << "gamma" << true;
    QTest::newRow("no numbers, same") << "Beta"
                                      << "beta" << false;
}

void SubmissionLogTest::olderVersions() {
    QFETCH(QString, sent);
    QFETCH(QString, current);
    QFETCH(bool, older);
    QCOMPARE(isOlderVersion(sent, current), older);
}

void SubmissionLogTest::siteOfAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("site");
    // The host is lowercased and a leading www is dropped; the path and query are discarded.
    QTest::newRow("www dropped") << "https://WWW.Downloads.example/a?b"
                                 << "downloads.example";
    QTest::newRow("port kept out") << "http://127.0.0.1:8080/submit"
                                   << "127.0.0.1";
    // Only www is stripped, so other subdomains stay part of the site.
    QTest::newRow("sub-domain kept") << "https://submit.files.example/"
                                     << "submit.files.example";
    QTest::newRow("page on disk") << "file:///tmp/submit.html"
                                  << "(file)";
}

void SubmissionLogTest::siteOfAddress() {
    QFETCH(QString, address);
    QFETCH(QString, site);
    // The leading :: is needed because this slot's own name hides the free function inside the
    // member.
    QCOMPARE(::siteOfAddress(address), site);
}

void SubmissionLogTest::damagedFileIsSetAside() {
    QTemporaryDir dir;
    const QString path = dir.filePath("formhawk.db");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text is a few kilobytes with no SQLite header, so opening it as a database fails.
        f.write(QByteArray("These are my notes, not a database.\n").repeated(200));
    }
    SubmissionLog log(dir.path());
    // The log is open on a fresh file, yet openError is still set, which reports that the old file
    // was moved aside.
    QVERIFY(log.isOpen());
    QVERIFY(log.openError().startsWith("The submission record could not be opened: "));
    QVERIFY(!log.setAsidePath().isEmpty());
    QVERIFY(log.openError().contains(QFileInfo(log.setAsidePath()).fileName()));
    QFile aside(log.setAsidePath());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    // The set-aside file keeps the original bytes untouched.
    QVERIFY(aside.readAll().startsWith("These are my notes"));
    // The new record works.
    QVERIFY(log.record(
        fillOf("Hawk Editor", "2.0", "2026-11-01T09:00:00Z", {"https://files.example/add"})));
    QCOMPARE(log.sites("Hawk Editor", "2.0").size(), 1);
}

void SubmissionLogTest::newerSchemaIsLeftAlone() {
    QTemporaryDir dir;
    {
        // A separate named connection creates a database that claims a schema one version above
        // SchemaVersion; the scope ends before removeDatabase so no handle is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(dir.filePath("formhawk.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE future (x)"));
        QVERIFY(
            q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SubmissionLog::SchemaVersion + 1)));
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    SubmissionLog log(dir.path());
    // A newer schema makes the log refuse to open. Nothing is set aside, recording fails, and the
    // file stays where it was.
    QVERIFY(!log.isOpen());
    QVERIFY2(log.openError().contains("newer Formhawk"), qPrintable(log.openError()));
    QVERIFY(log.setAsidePath().isEmpty());
    QVERIFY(
        !log.record(fillOf("Hawk Editor", "2.0", "2026-11-01T09:00:00Z", {"https://a.example"})));
    QVERIFY(QFile::exists(dir.filePath("formhawk.db")));
}

void SubmissionLogTest::lockedDatabaseIsReported() {
    QTemporaryDir dir;
    SubmissionLog log(dir.path());
    QVERIFY(log.isOpen());
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
        other.setDatabaseName(dir.filePath("formhawk.db"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        // An exclusive transaction on a second connection holds the file's lock until the ROLLBACK
        // below.
        QVERIFY2(q.exec("BEGIN EXCLUSIVE"), qPrintable(q.lastError().text()));
        QVERIFY(!log.record(
            fillOf("Hawk Editor", "2.0", "2026-11-01T09:00:00Z", {"https://files.example/add"})));
        // The failure surfaces through lastError, not openError, and its text mentions the lock.
        QVERIFY2(log.lastError().contains("locked"), qPrintable(log.lastError()));
        QVERIFY(q.exec("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase("holder");
    // Once the other program lets go, recording works again.
    QVERIFY2(log.record(fillOf("Hawk Editor", "2.0", "2026-11-01T09:00:00Z",
                               {"https://files.example/add"})),
             qPrintable(log.lastError()));
}

void SubmissionLogTest::killedWriterLeavesWholeRows() {
    QTemporaryDir dir;
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORMHAWK_LOG_WRITER", dir.path());
    writer.setProcessEnvironment(env);
    // The child is this same test binary; the environment variable makes its main run
    // writeUntilKilled instead of the tests.
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForStarted());
    // This waits up to 20 seconds for the child's "started" line, which is printed after its first
    // fill is stored.
    QVERIFY(writer.waitForReadyRead(20000));
    // Let it record 200 fills, then kill it while it goes on writing.
    {
        QSqlDatabase watch = QSqlDatabase::addDatabase("QSQLITE", "watch");
        watch.setDatabaseName(dir.filePath("formhawk.db"));
        // The read-only watcher waits up to 2 seconds for the writer's lock instead of failing at
        // once.
        watch.setConnectOptions("QSQLITE_BUSY_TIMEOUT=2000;QSQLITE_OPEN_READONLY");
        QVERIFY(watch.open());
        auto recorded = [&watch] {
            QSqlQuery q(watch);
            // A failed or busy query counts as 0, so the polling below simply tries again.
            return q.exec("SELECT COUNT(*) FROM fills") && q.next() ? q.value(0).toInt() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(recorded() >= 200, 60000);
        watch.close();
    }
    QSqlDatabase::removeDatabase("watch");
    // kill() ends the child without letting it finish its current write, so the file may be left
    // mid-transaction.
    writer.kill();
    QVERIFY(writer.waitForFinished());

    SubmissionLog log(dir.path());
    QVERIFY2(log.isOpen(), qPrintable(log.openError()));
    // Reopening after the kill must neither fail nor treat the file as damaged and move it aside.
    QVERIFY(log.setAsidePath().isEmpty());
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
    db.setDatabaseName(dir.filePath("formhawk.db"));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        // integrity_check returns a single row reading "ok" when the file is sound.
        QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        // Every fill is whole: five pages each, never fewer.
        QVERIFY(
            q.exec("SELECT COUNT(*), MIN(n), MAX(n) FROM (SELECT fills.id, COUNT(pages.id) AS n "
                   "FROM fills LEFT JOIN pages ON pages.fill = fills.id GROUP BY fills.id)"));
        QVERIFY(q.next());
        QVERIFY2(q.value(0).toInt() >= 200, qPrintable(q.value(0).toString()));
        QCOMPARE(q.value(1).toInt(), 5);
        QCOMPARE(q.value(2).toInt(), 5);
    }
    db.close();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString writerFolder = qEnvironmentVariable("FORMHAWK_LOG_WRITER");
    // The variable is checked before QTest starts, so the child process never runs the test slots.
    if (!writerFolder.isEmpty())
        return writeUntilKilled(writerFolder);
    SubmissionLogTest test;
    // argv is passed on so the usual QTest options, such as naming a single test, still work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_submissionlog.moc"

// One window per data folder: a second start on the same folder asks the
// first to come forward and ends without touching anything; a lock left by
// a dead process does not block a start; and the window's lock is found by
// every process that uses the same programs.dat, whatever its environment.
#include "app/singleinstance.h"
#include "core/instancelock.h"
#include "testfiles.h"

#include <QDir>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An environment of its own for a started process: home, settings, data and
// runtime folders under `root`.
QProcessEnvironment environmentUnder(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    QDir().mkpath(root + QStringLiteral("/runtime"));
    return env;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System |
                                  QDir::Hidden);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void staleLockDoesNotBlock();
    void secondStartRaisesFirstAndEnds_data();
    void secondStartRaisesFirstAndEnds();
    void otherDataFolderIsAnotherWindow();
    void windowLockStopsImportFromAnyEnvironment();
    void startWhileACommandHoldsTheLockSaysWhy();

private:
    QTemporaryDir m_runtime;
};

void TestSingleInstance::initTestCase() {
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestSingleInstance::staleLockDoesNotBlock() {
    QTemporaryDir data;
    // A lock written by a process that no longer exists.
    QVERIFY(writeAll(formhawkLockPath(data.path()),
                     "999999\nformhawk\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    {
        SingleInstance instance(data.path());
        QCOMPARE(instance.checkSingleInstance(), SingleInstance::Start::Alone);
        QVERIFY(formhawkWindowRunning(data.path()));
    }
    QVERIFY(!formhawkWindowRunning(data.path()));
}

void TestSingleInstance::secondStartRaisesFirstAndEnds_data() {
    QTest::addColumn<QString>("givenFolder"); // empty: none given
    QTest::newRow("usual data folder") << QString();
    QTest::newRow("--data-dir") << QStringLiteral("given");
    // Too long a path for a socket beside the lock.
    QTest::newRow("--data-dir with a long path")
        << QStringLiteral("a-folder-name-of-some-length/") + QString(100, QLatin1Char('x'));
}

// The second start runs with a runtime folder of its own, as a start from
// another session or terminal may: the lock lives in the data folder.
void TestSingleInstance::secondStartRaisesFirstAndEnds() {
    QFETCH(QString, givenFolder);
    QTemporaryDir root;
    const QProcessEnvironment env = environmentUnder(root.path());
    const QString dataFolder = root.filePath(
        givenFolder.isEmpty() ? QStringLiteral("share/Tarnwick/Formhawk") : givenFolder);
    QVERIFY(QDir().mkpath(dataFolder));
    SingleInstance first(dataFolder);
    QCOMPARE(first.checkSingleInstance(), SingleInstance::Start::Alone);
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    const QStringList before = entries(dataFolder);
    QVERIFY(before.contains(QStringLiteral("programs.dat.lock")));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(qEnvironmentVariable("FORMHAWK_BINARY"),
                 givenFolder.isEmpty() ? QStringList()
                                       : QStringList{QStringLiteral("--data-dir"), dataFolder});
    QVERIFY(raised.wait(30000));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The second start wrote nothing.
    QCOMPARE(entries(dataFolder), before);
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("config"))));
}

void TestSingleInstance::otherDataFolderIsAnotherWindow() {
    QTemporaryDir a;
    QTemporaryDir b;
    SingleInstance first(a.path());
    QCOMPARE(first.checkSingleInstance(), SingleInstance::Start::Alone);
    SingleInstance other(b.path());
    QCOMPARE(other.checkSingleInstance(), SingleInstance::Start::Alone);
    QVERIFY(formhawkWindowRunning(a.path()));
    QVERIFY(formhawkWindowRunning(b.path()));
}

// A window started on a data folder holds that folder's lock, and import-pad
// run with another runtime folder still finds it.
void TestSingleInstance::windowLockStopsImportFromAnyEnvironment() {
    QTemporaryDir windowRoot;
    QTemporaryDir commandRoot;
    QTemporaryDir data;
    QProcess window;
    window.setProcessEnvironment(environmentUnder(windowRoot.path()));
    window.start(qEnvironmentVariable("FORMHAWK_BINARY"),
                 {QStringLiteral("--data-dir"), data.path()});
    QVERIFY(window.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(formhawkWindowRunning(data.path()),
                              qPrintable(QString::fromUtf8(window.readAllStandardError())), 30000);

    const QString pad = commandRoot.filePath(QStringLiteral("in.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>Locked Out</Program_Name></a>"));
    QProcess import;
    import.setProcessEnvironment(environmentUnder(commandRoot.path()));
    import.start(qEnvironmentVariable("FORMHAWK_BINARY"),
                 {QStringLiteral("--data-dir"), data.path(), QStringLiteral("import-pad"), pad});
    QVERIFY(import.waitForFinished(30000));
    const QString err = QString::fromUtf8(import.readAllStandardError());
    window.kill();
    window.waitForFinished();
    QCOMPARE(import.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("Another Formhawk program is using this data folder")),
             qPrintable(err));
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("programs.dat"))));
}

// A command that rewrites programs.dat holds the folder's lock but answers
// no window: a window started meanwhile does not end without a word.
void TestSingleInstance::startWhileACommandHoldsTheLockSaysWhy() {
    QTemporaryDir root;
    const QString dataFolder = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataFolder));
    const auto command = formhawkLock(dataFolder);
    QVERIFY(command->tryLock(0));
    SingleInstance second(dataFolder);
    QCOMPARE(second.checkSingleInstance(), SingleInstance::Start::FolderInUse);

    QProcess window;
    window.setProcessEnvironment(environmentUnder(root.path()));
    window.start(qEnvironmentVariable("FORMHAWK_BINARY"),
                 {QStringLiteral("--data-dir"), dataFolder});
    QVERIFY(window.waitForStarted());
    // The message box that follows waits for the user; standard error has
    // said it already.
    QString err;
    const QString expected =
        QStringLiteral("formhawk: Another Formhawk program is using this data folder "
                       "(%1). Try again when it has ended or its window is closed.\n")
            .arg(dataFolder);
    QTRY_VERIFY2_WITH_TIMEOUT(
        (err += QString::fromUtf8(window.readAllStandardError())).contains(expected),
        qPrintable(err), 30000);
    window.kill();
    window.waitForFinished();
    QVERIFY(!QFile::exists(QDir(dataFolder).filePath(QStringLiteral("programs.dat"))));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

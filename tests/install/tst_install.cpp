// Installing: `cmake --install` into a temporary prefix puts every file in
// its usual Linux place, the installed program starts and finds its help
// page there, a copy beside its files finds them beside itself, and the
// Debian package holds the same files and names its dependencies.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// exitCode stays -1 when the process timed out or crashed, so callers can compare against 0 alone.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to timeoutMs, which defaults to two minutes. On a timeout it kills the process and
// returns exit code -1, no output, and a message in err. A crash also yields -1, even though
// QProcess still reports some exit code.
Run run(const QString& program, const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waiting after kill lets the process end before the QProcess object is destroyed at the
        // end of the function.
        p.waitForFinished();
        r.err = QStringLiteral("did not finish: ") + program;
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Every file under `root`, as paths relative to it, sorted.
QStringList filesUnder(const QString& root) {
    QStringList files;
    // QDir::Files keeps folders out of the list, and QDir::Hidden lets dot files in, so a stray
    // hidden file makes the comparison fail.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorting removes any dependence on the iterator's order when the list is compared with
    // expectedFiles.
    files.sort();
    return files;
}

// The files an installation holds, relative to its prefix.
QStringList expectedFiles() {
    QStringList files{
        QStringLiteral("bin/formhawk"), QStringLiteral("share/applications/formhawk.desktop"),
        QStringLiteral("share/formhawk/fhawk.html"), QStringLiteral("share/formhawk/sites.html"),
        QStringLiteral("share/icons/hicolor/scalable/apps/formhawk.svg")};
    // Both %1 markers take the same argument, so 16 gives
    // "share/icons/hicolor/16x16/apps/formhawk.png". With five fixed paths, that makes 13 files in
    // all.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/formhawk.png").arg(size);
    files.sort();
    return files;
}

// Returns the text after the "Help page: " prefix, which is 11 characters long. Returns an empty
// string when no output line starts with it.
QString helpLine(const Run& r) {
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Help page: ")))
            return line.mid(11);
    return {};
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void installsIntoAPrefix();
    void copyBesideItsFilesFindsThemThere();
    void debianPackage();

private:
    // A single temporary prefix is removed together with the test object; only installsIntoAPrefix
    // installs into it.
    QTemporaryDir m_prefix;
};

void TestInstall::installsIntoAPrefix() {
    // CMAKE_COMMAND_PATH and FORMHAWK_BUILD_DIR must expand to string literals, because
    // QStringLiteral accepts nothing else.
    const Run install = run(QStringLiteral(CMAKE_COMMAND_PATH),
                            {QStringLiteral("--install"), QStringLiteral(FORMHAWK_BUILD_DIR),
                             QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    QCOMPARE(filesUnder(m_prefix.path()), expectedFiles());
    QVERIFY(QFileInfo(m_prefix.filePath(QStringLiteral("bin/formhawk"))).isExecutable());

    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator fails the test rather than skipping it.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing: run scripts/install-deps");
    const Run validate =
        run(validator, {m_prefix.filePath(QStringLiteral("share/applications/formhawk.desktop"))});
    // Exit code 0 is not enough: any warning printed on either stream also fails the test, and the
    // text is shown.
    QVERIFY2(validate.exitCode == 0 && validate.out.isEmpty() && validate.err.isEmpty(),
             qPrintable(validate.out + validate.err));

    const QString program = m_prefix.filePath(QStringLiteral("bin/formhawk"));
    const Run version = run(program, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // The exact text is compared, including the trailing newline.
    QCOMPARE(version.out, QStringLiteral("formhawk 2.3.0\n"));

    const Run help = run(program, {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    const QString helpPage = helpLine(help);
    // Canonical paths resolve symlinks and ".." parts, so the program may report the page in any
    // spelling. canonicalFilePath is empty for a file that does not exist, so two missing files
    // would compare equal; the check below rules that out.
    QCOMPARE(QFileInfo(helpPage).canonicalFilePath(),
             QFileInfo(m_prefix.filePath(QStringLiteral("share/formhawk/fhawk.html")))
                 .canonicalFilePath());
    QVERIFY(QFile::exists(helpPage));
}

void TestInstall::copyBesideItsFilesFindsThemThere() {
    // A copy on a removable device: the program with its files beside it.
    QTemporaryDir stick;
    const QString built = QStringLiteral(FORMHAWK_BINARY_PATH);
    QVERIFY(QFile::copy(built, stick.filePath(QStringLiteral("formhawk"))));
    QVERIFY(QFile::copy(QFileInfo(built).dir().filePath(QStringLiteral("fhawk.html")),
                        stick.filePath(QStringLiteral("fhawk.html"))));
    const Run help = run(stick.filePath(QStringLiteral("formhawk")), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Compared exactly, not canonically: the path must be built from the folder the copy runs
    // from.
    QCOMPARE(helpLine(help), stick.filePath(QStringLiteral("fhawk.html")));
}

void TestInstall::debianPackage() {
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    QVERIFY2(!dpkgDeb.isEmpty(), "dpkg-deb is missing");
    QTemporaryDir out;
    // Allows five minutes, because packaging can outlast run's two-minute default.
    const Run cpack = run(QStringLiteral(CPACK_COMMAND_PATH),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                           QStringLiteral(FORMHAWK_BUILD_DIR "/CPackConfig.cmake"),
                           QStringLiteral("-B"), out.path()},
                          300000);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
    // Exactly one package is expected, with the package name, version and architecture in its file
    // name.
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs, QStringList{QStringLiteral("formhawk_2.3.0_amd64.deb")});
    const QString deb = out.filePath(debs.first());

    // The package's files: the installation under /usr.
    const Run contents = run(dpkgDeb, {QStringLiteral("--contents"), deb});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    for (const QString& line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines of --contents begin with a mode string, and 'd' marks a folder. The last
        // space-separated field is a path such as "./usr/bin/formhawk". Cutting the six characters
        // of "./usr/" leaves "bin/formhawk", the same form expectedFiles uses.
        if (line.startsWith(QLatin1Char('d')))
            continue; // folders
        files << line.section(QLatin1Char(' '), -1).mid(int(qstrlen("./usr/")));
    }
    files.sort();
    QCOMPARE(files, expectedFiles());

    // Runs dpkg-deb once per field name and trims the trailing newline. A missing field gives an
    // empty string.
    auto field = [&](const char* name) {
        const Run r = run(dpkgDeb, {QStringLiteral("--field"), deb, QString::fromLatin1(name)});
        return r.out.trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("formhawk"));
    QCOMPARE(field("Version"), QStringLiteral("2.3.0"));
    const QString depends = field("Depends");
    // Substring checks accept version constraints or alternatives written around each package
    // name.
    for (const char* package :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6websockets6",
          "libqt6sql6-sqlite", "libyaml-cpp0.7", "libc6", "libstdc++6"})
        QVERIFY2(depends.contains(QString::fromLatin1(package)), qPrintable(depends));
    // A browser is recommended, never required.
    QVERIFY2(field("Recommends").contains(QStringLiteral("chromium")),
             qPrintable(field("Recommends")));
    // A browser must appear under Recommends and never under Depends, so installing the package
    // does not pull it in.
    QVERIFY2(!depends.contains(QStringLiteral("chromium")), qPrintable(depends));
}

// Only child processes are run, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

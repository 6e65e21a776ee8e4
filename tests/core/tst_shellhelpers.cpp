// Message helpers, shell open with its messages, path, folder and number
// helpers and the data folder choice.
#include "core/messages.h"
#include "core/records/datafolder.h"
#include "core/shellhelpers.h"
#include "doubles.h"
#include "platform/shell.h"
#include "recordingdialogs.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns the platform path separator as a one-character string, so every expected path in the
// rows is built the same way the helpers build it.
QString sep() {
    return QString(pathSeparator());
}
} // namespace

class TestShellHelpers : public QObject {
    Q_OBJECT

private slots:
    void messageBoxes();
    void verifyBoxCannotBeCancelled();
    void exFileMessages_data();
    void exFileMessages();
    void shellOpenIsSilent();
    void paths_data();
    void paths();
    void folderExists();
    void formatThousands_data();
    void formatThousands();
    void dataFolder_data();
    void dataFolder();
    void dataFolderOnNewAccount();
};

// RecordingDialogs records each request instead of showing it. One call gives a title only, the
// other a title with text.
void TestShellHelpers::messageBoxes() {
    RecordingDialogs dialogs;
    showMessage(dialogs, QStringLiteral("Cannot create programs.dat"));
    showMessage(dialogs, QStringLiteral("No problems detected"),
                QStringLiteral("The product details appear to meet the PAD standards, and the URLs "
                               "seem to be valid."));
    // Each call yields exactly one dialog. It has the program's caption, a single OK button and no
    // icon, and it can be cancelled.
    QCOMPARE(dialogs.requests.size(), 2);
    const DialogRequest& first = dialogs.requests[0];
    QCOMPARE(first.caption, QStringLiteral("Formhawk"));
    QCOMPARE(first.buttons, QList<DialogButton>{DialogButton::Ok});
    QCOMPARE(first.icon, DialogIcon::None);
    QVERIFY(first.cancellable);
    // plainMessage joins title and text with a blank line between them. With no text it returns
    // the title alone, as the two comparisons show.
    QCOMPARE(plainMessage(first.title, first.text), QStringLiteral("Cannot create programs.dat"));
    const DialogRequest& second = dialogs.requests[1];
    QCOMPARE(plainMessage(second.title, second.text),
             QStringLiteral("No problems detected\n\nThe product details appear to meet the PAD "
                            "standards, and the URLs seem to be valid."));
}

// The scripted answers are used in order. The first verify gets No and returns false, and the
// second gets Yes and returns true.
void TestShellHelpers::verifyBoxCannotBeCancelled() {
    RecordingDialogs dialogs;
    dialogs.answers << DialogButton::No << DialogButton::Yes;
    QVERIFY(!verify(dialogs, QStringLiteral("Sort the records?")));
    QVERIFY(verify(dialogs, QStringLiteral("Sort the records?")));
    // A verify box offers Yes then No, with Yes as the default and a question icon. It cannot be
    // cancelled, so the answer is always one of the two buttons.
    const DialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.caption, QStringLiteral("Verify"));
    QCOMPARE(r.buttons, (QList<DialogButton>{DialogButton::Yes, DialogButton::No}));
    QCOMPARE(r.defaultButton, DialogButton::Yes);
    QCOMPARE(r.icon, DialogIcon::Question);
    QVERIFY(!r.cancellable);
}

// Maps each shell result to the title of the error dialog that openWithMessages shows. Ok shows no
// dialog, and only the file-not-found message includes the file path.
void TestShellHelpers::exFileMessages_data() {
    QTest::addColumn<ShellResult>("result");
    QTest::addColumn<QString>("message");
    const QString file = QStringLiteral("/tmp/x.txt");
    QTest::newRow("success") << ShellResult::Ok << QString();
    QTest::newRow("file not found")
        << ShellResult::FileNotFound << file + QStringLiteral(" not found");
    QTest::newRow("path not found")
        << ShellResult::PathNotFound << QStringLiteral("Path not found");
    QTest::newRow("memory") << ShellResult::NotEnoughMemory << QStringLiteral("Not enough memory");
    QTest::newRow("bad format") << ShellResult::BadFormat
                                << QStringLiteral(".EXE is of wrong format");
    QTest::newRow("association incomplete")
        << ShellResult::AssociationIncomplete
        << QStringLiteral("Filename association is incomplete or invalid");
    QTest::newRow("no association")
        << ShellResult::NoAssociation
        << QStringLiteral("There is no application associated with this filename");
    QTest::newRow("other failure")
        << ShellResult::Failed << QStringLiteral("Cannot execute program");
}

// The shell is scripted to return the row's result. openWithMessages must hand that result back,
// open the path exactly once and show at most one dialog.
void TestShellHelpers::exFileMessages() {
    QFETCH(ShellResult, result);
    QFETCH(QString, message);
    RecordingDialogs dialogs;
    ScriptedShell shell;
    shell.result = result;
    QCOMPARE(openWithMessages(dialogs, shell, QStringLiteral("/tmp/x.txt")), result);
    QCOMPARE(shell.opened, QStringList{QStringLiteral("/tmp/x.txt")});
    QCOMPARE(dialogs.titles(), message.isEmpty() ? QStringList() : QStringList{message});
}

// openSilently gets no dialog sink, so a failing result such as NoAssociation has nowhere to show
// a message. The test checks that the address still reaches the shell once.
void TestShellHelpers::shellOpenIsSilent() {
    ScriptedShell shell;
    shell.result = ShellResult::NoAssociation;
    openSilently(shell, QStringLiteral("https://example.org/"));
    QCOMPARE(shell.opened, QStringList{QStringLiteral("https://example.org/")});
}

// Rows are built with the native separator. An empty folder gets no separator, and joining returns
// the name alone. A folder that is only a separator gets no second one.
void TestShellHelpers::paths_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("withSeparator");
    QTest::addColumn<QString>("joined");
    const QString s = sep();
    QTest::newRow("empty folder") << QString() << QStringLiteral("programs.dat") << QString()
                                  << QStringLiteral("programs.dat");
    QTest::newRow("folder without separator")
        << QStringLiteral("data") << QStringLiteral("programs.dat") << QStringLiteral("data") + s
        << QStringLiteral("data") + s + QStringLiteral("programs.dat");
    QTest::newRow("folder with separator")
        << QStringLiteral("data") + s << QStringLiteral("programs.dat")
        << QStringLiteral("data") + s
        << QStringLiteral("data") + s + QStringLiteral("programs.dat");
    QTest::newRow("root") << s << QStringLiteral("x") << s << s + QStringLiteral("x");
}

void TestShellHelpers::paths() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, withSeparator);
    QFETCH(QString, joined);
    QCOMPARE(withTrailingSeparator(folder), withSeparator);
    QCOMPARE(joinPath(folder, name), joined);
    QCOMPARE(joinPath(folder, name), joined);
}

// folderExists is true for a real folder with or without a trailing separator. It is false for a
// plain file, a missing entry and an empty path.
void TestShellHelpers::folderExists() {
    QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.path());
    QVERIFY(::folderExists(folder));
    QVERIFY(::folderExists(withTrailingSeparator(folder)));
    // A plain file is created so the test can show that a file is not taken for a folder.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("file")), "x"));
    QVERIFY(!::folderExists(joinPath(folder, QStringLiteral("file"))));
    QVERIFY(!::folderExists(joinPath(folder, QStringLiteral("missing"))));
    QVERIFY(!::folderExists(QString()));
}

// Numbers are grouped by thousands with the given locale's separators: 1234.567 with 2 decimals
// rounds to "1,234.57". Zero prints as "0" even when 2 decimals are asked for, and the C locale
// still groups with commas.
void TestShellHelpers::formatThousands_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << 0 << QStringLiteral("en_US") << QStringLiteral("0");
    QTest::newRow("zero with decimals")
        << 0.0 << 2 << QStringLiteral("en_US") << QStringLiteral("0");
    QTest::newRow("megabyte") << 1048576.0 << 0 << QStringLiteral("en_US")
                              << QStringLiteral("1,048,576");
    QTest::newRow("rounded") << 1234.567 << 2 << QStringLiteral("en_US")
                             << QStringLiteral("1,234.57");
    QTest::newRow("German separators")
        << 1234567.0 << 0 << QStringLiteral("de_DE") << QStringLiteral("1.234.567");
    QTest::newRow("C locale still groups")
        << 1048576.0 << 0 << QStringLiteral("C") << QStringLiteral("1,048,576");
}

void TestShellHelpers::formatThousands() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(::formatThousands(value, decimals, QLocale(locale)), expected);
}

// Columns: whether the program folder is on removable media, whether no app-data path is given,
// whether a data file already exists, whether a file blocks creating the folder, and whether the
// folder under app data is expected.
void TestShellHelpers::dataFolder_data() {
    QTest::addColumn<bool>("removable");
    QTest::addColumn<bool>("appDataEmpty");
    QTest::addColumn<bool>("existingFile");
    QTest::addColumn<bool>("blockCreation");
    QTest::addColumn<bool>("expectAppData");

    // On a fixed disk the program's folder under app data is chosen, and created if needed.
    // Removable media, a missing app-data path or a failed creation each fall back to the program
    // folder.
    QTest::newRow("fixed disk, nothing yet: created") << false << false << false << false << true;
    QTest::newRow("fixed disk, data file exists") << false << false << true << false << true;
    QTest::newRow("removable keeps program folder") << true << false << true << false << false;
    QTest::newRow("no app data folder") << false << true << false << false << false;
    QTest::newRow("creation fails: program folder") << false << false << false << true << false;
}

void TestShellHelpers::dataFolder() {
    QFETCH(bool, removable);
    QFETCH(bool, appDataEmpty);
    QFETCH(bool, existingFile);
    QFETCH(bool, blockCreation);
    QFETCH(bool, expectAppData);

    QTemporaryDir dir;
    const QString program =
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("program"))) + sep();
    const QString appData = QDir::toNativeSeparators(dir.filePath(QStringLiteral("appdata")));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(appData));
    // The expected data folder is two levels below app data, a vendor folder and then the
    // program's own folder.
    const QString expected =
        appData + sep() + QStringLiteral("Tarnwick") + sep() + QStringLiteral("Formhawk");
    if (existingFile) {
        QVERIFY(QDir().mkpath(expected));
        QVERIFY(writeAll(expected + sep() + QStringLiteral("programs.dat"), QByteArray()));
    }
    if (blockCreation) // a file where the folder would go
        QVERIFY(writeAll(appData + sep() + QStringLiteral("Tarnwick"), "x"));

    // An empty string stands for "no app-data folder", which is the appDataEmpty case.
    const QString chosen = chooseDataFolder(program, removable, appDataEmpty ? QString() : appData);
    QCOMPARE(chosen, expectAppData ? expected : program);
    // When app data is chosen, the folder must exist afterwards even if nothing was there before
    // the call.
    if (expectAppData)
        QVERIFY(::folderExists(expected));
}

void TestShellHelpers::dataFolderOnNewAccount() {
    // The user's data folder does not exist yet: it is made along the way.
    QTemporaryDir dir;
    const QString program = QDir::toNativeSeparators(dir.path()) + sep();
    // Three levels below the temporary folder are missing, so chooseDataFolder must create the
    // intermediate folders as well as the final ones.
    const QString appData =
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("new/.local/share")));
    const QString chosen = chooseDataFolder(program, false, appData);
    QCOMPARE(chosen,
             appData + sep() + QStringLiteral("Tarnwick") + sep() + QStringLiteral("Formhawk"));
    QVERIFY(::folderExists(chosen));
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestShellHelpers)
#include "tst_shellhelpers.moc"

// Program entry: a command line runs without a window; otherwise one
// Formhawk window per data folder opens, or the running one comes forward.
// This is the composition root of the window: the one place that creates the
// Qt and browser implementations and hands them to the main window.
#include "app/appidentity.h"
#include "app/singleinstance.h"
#include "app/userinfo.h"
#include "cli/cli.h"
#include "core/instancelock.h"
#include "core/messages.h"
#include "core/records/datafolder.h"
#include "core/shellhelpers.h"
#include "core/validation/releasecheck.h"
#include "gui/firstpaint.h"
#include "gui/mainwindow.h"
#include "gui/programicon.h"
#include "platform/browsers/anybrowser.h"
#include "platform/clock.h"
#include "platform/qt/qtclipboard.h"
#include "platform/qt/qtdialogs.h"
#include "platform/qt/qtdownloader.h"
#include "platform/qt/qtsettingsstore.h"
#include "platform/qt/qtshell.h"
#include "platform/qt/qturlchecker.h"
#include "platform/qt/terminationsignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace {

// The folder of the executable, known before any application object exists:
// the single-instance check runs before one is made.
QString executableFolder(const char* argv0) {
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (!self.exists())
        self = QFileInfo(QFile::decodeName(argv0));
    return QDir::toNativeSeparators(self.canonicalPath());
}

// The window's data folder: the one --data-dir names, else the usual one.
// A folder that does not exist yet is made here; no window can be running
// on it. Empty when the folder named cannot be made.
QString windowDataFolder(const cli::WindowRequest& request, const char* argv0) {
    if (!request.dataDir.isEmpty()) {
        if (!QDir().mkpath(request.dataDir))
            return {};
        return request.dataDir;
    }
    const QString programFolder = executableFolder(argv0);
    const QString folder = defaultDataFolder(programFolder, false);
    return QFileInfo(folder).isDir() ? folder : defaultDataFolder(programFolder, true);
}

// Longest wait for the browser to let go of the session when the program
// ends (Firefox is given three seconds to answer its end).
constexpr int BrowserEndTimeoutMs = 5000;

// Ends the browser session, then the event loop with `exitCode`: Firefox
// keeps the session of a program that left without ending it, and serves no
// other program until it restarts. Asked again while the session ends, it
// leaves at once.
void endBrowserThenQuit(browsers::AnyBrowser& browser, int exitCode) {
    static bool ending = false;
    if (ending) {
        QCoreApplication::exit(exitCode);
        return;
    }
    ending = true;
    QObject::connect(
        &browser, &browsers::AnyBrowser::stopped, &browser,
        [exitCode] { QCoreApplication::exit(exitCode); }, Qt::SingleShotConnection);
    QTimer::singleShot(BrowserEndTimeoutMs, &browser,
                       [exitCode] { QCoreApplication::exit(exitCode); });
    browser.stop();
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<cli::WindowRequest> request = cli::windowRequest(argc, argv);
    if (!request) {
        QCoreApplication app(argc, argv);
        return cli::run(argc, argv);
    }

    const QString dataFolder = windowDataFolder(*request, argv[0]);
    if (dataFolder.isEmpty()) {
        std::fprintf(stderr, "formhawk: Cannot create the data folder %s.\n",
                     QFile::encodeName(request->dataDir).constData());
        return cli::ExitFailure;
    }
    SingleInstance instance(dataFolder);
    const SingleInstance::Start start = instance.checkSingleInstance();
    if (start == SingleInstance::Start::OtherWindowRaised)
        return 0;
    if (start == SingleInstance::Start::FolderInUse) {
        // A command is rewriting programs.dat: a window now would show the
        // records as they were and save over the command's work.
        const QString message = dataFolderInUseMessage(dataFolder);
        std::fprintf(stderr, "formhawk: %s\n", qPrintable(message));
        QApplication app(argc, argv);
        QtDialogs dialogs;
        showMessage(dialogs, message);
        return cli::ExitFailure;
    }

    QApplication app(argc, argv);
    setApplicationIdentity();
    QApplication::setDesktopFileName(QStringLiteral("formhawk"));
    instance.startListening();

    // Every platform implementation the window uses is created here.
    QtDialogs dialogs;
    QtShell shell;
    QtClipboard clipboard;
    QtSettingsStore store;
    SystemClock clock;
    const QString programFolder =
        withTrailingSeparator(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    const UserInfo user = readUserInfo();
    MainWindowServices services{dialogs,
                                shell,
                                clipboard,
                                store,
                                clock,
                                {user.defaultAuthor, user.defaultCompany},
                                programFolder,
                                userAppDataFolder(),
                                isRemovableDrive(programFolder)};
    services.dataFolder = dataFolder;
    QtUrlChecker urlChecker;
    services.urlChecker = &urlChecker;
    QtDownloader downloader;
    downloader.setSizeLimit(downloadSizeLimit(store));
    services.downloader = &downloader;
    browsers::AnyBrowser browser;
    browser.setKeepLooking(true);
    services.browser = &browser;
    MainWindow window(services);
    dialogs.setParent(&window);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     &MainWindow::bringToFront);
    // Taking the icon's images in costs the first paint some milliseconds;
    // the window manager gets the icon right after it.
    runAfterFirstPaint(&window, [] { QApplication::setWindowIcon(programIcon()); });
    reportFirstPaint(&window);
    // The program leaves when its window has closed, or when Ctrl+C,
    // SIGTERM or SIGHUP asks it to end (without the questions of a close),
    // always through the end of the browser session.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &browser,
                     [&browser] { endBrowserThenQuit(browser, 0); });
    TerminationSignals interruptions;
    QObject::connect(&interruptions, &TerminationSignals::received, &browser,
                     [&browser](int signalNumber) {
                         endBrowserThenQuit(browser, TerminationSignals::exitCode(signalNumber));
                     });
    window.show();
    return app.exec();
}

// The command line run in the test's own process with the services the
// program hands it (settings in an INI file, the system clock, the web
// checks and downloads on Qt, the browser link), so that a test reads what
// a command printed and its exit code without starting the program. What
// only a process shows (its environment, argv before the command, standard
// output as a file) stays with the tests that start it.
#pragma once

#include "cli/browserlink.h"
#include "cli/cli.h"
#include "core/validation/releasecheck.h"
#include "platform/clock.h"
#include "platform/qt/qtdownloader.h"
#include "platform/qt/qtsettingsstore.h"
#include "platform/qt/qturlchecker.h"

#include <QDir>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// How a command line is run in process.
struct CliRunOptions {
    // The settings file; none: settings that start empty and are dropped.
    QString settingsFile = {};
    // The working folder while it runs; none: the test's own.
    QString workDir = {};
    // The locale dates and numbers are written in (the C locale unless set).
    QLocale locale = QLocale::c();
};

// Runs `args` (without the program's name) as `formhawk` would.
inline CliRun runInProcess(const QStringList& args, const CliRunOptions& options = {}) {
    std::unique_ptr<SettingsStore> settings;
    if (options.settingsFile.isEmpty())
        settings = std::make_unique<MemorySettingsStore>();
    else
        settings = std::make_unique<QtSettingsStore>(options.settingsFile);
    const SystemClock clock;
    QtUrlChecker urlChecker;
    QtDownloader downloader;
    downloader.setSizeLimit(downloadSizeLimit(*settings));
    cli::Services services{*settings, clock, &urlChecker, [] { return cli::connectableBrowser(); },
                           &downloader};

    const QString workDir = QDir::currentPath();
    if (!options.workDir.isEmpty())
        QDir::setCurrent(options.workDir);
    const QLocale locale;
    QLocale::setDefault(options.locale);
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.exitCode = cli::run(args, services, out, err);
    out.flush();
    err.flush();
    QLocale::setDefault(locale);
    QDir::setCurrent(workDir);
    return r;
}

// Renders the program's windows to PNG files on the offscreen platform, so
// that anyone can look at them: formhawk_screenshots OUTPUT_FOLDER.
#include "core/exchange/exchangeflows.h"
#include "core/formfill/browserwindowlist.h"
#include "core/records/platformlist.h"
#include "doubles.h"
#include "gui/aboutbox.h"
#include "gui/fillprogresswindow.h"
#include "gui/finddialog.h"
#include "gui/listingsdialog.h"
#include "gui/mainwindow.h"
#include "gui/notesdialog.h"
#include "gui/optionsdialog.h"
#include "gui/padfilesdialog.h"
#include "gui/platformsdialog.h"
#include "gui/releasecheckwindow.h"
#include "gui/reportmessagewindow.h"
#include "gui/sitesdialog.h"
#include "gui/submissionswindow.h"
#include "gui/validationreportwindow.h"
#include "gui/windowselectiondialog.h"
#include "platform/browserbackend.h"
#include "platform/clipboard.h"
#include "platform/downloader.h"
#include "platform/settingsstore.h"
#include "platform/shell.h"
#include "recordingdialogs.h"
#include "testfiles.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Three pages, as a browser would report them.
class StaticBackend final : public formfill::BrowserBackend {
public:
    void announce() {
        emit pageAdded({QStringLiteral("a"), QStringLiteral("Submit your software - Softpile"),
                        QStringLiteral("https://www.softpile.example/submit.php")});
        emit pageAdded({QStringLiteral("b"), QStringLiteral("Add a program | FreewareHome"),
                        QStringLiteral("https://freewarehome.example/Add-Program?step=1")});
        emit pageAdded({QStringLiteral("c"), QStringLiteral("Publisher area - DownloadCrew"),
                        QStringLiteral("https://www.downloadcrew.example/publisher/new")});
    }
    void refreshPages(std::function<void()> done) override { done(); }
    std::shared_ptr<formfill::FillDocument> document(const QString&) override { return {}; }
    void activate(const QString&, std::function<void()> done) override { done(); }
};

void save(QWidget* w, const QString& folder, const QString& name) {
    const qreal scale = w->screen() ? w->screen()->devicePixelRatio() : 1.0;
    const QString file =
        QDir(folder).filePath(QStringLiteral("%1@%2x.png").arg(name).arg(qRound(scale)));
    w->grab().save(file);
    qInfo("%s", qPrintable(file));
}

// Several windows in one picture, each where it stands on the screen.
void saveTogether(const QList<QWidget*>& windows, const QString& folder, const QString& name) {
    QRect area;
    for (QWidget* w : windows)
        area |= w->geometry();
    const qreal scale = windows.first()->devicePixelRatioF();
    QPixmap picture(area.size() * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&picture);
    for (QWidget* w : windows)
        painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    painter.end();
    const QString file =
        QDir(folder).filePath(QStringLiteral("%1@%2x.png").arg(name).arg(qRound(scale)));
    picture.save(file);
    qInfo("%s", qPrintable(file));
}
} // namespace

// Answers every download with the same small installer.
class PictureDownloader final : public Downloader {
public:
    void download(const QString& url, QObject*, Progress, Done done) override {
        DownloadResult r;
        r.outcome = DownloadResult::Outcome::Complete;
        r.status = 200;
        r.head = QByteArray("MZ") + QByteArray(4094, '\0');
        r.size = 1048576;
        r.sha256 = QCryptographicHash::hash(r.head, QCryptographicHash::Sha256);
        r.finalUrl = url;
        r.seconds = 0.4;
        done(r);
    }
    void fetch(const QString& url, qint64, QObject* context, Done done) override {
        download(url, context, {}, done);
    }
    void cancel() override {}
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    ScriptedShell shell;
    MemoryClipboard clipboard;
    MemorySettingsStore store;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    store.values.insert(QStringLiteral("CompanyName"), QStringLiteral("Tarnwick Software Ltd"));
    store.values.insert(QStringLiteral("Author"), QStringLiteral("Ada Lovelace"));
    store.values.insert(QStringLiteral("Email"), QStringLiteral("ada@tarnwick.example"));
    store.values.insert(QStringLiteral("City"), QStringLiteral("Cardiff"));
    store.values.insert(QStringLiteral("Country"), QStringLiteral("United Kingdom"));
    store.values.insert(QStringLiteral("CompanyURL"), QStringLiteral("https://tarnwick.example"));
    MainWindowServices services{
        dialogs,    shell, clipboard, store, clock, {}, dir.path() + QStringLiteral("/"),
        dir.path(), false};
    MainWindow window(services);
    window.show();
    QCoreApplication::processEvents();
    save(&window, folder, QStringLiteral("mainwindow"));

    // A full record with long values, in a window the size of a 1366 x 768
    // screen less a panel and a title bar, and at its smallest.
    ProductRecord full = window.session().current();
    const QString longText = QStringLiteral(
        "Tarnwick Backup Commander Professional Edition for Workstations and Servers");
    for (Field f :
         {Field::Phone,         Field::Address1,     Field::Address2,     Field::City,
          Field::State,         Field::Zip,          Field::ProductName,  Field::Version,
          Field::ShortDesc,     Field::Limitations,  Field::ProductURL,   Field::Price,
          Field::Requirements,  Field::DownloadURL1, Field::DownloadURL2, Field::Keywords,
          Field::ScreenshotURL, Field::IconURL,      Field::PadURL,       Field::OrderURL})
        full.setText(f, longText);
    full.setText(Field::FileSize, QStringLiteral("4294967295"));
    full.setText(Field::Platforms, QStringLiteral("Win2000,WinXP,Windows Vista,Windows 7,Windows "
                                                  "8,Windows 10,Windows 11,Linux,Mac OS X"));
    QString description;
    for (int i = 0; i < 12; ++i)
        description += longText + QStringLiteral(" line %1\r\n").arg(i + 1);
    full.setText(Field::LongDesc, description);
    window.session().storeShown(recordToEditorTexts(full));
    window.showCurrentRecord();
    window.resize(1366, 768 - 40 - 30);
    QCoreApplication::processEvents();
    save(&window, folder, QStringLiteral("mainwindow-full-1366x768"));
    window.resize(window.minimumSizeHint());
    QCoreApplication::processEvents();
    qInfo("smallest main window: %d x %d", window.width(), window.height());
    save(&window, folder, QStringLiteral("mainwindow-full-smallest"));

    Settings settings;
    OptionsDialog options(settings, shell, dialogs, &window);
    options.show();
    QCoreApplication::processEvents();
    save(&options, folder, QStringLiteral("optionsdialog"));
    options.hide();

    WorkflowController workflows({window.session(), dialogs, {}, {}, {}, {}});
    PadFilesDialog pad(workflows, {}, {}, &window);
    pad.show();
    QCoreApplication::processEvents();
    save(&pad, folder, QStringLiteral("padfilesdialog"));
    pad.hide();

    ReportMessageWindow message(&window);
    QTimer timer;
    message.popUp(timer);
    timer.stop();
    QCoreApplication::processEvents();
    save(&message, folder, QStringLiteral("reportmessagewindow"));

    StaticBackend backend;
    formfill::BrowserWindowList windows;
    windows.track(&backend);
    backend.announce();
    WindowSelectionDialog select(windows, clipboard, &window);
    select.show();
    QCoreApplication::processEvents();
    save(&select, folder, QStringLiteral("windowselectiondialog"));
    select.hide();

    FillProgressWindow progress(&window);
    progress.startRun(3, 3);
    progress.setWindowsProcessed(3);
    progress.setFieldsFilled(47);
    progress.finishRun();
    QCoreApplication::processEvents();
    save(&progress, folder, QStringLiteral("fillprogresswindow"));
    progress.hide();

    PlatformsDialog platforms(&window);
    platforms.scaleItemHeight(window.skinScale());
    platforms.setChecked(platformsNamedIn(QStringLiteral("Linux,Mac OS X,Windows 10 x64")));
    platforms.show();
    QCoreApplication::processEvents();
    save(&platforms, folder, QStringLiteral("platformsdialog"));
    platforms.hide();

    ValidationReportWindow report(&window);
    report.setReport(QStringLiteral(
        "3 problems were found:\r\n\r\n* No Phone Number.\r\n"
        "* Warning, the following platforms may not meet the PAD standard: \r\n\"Win8 x32\", "
        "\"Win8 x64\".\r\n"
        "* Download URL 1 not found (have you uploaded the file to the web?).\r\n"));
    report.show();
    QCoreApplication::processEvents();
    save(&report, folder, QStringLiteral("validationreport"));
    report.hide();

    NotesServices notesServices{dialogs, shell, clipboard};
    NotesDialog notes(notesServices, &window);
    notes.showNotes(
        QStringLiteral("Submitted to the big three on 3 December; listing went live at two.\r\n"
                       "Ask sales@softpile.example why the screenshot is missing, and check "
                       "www.softpile.example/zipwizard again next week.\r\n\r\n"
                       "Version 2.4: new icon, shorter description (keep under 45 characters)."),
        QStringLiteral("Zip Wizard"));
    notes.move(40, 40);
    notes.show();
    notes.openFindDialog();
    notes.findDialog()->setFindText(QStringLiteral("softpile"));
    notes.findNext(QStringLiteral("softpile"), false);
    QCoreApplication::processEvents();
    saveTogether({&notes, notes.findDialog()}, folder, QStringLiteral("notes"));
    notes.findDialog()->hide();
    notes.hide();

    QString sitesURL = Settings().sitesUrl;
    SitesDialog sites(sitesURL, dir.path() + QStringLiteral("/"), dialogs, shell, &window);
    sites.show();
    QCoreApplication::processEvents();
    save(&sites, folder, QStringLiteral("sitesdialog"));
    sites.hide();

    // Three sites, one of them behind the product's version.
    const auto site = [](const char* host, const char* version, const char* when, int filled,
                         int refused, int leftAlone, bool outdated) {
        SubmissionLog::Site s;
        s.host = QString::fromLatin1(host);
        s.address = QStringLiteral("https://%1/submit.php").arg(s.host);
        s.version = QString::fromLatin1(version);
        s.when = QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate);
        s.filled = filled;
        s.refused = refused;
        s.leftAlone = leftAlone;
        s.outdated = outdated;
        return s;
    };
    SubmissionsWindow submissions(dialogs, shell, &window);
    submissions.showSites(
        QStringLiteral("Zip Wizard"), QStringLiteral("4.0.1"),
        {site("downloads.example", "4.0.1", "2026-12-12T09:30:00", 14, 0, 2, false),
         site("softpile.example", "4.0.1", "2026-12-11T17:05:00", 11, 1, 0, false),
         site("filehaven.example", "3.9", "2026-10-02T08:12:00", 9, 0, 3, true)});
    submissions.show();
    QCoreApplication::processEvents();
    save(&submissions, folder, QStringLiteral("submissionswindow"));
    submissions.hide();

    PictureDownloader downloader;
    ReleaseCheckWindow releaseCheck(downloader, dialogs, &window);
    ProductRecord checked;
    checked.setText(Field::ProductName, QStringLiteral("Zip Wizard"));
    checked.setText(Field::DownloadURL1, QStringLiteral("https://downloads.example/zipwiz.exe"));
    checked.setText(Field::FileSize, QStringLiteral("1048576"));
    releaseCheck.checkDownload(checked, [](const QString&) {});
    releaseCheck.show();
    QCoreApplication::processEvents();
    save(&releaseCheck, folder, QStringLiteral("releasecheckwindow"));
    releaseCheck.hide();

    // The listing facts of a product with nothing set yet: every field
    // shows Formhawk's proposal beside it; the licence is confirmed.
    ProductRecord listed = checked;
    listed.setText(Field::CompanyName, QStringLiteral("Tarn Tools Ltd."));
    listed.setText(Field::CompanyURL, QStringLiteral("https://tarntools.example/"));
    listed.setText(Field::Version, QStringLiteral("4.0.1"));
    listed.setText(Field::ProgramType, QStringLiteral("Freeware"));
    listed.setText(Field::DownloadURL1, QStringLiteral("https://downloads.example/zipwiz-x64.exe"));
    ListingsDialog listings(ListingFacts(listed, {{listingFactKey(ListingFact::License), QString(),
                                                   QStringLiteral("LicenseRef-Proprietary")}}),
                            &window);
    listings.show();
    QCoreApplication::processEvents();
    save(&listings, folder, QStringLiteral("listingsdialog"));
    listings.hide();

    AboutBox about(QStringLiteral("fhawk.html"), dialogs, shell, &window);
    about.setDataFilePath(QStringLiteral("/home/ada/.local/share/Tarnwick/Formhawk/programs.dat"));
    about.show();
    QCoreApplication::processEvents();
    save(&about, folder, QStringLiteral("aboutbox"));
    return 0;
}

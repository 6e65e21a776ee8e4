// The Publish menu on the offscreen platform: an export that needs the
// installer's SHA-256 downloads it first and then asks where to write, a
// missing value is shown by name and nothing is asked or written.
#include "core/history/submissionlog.h"
#include "core/records/productrecord.h"
#include "gui/publishmenu.h"
#include "platform/downloader.h"
#include "recordingdialogs.h"
#include "samplerecords.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

const QString Setup = QStringLiteral("https://tarntools.example/zipwizard-x64.exe");
const QByteArray Installer = QByteArray("MZ\x90\x00", 4) + QByteArray(600, 'x');

// Answers every download at once with the same installer.
class ScriptedDownloader final : public Downloader {
public:
    void download(const QString& url, QObject* context, Progress, Done done) override {
        urls << url;
        DownloadResult result;
        result.outcome = DownloadResult::Outcome::Complete;
        result.size = Installer.size();
        result.sha256 = QCryptographicHash::hash(Installer, QCryptographicHash::Sha256);
        result.head = Installer;
        result.tail = Installer.right(512);
        QTimer::singleShot(0, context, [done, result] { done(result); });
    }
    void fetch(const QString&, qint64, QObject*, Done) override {}
    void cancel() override {}
    QStringList urls;
};

ProductRecord sampleRecord() {
    ProductRecord r = publishableRecord(Setup);
    r.setText(Field::ProgramType, QStringLiteral("Freeware"));
    return r;
}

QAction* action(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

struct Fixture {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    ScriptedDownloader downloader;
    SubmissionLog log{dir.path()};
    ProductRecord record = sampleRecord();
    QWidget window;
    PublishMenu menu{dialogs,
                     &downloader,
                     {[this]() -> std::optional<ProductRecord> { return record; },
                      [this] { return &log; }, [this] { return dir.path(); }},
                     &window};
};

} // namespace

class TestPublishMenu : public QObject {
    Q_OBJECT

private slots:
    void wingetDownloadsThenWrites();
    void missingValueShownByName();
};

void TestPublishMenu::wingetDownloadsThenWrites() {
    Fixture f;
    QVERIFY(f.log.isOpen());
    QTemporaryDir out;
    f.dialogs.fileAnswers << out.filePath(QStringLiteral("TarnTools.ZipWizard.yaml"));
    QAction* winget = action(f.menu.menu(), QStringLiteral("Export winget manifests..."));
    QVERIFY(winget);
    winget->trigger();
    QTRY_COMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.downloader.urls, QStringList{Setup});
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(f.dialogs.fileRequests[0].proposedPath,
             QDir(f.dir.path()).filePath(QStringLiteral("TarnTools.ZipWizard.yaml")));
    const DialogRequest& told = f.dialogs.requests[0];
    QCOMPARE(told.title, QStringLiteral("The files were written."));
    // A line each, with a blank line between.
    const QStringList lines = told.text.split(QStringLiteral("\n\n"));
    QVERIFY2(lines.contains(QStringLiteral("Wrote TarnTools.ZipWizard.yaml.")),
             qPrintable(told.text));
    QVERIFY2(lines.contains(QStringLiteral("Proposed architecture of D/L URL 1 used: x64 (from "
                                           "the file the download check found).")),
             qPrintable(told.text));
    for (const QString& name : {QStringLiteral("TarnTools.ZipWizard.yaml"),
                                QStringLiteral("TarnTools.ZipWizard.locale.en-US.yaml"),
                                QStringLiteral("TarnTools.ZipWizard.installer.yaml")})
        QVERIFY2(QFile::exists(out.filePath(name)), qPrintable(name));
    // The hash is kept for the next export.
    bool kept = false;
    for (const SubmissionLog::ListingFact& fact : f.log.listingFacts(QStringLiteral("Zip Wizard")))
        kept = kept || (fact.name == QLatin1String("installer-sha256") && fact.scope == Setup);
    QVERIFY(kept);
}

void TestPublishMenu::missingValueShownByName() {
    Fixture f;
    f.record.setText(Field::CompanyURL, QString());
    action(f.menu.menu(), QStringLiteral("Export AppStream metainfo..."))->trigger();
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].title,
             QStringLiteral("Cannot write the AppStream metainfo file: the application id is "
                            "missing."));
    QCOMPARE(f.dialogs.requests[0].icon, DialogIcon::Warning);
    QVERIFY(f.dialogs.fileRequests.isEmpty());
    QVERIFY(f.downloader.urls.isEmpty());
}

QTEST_MAIN(TestPublishMenu)
#include "tst_publishmenu.moc"

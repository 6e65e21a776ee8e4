// The Submissions window: the sites of a product from the record of
// submissions, outdated ones marked, a page opened on double-click, the
// list saved as CSV, and what was taught on a site forgotten.
#include "core/history/submissionlog.h"
#include "doubles.h"
#include "gui/submissionswindow.h"
#include "recordingdialogs.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

class TestSubmissionsWindow : public QObject {
    Q_OBJECT
private slots:
    void showsOpensExportsAndForgets();
};

void TestSubmissionsWindow::showsOpensExportsAndForgets() {
    QTemporaryDir dir;
    SubmissionLog log(dir.path());
    QVERIFY(log.isOpen());
    SubmissionLog::Fill older{QDateTime::fromString("2026-10-01T08:00:00Z", Qt::ISODate),
                              "Zip Wizard",
                              "3.9",
                              "Firefox",
                              {{"https://files.example/add", "Add", 9, 0, 3}}};
    SubmissionLog::Fill newer{QDateTime::fromString("2026-12-01T08:00:00Z", Qt::ISODate),
                              "Zip Wizard",
                              "4.0.1",
                              "Chromium",
                              {{"https://downloads.example/submit?x=1,2", "Submit", 14, 1, 2}}};
    QVERIFY(log.record(older));
    QVERIFY(log.record(newer));
    QVERIFY(
        log.keepTaught({{"files.example", "/add", "a\nb", "a", "ProductName", QDate(2026, 12, 2)},
                        {"files.example", "/add", "a\nb", "b", "Version", QDate(2026, 12, 2)}}));

    RecordingDialogs dialogs;
    ScriptedShell shell;
    SubmissionsWindow window(dialogs, shell);
    window.showSites("Zip Wizard", "4.0.1", log.sites("Zip Wizard", "4.0.1"), &log);
    QCOMPARE(window.summary(),
             QStringLiteral("Filled into 2 sites; 1 of them has an older version than 4.0.1 "
                            "(marked)."));
    auto* table = window.findChild<QTableWidget*>("submissionsTable");
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("downloads.example"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("3.9 (older)"));
    QVERIFY(table->item(1, 1)->font().bold());
    QVERIFY(!table->item(0, 1)->font().bold());
    QCOMPARE(table->item(1, 6)->text(), QStringLiteral("2")); // taught fields

    // Double-click opens the page through the link rule.
    emit table->cellDoubleClicked(1, 0);
    QCOMPARE(shell.opened, QStringList{QStringLiteral("https://files.example/add")});

    // CSV: a header, one line per site, a cell with a comma quoted.
    const QString csv = dir.filePath("out.csv");
    dialogs.fileAnswers.enqueue(csv);
    QVERIFY(window.exportCsv());
    // Proposed in the documents folder, as the other exports are.
    QCOMPARE(dialogs.fileRequests.first().proposedPath,
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                 .filePath(QStringLiteral("Zip Wizard submissions.csv")));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines[0].trimmed(),
             QByteArray("Site,Version,Older,Date,Filled,Refused,Left alone,Address,Title,Browser"));
    QVERIFY2(lines[1].contains("\"https://downloads.example/submit?x=1,2\""), lines[1].constData());
    QVERIFY2(lines[2].startsWith("files.example,3.9,yes,2026-10-01T08:00:00Z,9,0,3,"),
             lines[2].constData());

    // Forgetting asks first; No keeps, Yes forgets.
    auto* forget = window.findChild<QPushButton*>("forgetTaughtButton");
    QVERIFY(forget);
    table->setCurrentCell(1, 0);
    QVERIFY(forget->isEnabled());
    dialogs.answers.enqueue(DialogButton::No);
    forget->click();
    QCOMPARE(log.taught("files.example").size(), 2);
    dialogs.answers.enqueue(DialogButton::Yes);
    forget->click();
    QCOMPARE(log.taught("files.example").size(), 0);
    QCOMPARE(table->item(1, 6)->text(), QStringLiteral("0"));
}

QTEST_MAIN(TestSubmissionsWindow)
#include "tst_submissionswindow.moc"

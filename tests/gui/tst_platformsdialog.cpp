// The platforms dialog on the offscreen platform: a round trip through the
// "+" button's entry point, its place beside the button, its item height.
#include "core/records/platformlist.h"
#include "gui/platformsdialog.h"
#include "modalguard.h"
#include "recordingdialogs.h"
#include "whenshown.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

QStringList checkedNames(const PlatformsDialog& dialog) {
    QStringList names;
    const QList<bool> flags = dialog.checked();
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (flags[i])
            names << platformNames()[i];
    return names;
}

} // namespace

class TestPlatformsDialog : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void place();
    void itemHeight();
};

void TestPlatformsDialog::roundTrip_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("preChecked");
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("result"); // "-" for no result
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("Ok writes list order, drops unknown names")
        << "WinXP,Android,Win8 x32" << QStringList{"Android", "WinXP"} << QStringList{"Linux"}
        << "okButton"
        << "Android,Linux,WinXP" << QStringList{};
    QTest::newRow("Ok at once keeps names the field only mentions")
        << "Windows 10 x64" << QStringList{"Windows 10", "Windows 10 x64"} << QStringList{}
        << "okButton"
        << "Windows 10,Windows 10 x64" << QStringList{};
    QTest::newRow("nothing checked empties the field")
        << "WinXP" << QStringList{"WinXP"} << QStringList{"WinXP"} << "okButton"
        << "" << QStringList{};
    QTest::newRow("Cancel leaves the field")
        << "WinXP,Win8 x32" << QStringList{"WinXP"} << QStringList{"Linux"} << "cancelButton"
        << "-" << QStringList{};
    QTest::newRow("Escape leaves the field")
        << "WinXP" << QStringList{"WinXP"} << QStringList{"Linux"} << "Escape"
        << "-" << QStringList{};
    QTest::newRow("too many")
        << "" << QStringList{} << platformNames() << "okButton"
        << "Android,BlackBerry,Handheld/Mobile Other,iPhone,iPod,iTouch,Java,Linux,"
           "Linux Console,Linux Gnome"
        << QStringList{"Warning: Too many platforms were checked.\n\n34 skipped."};
}

void TestPlatformsDialog::roundTrip() {
    QFETCH(QString, field);
    QFETCH(QStringList, preChecked);
    QFETCH(QStringList, toggle);
    QFETCH(QString, press);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    RecordingDialogs dialogs;
    const ModalGuard guard;
    QWidget mainWindow;
    mainWindow.show();
    auto* plus = new QPushButton(QStringLiteral("+"), &mainWindow);

    QStringList shownChecked;
    const WhenShown<PlatformsDialog> answer([&](PlatformsDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Supported operating systems"));
        shownChecked = checkedNames(*dialog);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("platformList"));
        // As a user does it: go to the name, press Space.
        for (const QString& name : toggle) {
            list->setCurrentRow(static_cast<int>(platformNames().indexOf(name)));
            QTest::keyClick(list, Qt::Key_Space);
        }
        if (press == QLatin1String("Escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton*>(press)->click();
    });
    const std::optional<QString> chosen = choosePlatforms(&mainWindow, plus, 1.0, field, dialogs);
    QCOMPARE(answer.answered(), 1);
    QCOMPARE(shownChecked, preChecked);
    QCOMPARE(chosen.has_value(), result != QLatin1String("-"));
    if (chosen)
        QCOMPARE(*chosen, result);
    QCOMPARE(dialogs.titles(), messages);
}

void TestPlatformsDialog::place() {
    QWidget mainWindow;
    mainWindow.setGeometry(40, 60, 600, 520);
    auto* plus = new QPushButton(QStringLiteral("+"), &mainWindow);
    plus->setGeometry(300, 200, 28, 24);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    PlatformsDialog dialog(&mainWindow);
    dialog.placeBeside(&mainWindow, plus);
    dialog.show();
    // The bottom edges line up; the dialog starts just right of the button.
    QCOMPARE(dialog.frameGeometry().bottom(), mainWindow.frameGeometry().bottom());
    QCOMPARE(dialog.frameGeometry().left(), plus->mapToGlobal(QPoint(plus->width(), 0)).x());
}

void TestPlatformsDialog::itemHeight() {
    PlatformsDialog dialog;
    const int natural = dialog.itemHeight();
    QVERIFY(natural > 0);
    const qreal ratio = dialog.devicePixelRatioF();
    dialog.scaleItemHeight(2.0 * ratio);
    QCOMPARE(dialog.itemHeight(), 2 * natural);
    dialog.scaleItemHeight(1.5 * ratio);
    QCOMPARE(dialog.itemHeight(), qRound(1.5 * natural));
    // A skin scale equal to the screen's is already how Qt draws the list.
    dialog.scaleItemHeight(ratio);
    QCOMPARE(dialog.itemHeight(), natural);
}

QTEST_MAIN(TestPlatformsDialog)
#include "tst_platformsdialog.moc"

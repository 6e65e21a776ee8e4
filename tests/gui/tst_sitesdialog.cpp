// The submission sites dialog on the offscreen platform: its controls, the
// preset and On disk buttons, Ok and Enter remembering the address before
// opening it, staying open when it cannot be opened, and Cancel.
#include "core/links/sitesaddress.h"
#include "doubles.h"
#include "gui/sitesdialog.h"
#include "modalguard.h"
#include "recordingdialogs.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

const QString OldAddress = QStringLiteral("https://old.example/list.html");

struct Fixture {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    ScriptedShell shell;
    QString sitesURL = OldAddress;
    QString programFolder() const {
        return QDir::toNativeSeparators(dir.path()) + QDir::separator();
    }
};

QPushButton* button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestSitesDialog : public QObject {
    Q_OBJECT

private slots:
    void controls();
    void presetsFillTheEdit();
    void defaultThenCancel();
    void onDiskThenOk_data();
    void onDiskThenOk();
    void enterIsOk();
    void refusedAddressStaysOpen();
    void longAddressIsCut();
    void sitesButtonEntryPoint();
};

void TestSitesDialog::controls() {
    Fixture f;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Web Site to go to"));
    QVERIFY(dialog.findChild<QLabel*>()->text() ==
            QStringLiteral("Shareware submit links web page:"));
    QCOMPARE(dialog.findChild<QGroupBox*>()->title(),
             QStringLiteral("Links to different lists of software sites:"));
    const QList<std::tuple<const char*, QString, QString>> buttons{
        {"defaultButton", QStringLiteral("Default"),
         QStringLiteral("This list is regularly updated")},
        {"preset2Button", QStringLiteral("2"), QString()},
        {"preset3Button", QStringLiteral("3"), QString()},
        {"preset4Button", QStringLiteral("4"), QString()},
        {"onDiskButton", QStringLiteral("On disk"),
         QStringLiteral("This list is not updated, unless you update it")},
        {"okButton", QStringLiteral("&Ok"), QStringLiteral("Go to the above web page")},
        {"cancelButton", QStringLiteral("&Cancel"), QString()},
    };
    for (const auto& [name, caption, hint] : buttons) {
        QPushButton* b = button(dialog, name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), hint);
        QVERIFY(b->font().bold());
        QCOMPARE(b->font().pixelSize(), 13);
    }
    QVERIFY(button(dialog, "okButton")->isDefault());
    QCOMPARE(dialog.addressEdit()->text(), OldAddress);
}

void TestSitesDialog::presetsFillTheEdit() {
    Fixture f;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    const char* names[] = {"defaultButton", "preset2Button", "preset3Button", "preset4Button"};
    for (int n = 1; n <= SitesPresetCount; ++n) {
        QTest::mouseClick(button(dialog, names[n - 1]), Qt::LeftButton);
        QCOMPARE(dialog.addressEdit()->text(), sitesPreset(n));
    }
    QVERIFY(f.shell.opened.isEmpty());
    QCOMPARE(f.sitesURL, OldAddress);
}

void TestSitesDialog::defaultThenCancel() {
    Fixture f;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    dialog.show();
    QTest::mouseClick(button(dialog, "defaultButton"), Qt::LeftButton);
    QCOMPARE(dialog.addressEdit()->text(), sitesPreset(1));
    QTest::mouseClick(button(dialog, "cancelButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.sitesURL, OldAddress);
    QVERIFY(f.shell.opened.isEmpty());
    QVERIFY(f.dialogs.requests.isEmpty());
    // Opened again, the edit shows the remembered address.
    dialog.show();
    QCOMPARE(dialog.addressEdit()->text(), OldAddress);
}

void TestSitesDialog::onDiskThenOk_data() {
    QTest::addColumn<ShellResult>("shellResult");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("the browser opens it") << ShellResult::Ok << true << QStringList{};
    QTest::newRow("the file is missing")
        << ShellResult::FileNotFound << false << QStringList{QStringLiteral("%1 not found")};
}

void TestSitesDialog::onDiskThenOk() {
    QFETCH(ShellResult, shellResult);
    QFETCH(bool, closes);
    QFETCH(QStringList, titles);
    Fixture f;
    f.shell.result = shellResult;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    dialog.show();
    QTest::mouseClick(button(dialog, "onDiskButton"), Qt::LeftButton);
    const QString sitesFile = f.programFolder() + QStringLiteral("sites.html");
    const QString address =
        QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("sites.html"))).toString();
    QCOMPARE(dialog.addressEdit()->text(), address);
    QVERIFY(f.shell.opened.isEmpty());

    QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
    QCOMPARE(f.shell.opened, QStringList{sitesFile});
    QCOMPARE(dialog.isVisible(), !closes);
    // Remembered either way.
    QCOMPARE(f.sitesURL, address);
    for (QString& t : titles)
        t = t.arg(sitesFile);
    QCOMPARE(f.dialogs.titles(), titles);
    if (!closes)
        QCOMPARE(dialog.addressEdit()->text(), address);
}

void TestSitesDialog::enterIsOk() {
    Fixture f;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.addressEdit()->clear();
    QTest::keyClicks(dialog.addressEdit(), QStringLiteral("www.lists.example"));
    QTest::keyClick(dialog.addressEdit(), Qt::Key_Return);
    QCOMPARE(f.sitesURL, QStringLiteral("www.lists.example"));
    QCOMPARE(f.shell.opened, QStringList{QStringLiteral("http://www.lists.example")});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSitesDialog::refusedAddressStaysOpen() {
    Fixture f;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    dialog.show();
    dialog.addressEdit()->setText(QStringLiteral("file:///usr/bin/setup.sh"));
    QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(f.shell.opened.isEmpty());
    QCOMPARE(f.dialogs.titles(), QStringList{QStringLiteral("\"file:///usr/bin/setup.sh\" is not a "
                                                            "web address, so Formhawk does not "
                                                            "open it.")});
}

void TestSitesDialog::longAddressIsCut() {
    Fixture f;
    SitesDialog dialog(f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    dialog.show();
    const QString address = QStringLiteral("https://lists.example/") + QString(400, u'x');
    dialog.addressEdit()->setText(address);
    QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
    QCOMPARE(f.sitesURL, address.left(255));
    QCOMPARE(f.shell.opened, QStringList{address.left(255)});
}

void TestSitesDialog::sitesButtonEntryPoint() {
    Fixture f;
    const ModalGuard guard;
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 800, 600);
    auto* list = new QWidget(&mainWindow);
    list->setGeometry(30, 20, 200, 24);
    auto* sitesButton = new QPushButton(QStringLiteral("S&ites"), &mainWindow);
    sitesButton->setGeometry(400, 550, 80, 30);
    mainWindow.show();
    const QPoint place = sitesDialogPlace(&mainWindow, sitesButton, list);
    // From the main window's frame: the program list's left edge + 10, the
    // button's top + 50.
    const QPoint frame = mainWindow.frameGeometry().topLeft();
    QCOMPARE(place, frame + QPoint(30 + 10, 550 + 50));

    QPoint shownAt;
    QString shownText;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<SitesDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownAt = dialog->pos();
        shownText = dialog->addressEdit()->text();
        button(*dialog, "preset2Button")->click();
        button(*dialog, "okButton")->click();
    });
    const int result =
        showSitesDialog(&mainWindow, place, f.sitesURL, f.programFolder(), f.dialogs, f.shell);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shownAt, place);
    QCOMPARE(shownText, OldAddress);
    QCOMPARE(f.sitesURL, sitesPreset(2));
    QCOMPARE(f.shell.opened, QStringList{sitesPreset(2)});
}

QTEST_MAIN(TestSitesDialog)
#include "tst_sitesdialog.moc"

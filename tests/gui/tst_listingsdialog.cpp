// The Listings dialog on the offscreen platform: each fact's proposal shown
// beside its field, Confirm taking it as the user's value, and the changes
// it hands back (a cleared field forgets the user's value).
#include "core/publish/listingfacts.h"
#include "core/records/productrecord.h"
#include "gui/listingsdialog.h"
#include "samplerecords.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString Setup = QStringLiteral("https://tarntools.example/zipwizard-x64.exe");

ProductRecord sampleRecord() {
    ProductRecord r = publishableRecord(Setup);
    r.setText(Field::ProgramType, QStringLiteral("Freeware"));
    return r;
}

template <typename T> T* child(const QWidget& parent, const QString& name) {
    return parent.findChild<T*>(name);
}

} // namespace

class TestListingsDialog : public QObject {
    Q_OBJECT

private slots:
    void proposalsShownBesideFields();
    void confirmKeepsTheProposal();
    void clearedValueIsForgotten();
};

void TestListingsDialog::proposalsShownBesideFields() {
    const ListingFacts facts(sampleRecord(),
                             {{listingFactKey(ListingFact::License), {}, "MIT", false}});
    ListingsDialog dialog(facts);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* identifier = child<QLineEdit>(dialog, QStringLiteral("package-identifierEdit"));
    QVERIFY(identifier);
    QCOMPARE(identifier->text(), QString());
    auto* proposal = child<QLabel>(dialog, QStringLiteral("package-identifierProposal"));
    QCOMPARE(proposal->text(), QStringLiteral("<i>Proposed, in use: TarnTools.ZipWizard (from "
                                              "the company and product names)</i>"));
    QVERIFY(proposal->isVisible());
    // The user's licence stands; the proposal stays beside it.
    QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("licenseEdit"))->text(),
             QStringLiteral("MIT"));
    QCOMPARE(child<QLabel>(dialog, QStringLiteral("licenseProposal"))->text(),
             QStringLiteral("<i>Proposed: LicenseRef-Proprietary (from the program type "
                            "&quot;Freeware&quot;)</i>"));
    // The download's architecture comes from its address.
    QCOMPARE(child<QLabel>(dialog, QStringLiteral("architecture1Proposal"))->text(),
             QStringLiteral("<i>Proposed, in use: x64 (from the address)</i>"));
    // No proposal for a hash: no Confirm button.
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("installer-sha2561Confirm"))->isVisible());
    QVERIFY(dialog.changes().isEmpty());

    // A picture of the dialog, for the eye of whoever runs the test.
    const QString picture = qEnvironmentVariable("FORMHAWK_LISTINGS_PICTURE");
    const QPixmap grabbed = dialog.grab();
    QVERIFY(!grabbed.isNull());
    if (!picture.isEmpty())
        QVERIFY(grabbed.save(picture));
}

void TestListingsDialog::confirmKeepsTheProposal() {
    ListingsDialog dialog(ListingFacts(sampleRecord(), {}));
    dialog.show();
    auto* confirm = child<QPushButton>(dialog, QStringLiteral("app-idConfirm"));
    QVERIFY(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("app-idEdit"))->text(),
             QStringLiteral("example.tarntools.ZipWizard"));
    QVERIFY(!confirm->isEnabled());
    QVERIFY(!child<QLabel>(dialog, QStringLiteral("app-idProposal"))->isVisible());
    QTest::keyClicks(child<QLineEdit>(dialog, QStringLiteral("installer-type1Edit")),
                     QStringLiteral("inno"));
    const QList<SubmissionLog::ListingFact> changes = dialog.changes();
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0].name, QStringLiteral("app-id"));
    QCOMPARE(changes[0].value, QStringLiteral("example.tarntools.ZipWizard"));
    QVERIFY(!changes[0].proposed);
    QCOMPARE(changes[1].name, QStringLiteral("installer-type"));
    QCOMPARE(changes[1].scope, Setup);
    QCOMPARE(changes[1].value, QStringLiteral("inno"));
}

void TestListingsDialog::clearedValueIsForgotten() {
    const ListingFacts facts(sampleRecord(), {{listingFactKey(ListingFact::ReleaseNotes),
                                               QStringLiteral("4.0.1"), "Faster.", false}});
    ListingsDialog dialog(facts);
    child<QLineEdit>(dialog, QStringLiteral("release-notesEdit"))->clear();
    const QList<SubmissionLog::ListingFact> changes = dialog.changes();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0].scope, QStringLiteral("4.0.1"));
    QCOMPARE(changes[0].value, QString());
}

QTEST_MAIN(TestListingsDialog)
#include "tst_listingsdialog.moc"

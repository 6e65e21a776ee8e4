// The hosted PAD check's comparison: which elements of the record's PAD
// file differ in the file on the site, and how each is told.
#include "core/validation/hostedpadcheck.h"

#include <QTest>

namespace {

// A PAD file cut down to the parts the comparison meets: the version
// information, plain elements, an empty one and descriptions in two
// languages. %VERSION%, %EDITOR%, %CITY%, %DESC% and %GERMAN% are filled
// in per case.
QString padFile(const QString& version, const QString& editor, const QString& city,
                const QString& desc, const QString& german, bool withRelease = true) {
    // Builds PAD XML texts and checks which elements comparePadFiles reports as differing between
    // the site's file and the record's. Every differences row compares against one fixed record:
    // version 4.0.1, editor PADGen, city Leeds, a two-line CR LF English description, a release
    // month and no German block. The rows show that an editor change inside the version
    // information is not reported, and that LF and CR LF line endings count as the same text. They
    // also show that an empty element is told as "nothing" and a lacking one as "no such element".
    // A German description placed before the English one is not taken for it. differenceTexts
    // checks PadDifference::text alone, built straight from its four values.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n"
                                  "<XML_DIZ_INFO>\r\n"
                                  "  <MASTER_PAD_VERSION_INFO>\r\n"
                                  "    <MASTER_PAD_VERSION>3.11</MASTER_PAD_VERSION>\r\n"
                                  "    <MASTER_PAD_EDITOR>%2</MASTER_PAD_EDITOR>\r\n"
                                  "  </MASTER_PAD_VERSION_INFO>\r\n"
                                  "  <Company_Info>\r\n"
                                  "    <City_Town>%3</City_Town>\r\n"
                                  "    <Company_Name>Tarnwick &amp; Sons</Company_Name>\r\n"
                                  "  </Company_Info>\r\n"
                                  "  <Program_Info>\r\n"
                                  "    <Program_Version>%1</Program_Version>\r\n"
                                  "%RELEASE%"
                                  "    <Program_Cost_Other />\r\n"
                                  "  </Program_Info>\r\n"
                                  "  <Program_Descriptions>\r\n"
                                  "%GERMANBLOCK%"
                                  "    <English>\r\n"
                                  "      <Char_Desc_2000>%4</Char_Desc_2000>\r\n"
                                  "    </English>\r\n"
                                  "  </Program_Descriptions>\r\n"
                                  "</XML_DIZ_INFO>\r\n")
                       .arg(version, editor, city, desc);
    // The %RELEASE% and %GERMANBLOCK% markers are not %-digit markers, so arg leaves them alone
    // and they are replaced here; withRelease false drops Program_Release_Month entirely.
    text.replace(QStringLiteral("%RELEASE%"),
                 withRelease
                     ? QStringLiteral("    <Program_Release_Month>07</Program_Release_Month>\r\n")
                     : QString());
    // A null german string adds no German block; any non-null one, even empty, puts a German
    // description ahead of the English one.
    text.replace(
        QStringLiteral("%GERMANBLOCK%"),
        german.isNull()
            ? QString()
            : QStringLiteral(
                  "    <German>\r\n      <Char_Desc_2000>%1</Char_Desc_2000>\r\n    </German>\r\n")
                  .arg(german));
    return text;
}

} // namespace

class TestHostedPadCheck : public QObject {
    Q_OBJECT

private slots:
    void differences_data();
    void differences();
    void differenceTexts_data();
    void differenceTexts();
};

void TestHostedPadCheck::differences_data() {
    QTest::addColumn<QString>("hosted");
    QTest::addColumn<QStringList>("texts");

    // Same CR LF text as the record's description, so rows using it differ only where they say.
    const QString desc = QStringLiteral("Zips.\r\nFast.");
    QTest::newRow("same file") << padFile("4.0.1", "PADGen", "Leeds", desc, QString())
                               << QStringList{};
    // Only MASTER_PAD_EDITOR differs here, and an empty list is expected.
    QTest::newRow("another editor's version information")
        << padFile("4.0.1", "Some Other Editor 2.0", "Leeds", desc, QString()) << QStringList{};
    QTest::newRow("older version on the site")
        << padFile("4.0.0", "PADGen", "Leeds", desc, QString())
        << QStringList{"Program_Version: the PAD file on your site says 4.0.0, the record 4.0.1"};
    // The description uses LF where the record uses CR LF; no difference is expected.
    QTest::newRow("line feeds instead of CR LF are the same text")
        << padFile("4.0.1", "PADGen", "Leeds", QStringLiteral("Zips.\nFast."), QString())
        << QStringList{};
    // An empty city leaves City_Town present but empty, which the text calls "nothing".
    // Differences come in the elements' file order, City_Town before Char_Desc_2000. The record's
    // CR LF description appears with LF only in the text.
    QTest::newRow("changed description and an empty city")
        << padFile("4.0.1", "PADGen", QString(), QStringLiteral("Zips."), QString())
        << QStringList{"City_Town: the PAD file on your site says nothing, the record Leeds",
                       "Char_Desc_2000: the PAD file on your site says Zips., the record "
                       "Zips.\nFast."};
    // The site's file has an extra German Char_Desc_2000 ahead of the English one; neither a
    // mismatch nor the extra element is reported.
    QTest::newRow("a German block first is not the English description")
        << padFile("4.0.1", "PADGen", "Leeds", desc, QStringLiteral("Packt.")) << QStringList{};
    // withRelease false removes Program_Release_Month from the site's file only, so the difference
    // names the record's value 07.
    QTest::newRow("an element the site's file lacks")
        << padFile("4.0.1", "PADGen", "Leeds", desc, QString(), false)
        << QStringList{"Program_Release_Month: the PAD file on your site has no such element, "
                       "the record says 07"};
}

void TestHostedPadCheck::differences() {
    QFETCH(QString, hosted);
    QFETCH(QStringList, texts);
    const QString record = padFile("4.0.1", "PADGen", "Leeds", "Zips.\r\nFast.", QString());
    QStringList found;
    // One PadDifference per differing element; only its text is compared, in the order returned.
    for (const PadDifference& d : comparePadFiles(hosted, record))
        found << d.text();
    QCOMPARE(found, texts);
}

void TestHostedPadCheck::differenceTexts_data() {
    QTest::addColumn<QString>("hosted");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("text");
    QTest::newRow("both set") << "1.0"
                              << "1.1" << false
                              << "X: the PAD file on your site says 1.0, the record 1.1";
    // An empty record value is printed as "nothing", just as an empty site value is.
    QTest::newRow("record empty") << "1.0"
                                  << "" << false
                                  << "X: the PAD file on your site says 1.0, the record nothing";
    // With missing set, the site's value is left out and the text says the element is absent.
    QTest::newRow("missing") << ""
                             << "1.1" << true
                             << "X: the PAD file on your site has no such element, the record "
                                "says 1.1";
}

void TestHostedPadCheck::differenceTexts() {
    QFETCH(QString, hosted);
    QFETCH(QString, record);
    QFETCH(bool, missing);
    QFETCH(QString, text);
    // The extra parentheses keep the commas of the braced initialiser from splitting the QCOMPARE
    // macro's arguments.
    QCOMPARE((PadDifference{QStringLiteral("X"), hosted, record, missing}.text()), text);
}

QTEST_GUILESS_MAIN(TestHostedPadCheck)
#include "tst_hostedpadcheck.moc"

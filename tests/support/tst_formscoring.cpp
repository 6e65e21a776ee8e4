// The scoring of the form corpus on hand-made cases: the corpus product,
// the ground truth format, how keys find elements, and each outcome.
#include "formcorpus.h"

#include <QTest>

using namespace formcorpus;

Q_DECLARE_METATYPE(formcorpus::Outcome)

class TestFormScoring : public QObject {
    Q_OBJECT

private slots:
    void product();
    void productRefused_data();
    void productRefused();
    void truth();
    void truthRefused_data();
    void truthRefused();
    void keys_data();
    void keys();
    void outcome_data();
    void outcome();
    void groups_data();
    void groups();
    void totals();
};

void TestFormScoring::product() {
    QString error;
    const std::optional<EditorTexts> texts = productTexts(
        R"({"ProductName": "Zip Wizard", "FileDate": "2024-01-05", "LongDesc": "a\nb"})", &error);
    QVERIFY2(texts, qPrintable(error));
    QCOMPARE((*texts)[Field::ProductName], QStringLiteral("Zip Wizard"));
    QCOMPARE((*texts)[Field::LongDesc], QStringLiteral("a\nb"));
    QCOMPARE(texts->fileDate, 45296.0);
    QCOMPARE((*texts)[Field::Version], QString());
}

void TestFormScoring::productRefused_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("unknown field") << QByteArray(R"({"Title": "x"})");
    QTest::newRow("number") << QByteArray(R"({"Price": 19.95})");
    QTest::newRow("date not ISO") << QByteArray(R"({"FileDate": "05/01/2024"})");
}

void TestFormScoring::productRefused() {
    QFETCH(QByteArray, json);
    QString error;
    QVERIFY(!productTexts(json, &error));
    QVERIFY(!error.isEmpty());
}

void TestFormScoring::truth() {
    QString error;
    const auto entries = parseTruth(R"({"fields": [
        {"key": "name:title", "expect": "Zip Wizard"},
        {"key": "id:os", "expect": ["win10", "linux"]},
        {"key": "index:2", "expect": {"any": ["1500", ["K", "M"]]}},
        {"key": "name:token", "expect": null}]})",
                                    &error);
    QVERIFY2(entries, qPrintable(error));
    QCOMPARE(entries->size(), 4);
    QCOMPARE(entries->at(0).key, QStringLiteral("name:title"));
    QVERIFY(!entries->at(0).expect.stays);
    QCOMPARE(entries->at(0).expect.alternatives,
             QList<QStringList>{{QStringLiteral("Zip Wizard")}});
    QCOMPARE(entries->at(1).expect.alternatives,
             QList<QStringList>{(QStringList{QStringLiteral("win10"), QStringLiteral("linux")})});
    QCOMPARE(
        entries->at(2).expect.alternatives,
        (QList<QStringList>{{QStringLiteral("1500")}, {QStringLiteral("K"), QStringLiteral("M")}}));
    QVERIFY(entries->at(3).expect.stays);
}

void TestFormScoring::truthRefused_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("no fields") << QByteArray(R"({"field": []})");
    QTest::newRow("no key") << QByteArray(R"({"fields": [{"expect": "x"}]})");
    QTest::newRow("number") << QByteArray(R"({"fields": [{"key": "name:a", "expect": 3}]})");
    QTest::newRow("empty any") << QByteArray(
        R"({"fields": [{"key": "name:a", "expect": {"any": []}}]})");
}

void TestFormScoring::truthRefused() {
    QFETCH(QByteArray, json);
    QString error;
    QVERIFY(!parseTruth(json, &error));
    QVERIFY(!error.isEmpty());
}

void TestFormScoring::keys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("unique name") << QStringLiteral("name:title") << 0;
    QTest::newRow("name twice") << QStringLiteral("name:task") << -1;
    QTest::newRow("id") << QStringLiteral("id:sizeType") << 3;
    QTest::newRow("id is not a name") << QStringLiteral("name:sizeType") << -1;
    QTest::newRow("index") << QStringLiteral("index:2") << 2;
    QTest::newRow("index past the end") << QStringLiteral("index:4") << -1;
    QTest::newRow("empty name matches nothing") << QStringLiteral("name:") << -1;
    QTest::newRow("no colon") << QStringLiteral("title") << -1;
}

void TestFormScoring::keys() {
    QFETCH(QString, key);
    QFETCH(int, expected);
    const QList<PageElement> elements{
        {QStringLiteral("input"), QStringLiteral("text"), QStringLiteral("title"), QString(), {}},
        {QStringLiteral("input"), QStringLiteral("hidden"), QStringLiteral("task"), QString(), {}},
        {QStringLiteral("input"), QStringLiteral("hidden"), QStringLiteral("task"), QString(), {}},
        {QStringLiteral("select"), QString(), QString(), QStringLiteral("sizeType"), {}},
    };
    QCOMPARE(elementForKey(elements, key), expected);
}

void TestFormScoring::outcome_data() {
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QList<QStringList>>("alternatives");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("textArea");
    QTest::addColumn<Outcome>("expected");
    const QStringList empty{QString()};
    const QStringList http{QStringLiteral("http://")};
    const QList<QStringList> url{{QStringLiteral("https://tarnwick.example/zip.exe")}};
    QTest::newRow("left alone") << true << QList<QStringList>{} << http << http << false
                                << Outcome::Stayed;
    QTest::newRow("written into a field to leave")
        << true << QList<QStringList>{} << empty << QStringList{QStringLiteral("Zip Wizard")}
        << false << Outcome::WrittenShouldStay;
    QTest::newRow("filled right") << false << url << http << url.first() << false << Outcome::Right;
    QTest::newRow("pre-filled value emptied")
        << false << url << http << empty << false << Outcome::Wrong;
    QTest::newRow("another value")
        << false << url << empty << QStringList{QStringLiteral("https://tarnwick.example/")}
        << false << Outcome::Wrong;
    QTest::newRow("pre-filled value kept")
        << false << url << http << http << false << Outcome::Missed;
    QTest::newRow("empty left empty") << false << url << empty << empty << false << Outcome::Missed;
    QTest::newRow("expected value was there")
        << false << QList<QStringList>{{QStringLiteral("K")}, {QStringLiteral("M")}}
        << QStringList{QStringLiteral("K")} << QStringList{QStringLiteral("K")} << false
        << Outcome::Right;
    QTest::newRow("second alternative")
        << false << QList<QStringList>{{QStringLiteral("1500")}, {QStringLiteral("1.46")}} << empty
        << QStringList{QStringLiteral("1.46")} << false << Outcome::Right;
    QTest::newRow("text area line ends")
        << false << QList<QStringList>{{QStringLiteral("a\nb")}} << empty
        << QStringList{QStringLiteral("a\r\nb")} << true << Outcome::Right;
    QTest::newRow("line ends count outside text areas")
        << false << QList<QStringList>{{QStringLiteral("a\nb")}} << empty
        << QStringList{QStringLiteral("a\r\nb")} << false << Outcome::Wrong;
    QTest::newRow("multiple list in another order")
        << false << QList<QStringList>{{QStringLiteral("win10"), QStringLiteral("linux")}}
        << QStringList{} << QStringList{QStringLiteral("linux"), QStringLiteral("win10")} << false
        << Outcome::Right;
    QTest::newRow("multiple list missing one")
        << false << QList<QStringList>{{QStringLiteral("win10"), QStringLiteral("linux")}}
        << QStringList{} << QStringList{QStringLiteral("linux")} << false << Outcome::Wrong;
}

void TestFormScoring::outcome() {
    QFETCH(bool, stays);
    QFETCH(QList<QStringList>, alternatives);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, textArea);
    QFETCH(Outcome, expected);
    QCOMPARE(scoreElement(Expectation{stays, alternatives}, before, after, textArea), expected);
}

void TestFormScoring::groups_data() {
    QTest::addColumn<QStringList>("after"); // size, unit, title
    QTest::addColumn<QList<Outcome>>("expected");
    QTest::newRow("kilobytes") << QStringList{QStringLiteral("1500"), QStringLiteral("K"),
                                              QStringLiteral("Zip Wizard")}
                               << QList<Outcome>{Outcome::Right, Outcome::Right, Outcome::Right};
    QTest::newRow("megabytes with their unit set")
        << QStringList{QStringLiteral("1.46"), QStringLiteral("M"), QStringLiteral("Zip Wizard")}
        << QList<Outcome>{Outcome::Right, Outcome::Right, Outcome::Right};
    QTest::newRow("bytes beside the kilobyte unit")
        << QStringList{QStringLiteral("1536000"), QStringLiteral("K"), QString()}
        << QList<Outcome>{Outcome::Wrong, Outcome::Missed, Outcome::Missed};
    QTest::newRow("unit changed, size left")
        << QStringList{QString(), QStringLiteral("M"), QStringLiteral("Zip Wizard")}
        << QList<Outcome>{Outcome::Missed, Outcome::Wrong, Outcome::Right};
}

void TestFormScoring::groups() {
    QFETCH(QStringList, after);
    QFETCH(QList<Outcome>, expected);
    const QList<TruthEntry> truth{
        {QStringLiteral("name:size"),
         {false, {{QStringLiteral("1500")}, {QStringLiteral("1.46")}, {QStringLiteral("1536000")}}},
         QStringLiteral("size")},
        {QStringLiteral("name:unit"),
         {false, {{QStringLiteral("K")}, {QStringLiteral("M")}, {QStringLiteral("B")}}},
         QStringLiteral("size")},
        {QStringLiteral("name:title"), {false, {{QStringLiteral("Zip Wizard")}}}, QString()},
    };
    const QList<QStringList> before{{QString()}, {QStringLiteral("K")}, {QString()}};
    QCOMPARE(scorePage(truth, before, {{after[0]}, {after[1]}, {after[2]}}, {false, false, false}),
             expected);
}

void TestFormScoring::totals() {
    Score page;
    for (Outcome o : {Outcome::Right, Outcome::Right, Outcome::Wrong, Outcome::Missed,
                      Outcome::Stayed, Outcome::WrittenShouldStay})
        page.add(o);
    Score total;
    total += page;
    total += page;
    QCOMPARE(scoreText(page), QStringLiteral("to fill 4: right 2 (50.0%), wrong 1 (25.0%), missed "
                                             "1 (25.0%); written that should stay empty 1"));
    QCOMPARE(scoreText(total), QStringLiteral("to fill 8: right 4 (50.0%), wrong 2 (25.0%), missed "
                                              "2 (25.0%); written that should stay empty 2"));
    QCOMPARE(scoreText(Score{}),
             QStringLiteral("to fill 0: right 0 (-), wrong 0 (-), missed 0 (-); "
                            "written that should stay empty 0"));
}

QTEST_GUILESS_MAIN(TestFormScoring)
#include "tst_formscoring.moc"

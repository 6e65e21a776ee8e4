// Reading what the page functions hand back and writing their arguments,
// without a browser: the page's text may be anything, and what cannot be
// read falls back to an element's defaults.
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace formfill;

// WriteItem and WriteOutcome go into QVariant-backed test data columns, so Qt must know them as
// metatypes: WriteItem is a column of writeArgument_data, and WriteOutcome is the element of the
// QList column in readWrite_data.
Q_DECLARE_METATYPE(formfill::WriteItem)
Q_DECLARE_METATYPE(formfill::WriteOutcome)

class TestPageScripts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs every private slot as a test function; where a slot X_data exists, it fills a
    // table, and X runs once per row and reads that row through QFETCH.
    void readEvidence();
    void oddEvidence_data();
    void oddEvidence();
    void writeArgument_data();
    void writeArgument();
    void readWrite_data();
    void readWrite();
    void readPlaces_data();
    void readPlaces();
};

// Every piece of evidence lands in its own field.
void TestPageScripts::readEvidence() {
    // The item is positional. Index, tag and name come first, and the sixth entry says which
    // pieces follow. After it come id, labels, aria label, title, placeholder, caption, legend,
    // the text after, autocomplete, maximum length, flags, value, form and the list of options, in
    // the order the comparisons below read them back.
    const Snapshot s = pagescripts::parseSnapshot(QStringLiteral(
        R"j({"html":true,"evidence":true,"items":[[3,"SELECT","os","",false,16383,"osid",)j"
        R"j("Platform | OS","Choose","Your system","pick","System:","Details","(any)","off",12,14,)j"
        R"j("win8",2,)j"
        R"j([["win8","Windows 8",true,false],["dos","DOS",false,true]]]]})j"));
    QCOMPARE(s.status, Snapshot::Status::Ok);
    QCOMPARE(s.elements.size(), 1);
    const ElementSnapshot& e = s.elements.at(0);
    QCOMPARE(e.index, 3);
    QCOMPARE(e.tag, QStringLiteral("SELECT"));
    QCOMPARE(e.name, QStringLiteral("os"));
    QCOMPARE(e.id, QStringLiteral("osid"));
    QCOMPARE(e.labels, QStringLiteral("Platform | OS"));
    QCOMPARE(e.ariaLabel, QStringLiteral("Choose"));
    QCOMPARE(e.title, QStringLiteral("Your system"));
    QCOMPARE(e.placeholder, QStringLiteral("pick"));
    QCOMPARE(e.caption, QStringLiteral("System:"));
    QCOMPARE(e.legend, QStringLiteral("Details"));
    QCOMPARE(e.after, QStringLiteral("(any)"));
    QCOMPARE(e.autocomplete, QStringLiteral("off"));
    QCOMPARE(e.maxLength, 12);
    // 14: disabled, visible, multiple; not read-only
    QVERIFY(!e.readOnly);
    QVERIFY(e.disabled);
    QVERIFY(e.visible);
    QVERIFY(e.multiple);
    QCOMPARE(e.value, QStringLiteral("win8"));
    QCOMPARE(e.form, 2);
    // Each option is a four-entry array of value, text, selected and disabled; the two options
    // carry opposite flag pairs, so swapping the last two entries would fail.
    QCOMPARE(e.options.size(), 2);
    QCOMPARE(e.options.at(0).value, QStringLiteral("win8"));
    QCOMPARE(e.options.at(0).text, QStringLiteral("Windows 8"));
    QVERIFY(e.options.at(0).selected && !e.options.at(0).disabled);
    QVERIFY(!e.options.at(1).selected && e.options.at(1).disabled);
}

// Values of the wrong kind or out of range read as the defaults, and so
// does every piece of evidence not sent.
void TestPageScripts::oddEvidence_data() {
    // Each row gives one item's JSON text and the maxLength, form, visible and option count it
    // must read as; -1 for both numbers, true for visible and no options are the defaults.
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("options");
    // Only the five leading entries are sent, so every later field keeps its default.
    QTest::newRow("none sent") << QStringLiteral(R"([0,"INPUT","a","",true])") << -1 << -1 << true
                               << 0;
    // Every piece after the sixth entry has the wrong JSON type: a number for the id, null, an
    // object and an array for texts, the string "12" for the length, "x" for the flags, a number
    // for the value, "1" for the form and an object for the options. Each one falls back to its
    // default instead of being converted.
    QTest::newRow("wrong kinds")
        << QStringLiteral(
               R"([0,"INPUT","a","",true,16383,5,null,{},[],1,2,3,4,5,"12","x",7,"1",{}])")
        << -1 << -1 << true << 0;
    // With the same short sixth entry as the next row, 1e300, -9 and -5 all read as the defaults
    // rather than being kept or clamped.
    QTest::newRow("out of range") << QStringLiteral(R"([0,"INPUT","a","",true,5632,1e300,-9,-5])")
                                  << -1 << -1 << true << 0;
    // Fractions are not truncated: 2.5 and 1.5 read as -1, while the whole number 0 between them
    // is read, which is why visible comes out false in this row alone.
    QTest::newRow("fractions") << QStringLiteral(R"([0,"INPUT","a","",true,5632,2.5,0,1.5])") << -1
                               << -1 << false << 0;
    // The list stops right after the id even though the sixth entry announces more pieces; the
    // missing pieces read as defaults instead of failing the item.
    QTest::newRow("cut short after the id")
        << QStringLiteral(R"([0,"INPUT","a","",true,16383,"x"])") << -1 << -1 << true << 0;
    // When the sixth entry is the string "1024" instead of a number, nothing after it is read, so
    // the 0 that follows does not clear visible.
    QTest::newRow("which pieces follow, not a number")
        << QStringLiteral(R"([0,"INPUT","a","",true,"1024",0])") << -1 << -1 << true << 0;
    // Three malformed option entries (null, a number and an array of numbers) still count as three
    // options, each with empty texts and both flags false; the 0 before them is read as form 0.
    QTest::newRow("odd options") << QStringLiteral(
                                        R"([0,"SELECT","a","",false,12288,0,[null,7,[1,2]]])")
                                 << -1 << 0 << true << 3;
}

void TestPageScripts::oddEvidence() {
    QFETCH(QString, item);
    QFETCH(int, maxLength);
    QFETCH(int, form);
    QFETCH(bool, visible);
    QFETCH(int, options);
    // Every row is wrapped in the same envelope, so the rows differ only in the item itself.
    const Snapshot s = pagescripts::parseSnapshot(
        QStringLiteral(R"({"html":true,"evidence":true,"items":[)") + item + QStringLiteral("]}"));
    QCOMPARE(s.status, Snapshot::Status::Ok);
    QCOMPARE(s.elements.size(), 1);
    const ElementSnapshot& e = s.elements.at(0);
    QCOMPARE(e.name, QStringLiteral("a"));
    QCOMPARE(e.maxLength, maxLength);
    QCOMPARE(e.form, form);
    QCOMPARE(e.visible, visible);
    // No row sends a valid value that sets these three flags, so they must stay false whatever the
    // bad input.
    QVERIFY(!e.readOnly && !e.disabled && !e.multiple);
    QCOMPARE(e.options.size(), options);
    for (const OptionSnapshot& o : e.options)
        QVERIFY(o.value.isEmpty() && o.text.isEmpty() && !o.selected && !o.disabled);
}

// A list's several values travel as a sixth entry (null for a single value
// or a field), the form and place that find the element again after it;
// the stamp names the document the write is for.
void TestPageScripts::writeArgument_data() {
    // The expected argument is compared as exact text, so the compact layout and the key order
    // shown in each row are part of what is checked.
    QTest::addColumn<WriteItem>("item");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("read");
    // The WriteItem fields here are index, tag, name, value, a flag and the several values. Form
    // and place are left out and come out as -1, -1, and an empty stamp is still written as an
    // empty JSON string.
    QTest::newRow("field")
        << WriteItem{2, QStringLiteral("INPUT"), QStringLiteral("a"), QStringLiteral("x"), false,
                     {}}
        << QString()
        << QStringLiteral(R"({"items":[[2,"INPUT","a","x",false,null,-1,-1]],"stamp":""})") << 0;
    QTest::newRow("field in a form")
        << WriteItem{2,
                     QStringLiteral("INPUT"),
                     QStringLiteral("a"),
                     QStringLiteral("x"),
                     false,
                     {},
                     1,
                     4}
        << QStringLiteral("k1.x")
        << QStringLiteral(R"({"items":[[2,"INPUT","a","x",false,null,1,4]],"stamp":"k1.x"})") << 0;
    QTest::newRow("one option")
        << WriteItem{3,
                     QStringLiteral("SELECT"),
                     QStringLiteral("os"),
                     QStringLiteral("win8"),
                     true,
                     {}}
        << QString()
        << QStringLiteral(R"({"items":[[3,"SELECT","os","win8",true,null,-1,-1]],"stamp":""})")
        << 0;
    // The single value is empty and the two values travel in the sixth entry; the quotes around
    // mac must come out escaped in the JSON text.
    QTest::newRow("several options")
        << WriteItem{3,
                     QStringLiteral("SELECT"),
                     QStringLiteral("os"),
                     QString(),
                     true,
                     QStringList{QStringLiteral("win8"), QStringLiteral("\"mac\"")}}
        << QString()
        << QStringLiteral(
               "{\"items\":[[3,\"SELECT\",\"os\",\"\",true,[\"win8\",\"\\\"mac\\\"\"],-1,-1]],"
               "\"stamp\":\"\"}")
        << 0;
    // After a reading the page keeps, the item names its field by index
    // alone and its values by their place in the list of values.
    QTest::newRow("field of a kept reading")
        << WriteItem{2,
                     QStringLiteral("INPUT"),
                     QStringLiteral("a"),
                     QStringLiteral("x"),
                     false,
                     {},
                     1,
                     4}
        << QStringLiteral("k1.x")
        << QStringLiteral(R"({"items":[[2,0]],"read":7,"stamp":"k1.x","values":["x"]})") << 7;
    // With read 2, the values list holds the single value (here empty) at 0 and the several values
    // at 1 and 2, so the item [3,0,[1,2]] points into it; the read number is echoed under "read".
    QTest::newRow("options of a kept reading")
        << WriteItem{3,
                     QStringLiteral("SELECT"),
                     QStringLiteral("os"),
                     QString(),
                     true,
                     QStringList{QStringLiteral("win8"), QStringLiteral("\"mac\"")}}
        << QStringLiteral("k1.x")
        << QStringLiteral(
               R"({"items":[[3,0,[1,2]]],"read":2,"stamp":"k1.x","values":["","win8","\"mac\""]})")
        << 2;
}

void TestPageScripts::writeArgument() {
    QFETCH(WriteItem, item);
    QFETCH(QString, stamp);
    QFETCH(QString, argument);
    QFETCH(int, read);
    // writeArgument takes a list of items and each row sends one. A read of 0 selects the full
    // form with form and place, while a non-zero read selects the indexed form with a values list.
    QCOMPARE(pagescripts::writeArgument({item}, stamp, read), argument);
}

// The codes of a write; a page that left says where, and the items it
// never came to were not written.
void TestPageScripts::readWrite_data() {
    // Each row gives the page's reply, the outcome expected for each of three items, and the
    // address the page left for.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<WriteOutcome>>("outcomes");
    QTest::addColumn<QString>("leftFor");
    using O = WriteOutcome;
    // A plain array means the page stayed: codes 1, 2 and 4 read as Written, Moved and Refused,
    // and leftFor stays empty.
    QTest::newRow("stayed") << QStringLiteral("[1,2,4]")
                            << QList<O>{O::Written, O::Moved, O::Refused} << QString();
    // An object reply carries the new address under "left"; the third code, 5, reads as Left, and
    // the address is copied to leftFor.
    QTest::newRow("left during the write")
        << QStringLiteral("{\"left\":\"file:///a/other.html\",\"codes\":[1,1,5]}")
        << QList<O>{O::Written, O::Written, O::Left} << QStringLiteral("file:///a/other.html");
    // An empty code list with three items expected marks all three Left, so none of them were
    // written.
    QTest::newRow("another document before the write")
        << QStringLiteral("{\"left\":\"https://x.example/form?a=1\",\"codes\":[]}")
        << QList<O>{O::Left, O::Left, O::Left} << QStringLiteral("https://x.example/form?a=1");
    // Without "left" the object still means the page went away. The one code covers the first
    // item, the other two become Left, and leftFor falls back to the text "another page".
    QTest::newRow("left without an address")
        << QStringLiteral(R"({"codes":[1]})") << QList<O>{O::Written, O::Left, O::Left}
        << QStringLiteral("another page");
}

void TestPageScripts::readWrite() {
    QFETCH(QString, json);
    QFETCH(QList<WriteOutcome>, outcomes);
    QFETCH(QString, leftFor);
    // 3 is the number of items sent, so outcomes always has three entries even when the reply
    // lists fewer codes.
    const WriteResult r = pagescripts::parseWrite(json, 3);
    QVERIFY(r.ok);
    QCOMPARE(r.outcomes, outcomes);
    QCOMPARE(r.leftFor, leftFor);
}

// Each field's place, key and whether it is outside any form; what the page
// says of itself. Numbers out of range read as unknown.
void TestPageScripts::readPlaces_data() {
    // Each row checks, element by element, the key and the outside-form flag read from "places",
    // plus grows and closedHosts from the top level.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<bool>>("outside");
    QTest::addColumn<bool>("mayGrow");
    QTest::addColumn<int>("closedHosts");
    // Both elements are plain five-entry items; all the evidence comes from places and the
    // top-level keys.
    const QString items =
        QStringLiteral(R"("items":[[0,"INPUT","a","",true],[1,"INPUT","b","",true]])");
    // A place starting with -1 on a page that has forms marks an element outside any form, and the
    // third entry of a place is its key.
    QTest::newRow("in a form and outside")
        << QStringLiteral(R"({"html":true,%1,"places":[[0,0,7],[-1,0,9]],"forms":1,)"
                          R"("grows":true,"closedHosts":2})")
               .arg(items)
        << QList<int>{7, 9} << QList<bool>{false, true} << true << 2;
    // With forms 0, a leading -1 does not make an element outside a form, and a missing
    // closedHosts reads as 0.
    QTest::newRow("a page without forms")
        << QStringLiteral(R"({"html":true,%1,"places":[[-1,0,1],[-1,1,2]],"forms":0,)"
                          R"("grows":false})")
               .arg(items)
        << QList<int>{1, 2} << QList<bool>{false, false} << false << 0;
    // Places of two entries carry no key, which reads as 0, and a missing grows reads as false.
    QTest::newRow("places without keys")
        << QStringLiteral(R"({"html":true,%1,"places":[[-1,0],[0,0]],"forms":1})").arg(items)
        << QList<int>{0, 0} << QList<bool>{true, false} << false << 0;
    // Negative and fractional keys read as 0, closedHosts -4 reads as 0, and with forms not a
    // number neither element counts as outside.
    QTest::newRow("odd numbers")
        << QStringLiteral(R"({"html":true,%1,"places":[[-1,-5,-3],[0,0,1.5]],"forms":"x",)"
                          R"("closedHosts":-4})")
               .arg(items)
        << QList<int>{0, 0} << QList<bool>{false, false} << false << 0;
}

void TestPageScripts::readPlaces() {
    QFETCH(QString, json);
    QFETCH(QList<int>, keys);
    QFETCH(QList<bool>, outside);
    QFETCH(bool, mayGrow);
    QFETCH(int, closedHosts);
    // There is no status check here: this test only reads places and top-level keys, comparing one
    // key and one flag per element in order.
    const Snapshot s = pagescripts::parseSnapshot(json);
    QCOMPARE(s.elements.size(), keys.size());
    QList<int> readKeys;
    QList<bool> readOutside;
    for (const ElementSnapshot& e : s.elements) {
        readKeys << e.key;
        readOutside << e.outsideForm;
    }
    QCOMPARE(readKeys, keys);
    QCOMPARE(readOutside, outside);
    QCOMPARE(s.mayGrow, mayGrow);
    QCOMPARE(s.closedHosts, closedHosts);
}

QTEST_GUILESS_MAIN(TestPageScripts)
#include "tst_pagescripts.moc"

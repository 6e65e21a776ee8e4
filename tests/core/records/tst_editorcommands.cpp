// Sorting the table and what a link label may open.
#include "core/records/editorcommands.h"

#include <QRandomGenerator>
#include <QTest>

class TestEditorCommands : public QObject {
    Q_OBJECT

private slots:
    void sortOrdersKeysAndKeepsRecords();
    void sortKeyFoldsAsciiOnly();
    void linkTarget_data();
    void linkTarget();
};

// Builds 200 records with random names of zero to three characters. bounded(0, 6) excludes 6, so
// only a, A, b, B, z and _ are drawn. Each record's Keywords is "of " plus its name, which lets
// the test see whether a record moved as a whole.
void TestEditorCommands::sortOrdersKeysAndKeepsRecords() {
    // Many names with repeats: the keys come out in order and every record
    // travels whole with its name.
    RecordTable table;
    // A fixed seed makes every run build the same names and repeats.
    QRandomGenerator random(42);
    QStringList names;
    for (int n = 1; n <= 200; ++n) {
        // append returns the 1-based index of the new record, which is n for the n-th append.
        QCOMPARE(table.append(), n);
        QString name;
        for (int i = 0, len = random.bounded(0, 4); i < len; ++i)
            name += QLatin1Char("aAbBz_é"[random.bounded(0, 6)]);
        table.at(n).setText(Field::ProductName, name);
        table.at(n).setText(Field::Keywords, QStringLiteral("of ") + name);
        names << name;
    }
    sortRecordsByName(table);
    QStringList after;
    for (int n = 1; n <= 200; ++n) {
        after << table.at(n).text(Field::ProductName);
        // A record whose Keywords no longer matches its name would mean the sort moved names apart
        // from the rest of their records.
        QCOMPARE(table.at(n).text(Field::Keywords), QStringLiteral("of ") + after.constLast());
        // Only operator< is used, so equal keys next to each other pass. Names that differ only in
        // case, such as a and A, give equal keys.
        if (n > 1)
            QVERIFY(!(sortKey(table.at(n)) < sortKey(table.at(n - 1))));
    }
    // Sorting both lists with the same ordering compares them as collections. A name lost or
    // duplicated by sortRecordsByName would make them differ.
    names.sort();
    after.sort();
    QCOMPARE(after, names);

    // A table of a single record must come through sortRecordsByName with that record unchanged.
    RecordTable one;
    ProductRecord only;
    only.setText(Field::ProductName, QStringLiteral("only"));
    one.append(only);
    sortRecordsByName(one);
    QCOMPARE(one.at(1).text(Field::ProductName), QStringLiteral("only"));
}

void TestEditorCommands::sortKeyFoldsAsciiOnly() {
    ProductRecord r;
    r.setText(Field::ProductName, QStringLiteral("zebra é ÿ"));
    // sortKey upper-cases only the ASCII letters. é and ÿ have upper-case forms outside ASCII but
    // stay as they are.
    QCOMPARE(sortKey(r), QStringLiteral("ZEBRA é ÿ"));
}

void TestEditorCommands::linkTarget_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    const int open = LinkAction::Open;
    const int refused = LinkAction::NotWebAddress;
    const int nothing = LinkAction::Nothing;
    QTest::newRow("bare host") << QStringLiteral("example.com") << open
                               << QStringLiteral("http://example.com");
    QTest::newRow("host and port") << QStringLiteral("example.com:8080/pad.xml") << open
                                   << QStringLiteral("http://example.com:8080/pad.xml");
    QTest::newRow("http") << QStringLiteral("http://a.b/c") << open
                          << QStringLiteral("http://a.b/c");
    QTest::newRow("HTTPS upper case")
        << QStringLiteral("HTTPS://a.b") << open << QStringLiteral("HTTPS://a.b");
    QTest::newRow("ftp") << QStringLiteral("ftp://files.example.org/x.zip") << open
                         << QStringLiteral("ftp://files.example.org/x.zip");
    QTest::newRow("surrounding blanks")
        << QStringLiteral("  example.org ") << open << QStringLiteral("http://example.org");
    QTest::newRow("empty") << QString() << nothing << QString();
    QTest::newRow("no dot") << QStringLiteral("intranet") << nothing << QString();
    QTest::newRow("absolute path") << QStringLiteral("/bin/sh.x") << refused << QString();
    QTest::newRow("home path") << QStringLiteral("~/evil.sh") << refused << QString();
    QTest::newRow("windows path") << QStringLiteral("C:\\x.exe") << refused << QString();
    QTest::newRow("relative path") << QStringLiteral("./run.sh") << refused << QString();
    QTest::newRow("file scheme") << QStringLiteral("file:///tmp/a.html") << refused << QString();
    QTest::newRow("mailto") << QStringLiteral("mailto:a@b.com") << refused << QString();
    QTest::newRow("javascript") << QStringLiteral("javascript:x.y()") << refused << QString();
}

void TestEditorCommands::linkTarget() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, url);
    // The global qualifier calls the free function, which the slot of the same name would
    // otherwise hide.
    const LinkAction a = ::linkTarget(text);
    QCOMPARE(int(a.kind), kind);
    QCOMPARE(a.url, url);
}

QTEST_GUILESS_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"

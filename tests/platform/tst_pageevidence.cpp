// What the page functions read from and write into a real headless browser,
// the same tests for each (FORMHAWK_TEST_BROWSER): the evidence a snapshot
// carries about each element, and the writes the page refuses or keeps
// within bounds (several options of a list, a field left empty, read-only
// and disabled fields).
#include "browserprocess.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace formfill;

// Registers WriteOutcome with the metatype system so it can serve as a QTest column type and be
// fetched in writes().
Q_DECLARE_METATYPE(formfill::WriteOutcome)

namespace {

// The evidence of one element as one line, each value that differs from an
// element's defaults as "key=value", so that a table row reads as the page.
QString describe(const ElementSnapshot& e) {
    // Builds parts in a fixed order and skips every value left at its default. For example, a
    // display:none field in form 1 reads "hidden; form=1", which keeps each row's expectation
    // short.
    QStringList parts;
    // Empty strings are left out, so the element's absent attributes never show up in a row.
    const auto text = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            parts << QString::fromLatin1(key) + QLatin1Char('=') + value;
    };
    text("type", e.type);
    text("id", e.id);
    text("labels", e.labels);
    text("aria", e.ariaLabel);
    text("title", e.title);
    text("placeholder", e.placeholder);
    text("caption", e.caption);
    text("legend", e.legend);
    text("after", e.after);
    text("autocomplete", e.autocomplete);
    // -1 is treated as "no limit" and omitted. Any other limit, such as 60 on a1, is printed.
    if (e.maxLength != -1)
        parts << QStringLiteral("maxLength=%1").arg(e.maxLength);
    if (e.readOnly)
        parts << QStringLiteral("readOnly");
    if (e.disabled)
        parts << QStringLiteral("disabled");
    if (!e.visible)
        parts << QStringLiteral("hidden");
    if (e.multiple)
        parts << QStringLiteral("multiple");
    text("value", e.value);
    // The form is always printed, even at -1, so that a names-only snapshot still yields the
    // string "form=-1" rather than an empty one.
    parts << QStringLiteral("form=%1").arg(e.form);
    QStringList options;
    // Each option is printed as "value:text", with "*" appended if it is selected and "!" if it is
    // disabled. For example, "0:-- Select --*,7:Text editors,8:Games!".
    for (const OptionSnapshot& o : e.options)
        options << o.value + QLatin1Char(':') + o.text +
                       (o.selected ? QStringLiteral("*") : QString()) +
                       (o.disabled ? QStringLiteral("!") : QString());
    if (!options.isEmpty())
        parts << QStringLiteral("options=") + options.join(QLatin1Char(','));
    return parts.join(QStringLiteral("; "));
}

// The document replies through a callback, so this spins the event loop until the callback has
// stored the snapshot, waiting up to 20000 ms.
Snapshot takeSnapshot(FillDocument& document) {
    Snapshot snapshot;
    bool done = false;
    document.snapshot([&](Snapshot s) {
        snapshot = std::move(s);
        done = true;
    });
    spinUntil([&] { return done; }, 20000);
    return snapshot;
}

// Works the same way as takeSnapshot, but for a write batch and its result.
WriteResult writeAll(FillDocument& document, const QList<WriteItem>& items) {
    WriteResult result;
    bool done = false;
    document.write(items, [&](WriteResult r) {
        result = std::move(r);
        done = true;
    });
    spinUntil([&] { return done; }, 20000);
    return result;
}

} // namespace

class TestPageEvidence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void evidence_data();
    void evidence();
    void namesOnly();
    void writes_data();
    void writes();

private:
    std::unique_ptr<BrowserProcess> m_process;
    browsers::AnyBrowser m_browser;
    std::unique_ptr<PageDriver> m_user;
    // The evidence page's elements by name, read once.
    QMap<QString, ElementSnapshot> m_evidence;
    // The element count is kept apart from the map, because the map is keyed by name and would
    // hide a duplicated or lost name.
    qsizetype m_evidenceCount = 0;
};

// Starts the browser once and reads the evidence page once with evidence wanted. Each evidence row
// then compares against the stored elements without reloading the page.
void TestPageEvidence::initTestCase() {
    m_process = std::make_unique<BrowserProcess>(testBrowser());
    QVERIFY2(m_process->ok(), qPrintable(m_process->error()));
    QSignalSpy ready(&m_browser, &browsers::AnyBrowser::ready);
    m_browser.start(m_process->webSocket().toString(), QString());
    QVERIFY(ready.wait(BrowserReadyMs));
    m_user = userOf(m_browser, *m_process);

    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("evidence.html")));
    QVERIFY(!id.isEmpty());
    auto document = m_browser.document(id);
    document->setEvidenceWanted(true);
    const Snapshot snapshot = takeSnapshot(*document);
    // The document handle is closed before the page itself is closed through the driver.
    document->close();
    m_user->closePage(id);
    QCOMPARE(snapshot.status, Snapshot::Status::Ok);
    // The map is keyed by name, so a later element with the same name would replace an earlier
    // one.
    for (const ElementSnapshot& e : snapshot.elements)
        m_evidence.insert(e.name, e);
    // Counting the elements lets each row confirm that all 21 fixture fields were read.
    m_evidenceCount = snapshot.elements.size();
}

// Each kind of evidence a page gives, as both browsers read it.
void TestPageEvidence::evidence_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Helper that adds one row: a tag, the element's name, and its expected description. The
    // description is read as UTF-8.
    const auto row = [](const char* tag, const char* name, const char* expected) {
        QTest::newRow(tag) << QString::fromLatin1(name) << QString::fromUtf8(expected);
    };
    row("label for, title, autocomplete, maxlength", "a1",
        "id=prog; labels=Program name; title=The name of your program; caption=Program name; "
        "autocomplete=off; maxLength=60; form=1");
    row("wrapping label, placeholder", "a2",
        "labels=Version; placeholder=e.g. 1.0; caption=Version; form=1");
    row("aria-label and aria-labelledby", "a3",
        "type=email; aria=Mail | Contact e-mail; caption=Contact e-mail; form=1");
    row("cell before", "a4", "caption=Home page:; form=1");
    row("row header past an empty cell", "a5", "caption=Download URL; form=1");
    row("caption row above", "a6", "caption=Screenshot; form=1");
    row("dt for dd", "a7", "caption=Keywords; form=1");
    row("text before, legend, unit after", "a8",
        "type=number; caption=File size; legend=Sizes; after=MB; value=1.0; form=1");
    row("text before a break, unit in brackets", "a9",
        "caption=Icon size; legend=Sizes; after=(in KB); form=1");
    row("label without for", "a10", "caption=Author; form=1");
    row("previous block of a wrapper", "a11", "caption=Company; form=1");
    row("hidden input", "a12", "type=hidden; hidden; value=t0ken; form=1");
    row("display none", "a13", "hidden; form=1");
    row("visibility hidden", "a14", "hidden; form=1");
    row("read-only", "a15", "readOnly; value=42 downloads; form=1");
    row("disabled fieldset", "a16", "disabled; value=fixed; form=1");
    // The selected first option carries "*" and the disabled one carries "!". The value read is
    // that of the selected option.
    row("selection list", "a17",
        "value=0; form=1; options=0:-- Select --*,7:Text editors,8:Games!");
    row("multiple list with groups", "a18",
        "multiple; value=win8; form=1; options=win8:Windows 8*,mac:macOS,dos:DOS!");
    // The text area's value keeps its line break. maxLength is reported for text areas as well as
    // inputs.
    row("text area", "a19", "maxLength=500; value=Old\ntext; form=1");
    // A password field reports its type but no value.
    row("password value not read", "a20", "type=password; form=1");
    // A field outside any form gets form -1.
    row("outside any form", "a21", "type=search; caption=Search the site; form=-1");
}

void TestPageEvidence::evidence() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Checks the count on every row, so a lost element fails each row and not just the one naming
    // it.
    QCOMPARE(m_evidenceCount, 21);
    QVERIFY2(m_evidence.contains(name), qPrintable(name));
    QCOMPARE(describe(m_evidence.value(name)), expected);
}

// Without evidence wanted the snapshot carries only what the name rules
// read, and whether a field may be written.
void TestPageEvidence::namesOnly() {
    // Takes a fresh snapshot without calling setEvidenceWanted, so the page functions read the
    // smaller set.
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("evidence.html")));
    auto document = m_browser.document(id);
    const Snapshot snapshot = takeSnapshot(*document);
    document->close();
    m_user->closePage(id);
    QCOMPARE(snapshot.status, Snapshot::Status::Ok);
    QCOMPARE(snapshot.elements.size(), 21);
    const ElementSnapshot& first = snapshot.elements.at(0);
    QCOMPARE(first.name, QStringLiteral("a1"));
    // The textEdit flag is still set, even though the evidence fields are not.
    QVERIFY(first.textEdit);
    // Without evidence, even a1, which sits in form 1 when evidence is wanted, describes as
    // form=-1.
    QCOMPARE(describe(first), QStringLiteral("form=-1"));
    // The multiple list at position 17 describes as "form=-1" as well, without its "multiple"
    // flag, options or value.
    QCOMPARE(describe(snapshot.elements.at(17)), QStringLiteral("form=-1")); // the multiple list
    // Read-only fields are flagged in every snapshot, so that no way of
    // recognising fields writes them.
    QCOMPARE(snapshot.elements.at(14).name, QStringLiteral("a15"));
    // readOnly survives a names-only snapshot, while a15's value, which the evidence read shows,
    // does not.
    QCOMPARE(describe(snapshot.elements.at(14)), QStringLiteral("readOnly; form=-1"));
}

// One write into the write fixture: what the page reports and what each
// list or field holds afterwards.
void TestPageEvidence::writes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Lists take selectValues. Text fields take value, and lists receive an empty one.
    QTest::addColumn<QStringList>("selectValues");
    QTest::addColumn<WriteOutcome>("outcome");
    QTest::addColumn<QString>("after"); // the values the element holds, comma-separated

    // A non-numeric value into a number field is Refused, and the field keeps its earlier 1.0.
    QTest::newRow("refused number keeps what it held")
        << QStringLiteral("count") << QStringLiteral("2.1 beta") << QStringList()
        << WriteOutcome::Refused << QStringLiteral("1.0");
    QTest::newRow("number taken") << QStringLiteral("count") << QStringLiteral("3") << QStringList()
                                  << WriteOutcome::Written << QStringLiteral("3");
    QTest::newRow("read-only left alone")
        << QStringLiteral("counter") << QStringLiteral("7") << QStringList()
        << WriteOutcome::Refused << QStringLiteral("42");
    QTest::newRow("disabled left alone")
        << QStringLiteral("locked") << QStringLiteral("new") << QStringList()
        << WriteOutcome::Refused << QStringLiteral("fixed");
    QTest::newRow("disabled list left alone")
        << QStringLiteral("locked_list") << QStringLiteral("b") << QStringList()
        << WriteOutcome::Refused << QStringLiteral("a");
    // Only values the list offers are selected. Of linux and win11, just linux is, and the write
    // still counts as Written.
    QTest::newRow("multiple: exactly the values that exist")
        << QStringLiteral("platforms") << QString()
        << QStringList{QStringLiteral("linux"), QStringLiteral("win11")} << WriteOutcome::Written
        << QStringLiteral("linux");
    QTest::newRow("multiple: two of three")
        << QStringLiteral("platforms") << QString()
        << QStringList{QStringLiteral("mac"), QStringLiteral("linux")} << WriteOutcome::Written
        << QStringLiteral("linux,mac");
    // When none of the given values exists, the write is Refused and the list keeps its earlier
    // selection, dos.
    QTest::newRow("multiple: none exists, left as it was")
        << QStringLiteral("os") << QString() << QStringList{QStringLiteral("win11")}
        << WriteOutcome::Refused << QStringLiteral("dos");
    // A single-choice list takes the first given value that exists. x is skipped, so c is chosen
    // even though b also exists.
    QTest::newRow("values into a single list choose the first that exists")
        << QStringLiteral("single") << QString()
        << QStringList{QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("b")}
        << WriteOutcome::Written << QStringLiteral("c");
    QTest::newRow("plain text replaced")
        << QStringLiteral("plain") << QStringLiteral("after") << QStringList()
        << WriteOutcome::Written << QStringLiteral("after");
}

// Loads the write fixture fresh for each row and builds one item from the named element's
// snapshot. It writes that item alone, then reads back through the page what the element holds.
void TestPageEvidence::writes() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, selectValues);
    QFETCH(WriteOutcome, outcome);
    QFETCH(QString, after);
    const QString id = m_user->openPage(fixtureUrl(QStringLiteral("writes.html")));
    auto document = m_browser.document(id);
    const Snapshot snapshot = takeSnapshot(*document);
    QCOMPARE(snapshot.status, Snapshot::Status::Ok);
    WriteItem item;
    bool found = false;
    // The scan does not stop at the first match, so if names repeat, the last element with that
    // name is used.
    for (const ElementSnapshot& e : snapshot.elements)
        if (e.name == name) {
            // The fields are taken from the snapshot in order. The flag is set only for SELECT
            // elements, and the row's select values go in last.
            item = {e.index, e.tag, e.name, value, e.tag == QLatin1String("SELECT"), selectValues};
            found = true;
        }
    QVERIFY(found);
    const WriteResult result = writeAll(*document, {item});
    // The document is closed before the held value is read back through the driver.
    document->close();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.outcomes, QList<WriteOutcome>{outcome});
    // The page function returns JSON text: the selected option values joined by commas for lists,
    // or the plain value for other fields.
    const QString held = m_user->inPage(
        id,
        QStringLiteral("function (name) { const e = document.querySelector('[name=\"' + name + "
                       "'\"]'); return JSON.stringify(e.selectedOptions ? "
                       "Array.from(e.selectedOptions, o => o.value).join(',') : e.value); }"),
        name);
    m_user->closePage(id);
    // Builds the expected JSON string from the `after` column. For example, after = linux,mac
    // becomes ["linux,mac"], and stripping the brackets leaves "linux,mac" with its quotes,
    // matching JSON.stringify's output.
    QCOMPARE(held,
             QString::fromUtf8(QJsonDocument(QJsonArray{after}).toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1));
}

// Uses the GUI-less test main, since no widgets are needed.
QTEST_GUILESS_MAIN(TestPageEvidence)
#include "tst_pageevidence.moc"

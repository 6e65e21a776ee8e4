// The frames of a page as one document: their snapshots merged in document
// order, a batch of writes split back into one per frame, and their results
// joined, without a browser.
#include "platform/framemerge.h"

#include <QTest>

using namespace formfill;
using pageframes::FrameMerge;
using pageframes::FrameOwner;
using pageframes::FrameRead;
using pageframes::FrameWrite;

namespace {

// A frame whose fields are named `names`, each in form 0 unless its name
// starts with '-' (no form); numbered from `first`.
FrameRead frame(const QString& id, const QString& parent, const QString& address,
                const QStringList& names, QList<FrameOwner> owners = {}, int first = 0) {
    // Builds the frame from plain names so that each row reads as a list of fields. Every field
    // becomes an INPUT numbered consecutively from `first`, and its stamp is "stamp-" plus the
    // frame id, so later checks can tell which frame a merged snapshot or a split write came from.
    FrameRead f;
    f.id = id;
    f.parentId = parent;
    f.address = address;
    f.snapshot.documentStamp = QStringLiteral("stamp-") + id;
    f.owners = std::move(owners);
    // Indices start at `first` and step by one. For example, first = 3 with names x and y gives 3
    // and 4, which the "no frames" row expects back unchanged.
    int index = first;
    for (const QString& name : names) {
        ElementSnapshot e;
        e.index = index++;
        e.tag = QStringLiteral("INPUT");
        e.name = name;
        // Both the form and the place form are set, so a name such as "-q" stays outside any form
        // (f-1) after the merge. Every other name lands in form 0 of its own frame.
        e.form = e.placeForm = name.startsWith(QLatin1Char('-')) ? -1 : 0;
        f.snapshot.elements.append(e);
    }
    return f;
}

// Marks an already built frame as unreadable. In the merge rows, Failed with an error produces a
// note, while NoDocument and NotHtml produce none.
FrameRead failed(FrameRead f, Snapshot::Status status, const QString& error = {}) {
    f.snapshot.status = status;
    f.snapshot.error = error;
    return f;
}

// Renders each element as "index:name:fform", the same shape as the expected column. For example,
// "2:-q:f-1".
QStringList namesOf(const Snapshot& s) {
    QStringList out;
    for (const ElementSnapshot& e : s.elements)
        out << QStringLiteral("%1:%2:f%3").arg(e.index).arg(e.name).arg(e.form);
    return out;
}

// Turns a merged element back into a write. The form comes from placeForm, so the frame's item
// starts out with the merged form number (1) that split must turn back into the frame's own 0.
WriteItem itemFor(const ElementSnapshot& e) {
    WriteItem item;
    item.index = e.index;
    item.tag = e.tag;
    item.name = e.name;
    item.value = e.name + QStringLiteral(" value");
    item.form = e.placeForm;
    item.placeInForm = 0;
    return item;
}

// A result of `count` Written outcomes. The count must match the number of items the part
// received: 2 for the top (x, y) and 1 for the frame (p).
WriteResult written(int count, const QString& leftFor = {}) {
    WriteResult r;
    r.outcomes = QList<WriteOutcome>(count, WriteOutcome::Written);
    r.leftFor = leftFor;
    return r;
}

} // namespace

// Checks merging, splitting and joining on hand-built frame reads only, so no browser process is
// started.
class TestFrameMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void splitAndJoin_data();
    void splitAndJoin();
};

// Each row gives the frames as the browser reports them, the merged elements as "index:name:form",
// and how many notes the merge should add.
void TestFrameMerge::merge_data() {
    QTest::addColumn<QList<FrameRead>>("frames");
    QTest::addColumn<QStringList>("expected"); // index:name:form
    QTest::addColumn<int>("notes");

    // Each frame is placed by matching its address against its parent's owner entries, so each
    // frame needs a distinct address within its parent.
    const QString a = QStringLiteral("http://a.test/");
    const QString b = QStringLiteral("http://b.test/form.html");
    const QString c = QStringLiteral("http://c.test/other.html");
    // Numbered as the page numbers them, gaps included.
    QTest::newRow("no frames: the top document as it is")
        << QList<FrameRead>{frame(QStringLiteral("top"), {}, a,
                                  {QStringLiteral("x"), QStringLiteral("y")}, {}, 3)}
        << QStringList{QStringLiteral("3:x:f0"), QStringLiteral("4:y:f0")} << 0;
    // The owner {1, b} puts frame f's fields before the top's element 1. Tracing it gives x 0, p
    // 1, -q 2, y 3, with the frame's form 0 becoming form 1 so that it stays apart from the top's
    // form 0.
    QTest::newRow("frame between two fields")
        << QList<FrameRead>{frame(QStringLiteral("top"), {}, a,
                                  {QStringLiteral("x"), QStringLiteral("y")}, {{1, b}}),
                            frame(QStringLiteral("f"), QStringLiteral("top"), b,
                                  {QStringLiteral("p"), QStringLiteral("-q")})}
        << QStringList{QStringLiteral("0:x:f0"), QStringLiteral("1:p:f1"),
                       QStringLiteral("2:-q:f-1"), QStringLiteral("3:y:f0")}
        << 0;
    // The browser names them in another order than their elements stand.
    QTest::newRow("frames placed by their elements' addresses")
        << QList<FrameRead>{frame(QStringLiteral("top"), {}, a, {QStringLiteral("x")},
                                  {{0, c}, {1, b}}),
                            frame(QStringLiteral("fb"), QStringLiteral("top"), b,
                                  {QStringLiteral("b1")}),
                            frame(QStringLiteral("fc"), QStringLiteral("top"), c,
                                  {QStringLiteral("c1")})}
        << QStringList{QStringLiteral("0:c1:f1"), QStringLiteral("1:x:f0"),
                       QStringLiteral("2:b1:f2")}
        << 0;
    // The inner frame is placed inside the middle frame before m2, giving x, m1, i1, m2, y. The
    // forms come out as 0 for the top, 1 for mid and 2 for in, counted as they first appear in the
    // page.
    QTest::newRow("frame in a frame")
        << QList<FrameRead>{frame(QStringLiteral("top"), {}, a,
                                  {QStringLiteral("x"), QStringLiteral("y")}, {{1, b}}),
                            frame(QStringLiteral("mid"), QStringLiteral("top"), b,
                                  {QStringLiteral("m1"), QStringLiteral("m2")}, {{1, c}}),
                            frame(QStringLiteral("in"), QStringLiteral("mid"), c,
                                  {QStringLiteral("i1")})}
        << QStringList{QStringLiteral("0:x:f0"), QStringLiteral("1:m1:f1"),
                       QStringLiteral("2:i1:f2"), QStringLiteral("3:m2:f1"),
                       QStringLiteral("4:y:f0")}
        << 0;
    // A refused frame and one that failed are named; one that went or
    // shows no HTML is not. The frame inside the refused one still counts,
    // after the top document's fields.
    QTest::newRow("frames that could not be read")
        << QList<FrameRead>{frame(QStringLiteral("top"), {}, a, {QStringLiteral("x")},
                                  {{0, b}, {1, c}}),
                            [&] {
                                // A refused frame is read with no fields and only a refusal text.
                                // It still yields a note, and its child "deep" keeps its field,
                                // which is merged after the top's x as "1:d:f1".
                                FrameRead r =
                                    frame(QStringLiteral("no"), QStringLiteral("top"), b, {});
                                r.refusal = QStringLiteral("scripts are not allowed there");
                                return r;
                            }(),
                            frame(QStringLiteral("deep"), QStringLiteral("no"), c,
                                  {QStringLiteral("d")}),
                            failed(frame(QStringLiteral("bad"), QStringLiteral("top"), c, {}),
                                   Snapshot::Status::Failed, QStringLiteral("it broke")),
                            failed(frame(QStringLiteral("gone"), QStringLiteral("top"), c, {}),
                                   Snapshot::Status::NoDocument),
                            failed(frame(QStringLiteral("pdf"), QStringLiteral("top"), c, {}),
                                   Snapshot::Status::NotHtml)}
        << QStringList{QStringLiteral("0:x:f0"), QStringLiteral("1:d:f1")} << 2;
}

// Runs one merge per row and checks that the result is Ok even when some frames could not be read.
void TestFrameMerge::merge() {
    QFETCH(QList<FrameRead>, frames);
    QFETCH(QStringList, expected);
    QFETCH(int, notes);
    FrameMerge merge;
    const Snapshot s = merge.merge(frames);
    QCOMPARE(s.status, Snapshot::Status::Ok);
    QCOMPARE(namesOf(s), expected);
    QCOMPARE(s.notes.size(), notes);
    // The merged snapshot carries the top document's stamp, not any frame's.
    QCOMPARE(s.documentStamp, QStringLiteral("stamp-top"));
    // Only the last row has notes, and the first one is the refused frame's. It names the frame's
    // address and repeats its refusal text.
    if (notes > 0)
        QCOMPARE(s.notes.first(),
                 QStringLiteral("A frame of this page (http://b.test/form.html) could not be "
                                "entered; its fields were not filled: scripts are not allowed "
                                "there"));
}

// Each frame gets its own items back, numbered as it numbers them, in
// document order; the results come back in the batch's order.
void TestFrameMerge::splitAndJoin_data() {
    // One result per frame write, top first. A single entry means the batch stopped after the
    // top's write, so the frame was never written.
    QTest::addColumn<QList<WriteResult>>("results"); // top, then the frame
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("leftFor");
    // The outcomes are in merged order: the top's x, the frame's p, then the top's y.
    QTest::addColumn<QList<WriteOutcome>>("outcomes"); // x, p, y

    using O = WriteOutcome;
    QTest::newRow("all written") << QList<WriteResult>{written(2), written(1)} << true << false
                                 << QString() << QList<O>{O::Written, O::Written, O::Written};
    // A frame that closed during the write leaves its item p as Moved. The join still counts as ok
    // and not closed.
    WriteResult frameGone;
    frameGone.closed = true;
    QTest::newRow("the frame went: its field moved")
        << QList<WriteResult>{written(2), frameGone} << true << false << QString()
        << QList<O>{O::Written, O::Moved, O::Written};
    // The frame is not written once the page has left.
    QTest::newRow("the page left")
        << QList<WriteResult>{written(2, QStringLiteral("http://z/"))} << true << false
        << QStringLiteral("http://z/") << QList<O>{O::Written, O::Left, O::Written};
    // A leftFor from the frame alone comes through as the joined leftFor, while all three items
    // keep their Written outcome.
    QTest::newRow("the frame left")
        << QList<WriteResult>{written(2), written(1, QStringLiteral("http://f/"))} << true << false
        << QStringLiteral("http://f/") << QList<O>{O::Written, O::Written, O::Written};
    // Aggregate-initialised as a result that is not ok, not closed, and has no outcomes.
    WriteResult broken{false, false, QStringLiteral("no"), {}};
    // When the top fails, the whole join fails and no outcomes are reported, even though the frame
    // was never written.
    QTest::newRow("the top failed")
        << QList<WriteResult>{broken} << false << false << QString() << QList<O>{};
    // A failed frame marks only its own item p as Failed. The top's two writes keep the joined
    // result ok.
    QTest::newRow("the frame failed") << QList<WriteResult>{written(2), broken} << true << false
                                      << QString() << QList<O>{O::Written, O::Failed, O::Written};
    // With only the top's closed result, all three items come back Moved and the joined result is
    // closed but still ok.
    WriteResult topClosed;
    topClosed.closed = true;
    QTest::newRow("the page closed") << QList<WriteResult>{topClosed} << true << true << QString()
                                     << QList<O>{O::Moved, O::Moved, O::Moved};
}

// Merges the top (x, y, with frame f before y) and frame f (p) into x 0, p 1, y 2. It then splits
// one write per element, checks each frame's share, and joins that row's results.
void TestFrameMerge::splitAndJoin() {
    QFETCH(QList<WriteResult>, results);
    QFETCH(bool, ok);
    QFETCH(bool, closed);
    QFETCH(QString, leftFor);
    QFETCH(QList<WriteOutcome>, outcomes);
    const QString b = QStringLiteral("http://b.test/");
    FrameMerge merge;
    const Snapshot s = merge.merge(
        {frame(QStringLiteral("top"), {}, QStringLiteral("http://a.test/"),
               {QStringLiteral("x"), QStringLiteral("y")}, {{1, b}}),
         frame(QStringLiteral("f"), QStringLiteral("top"), b, {QStringLiteral("p")}, {}, 0)});
    QList<WriteItem> items;
    for (const ElementSnapshot& e : s.elements)
        items << itemFor(e);
    // The split yields one FrameWrite per frame, top first, each with that frame's document stamp.
    const QList<FrameWrite> writes = merge.split(items);
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[0].frameId, QStringLiteral("top"));
    QCOMPARE(writes[0].documentStamp, QStringLiteral("stamp-top"));
    // The positions record where each of a frame's items stood in the batch. For example, the
    // top's x and y sat at 0 and 2 while p sat at 1, so the join can put the outcomes back in
    // order.
    QCOMPARE(writes[0].positions, (QList<int>{0, 2}));
    // y goes back to index 1 in the top's own numbering, not its merged index 2.
    QCOMPARE(writes[0].items[1].index, 1);
    QCOMPARE(writes[0].items[1].name, QStringLiteral("y"));
    QCOMPARE(writes[1].frameId, QStringLiteral("f"));
    QCOMPARE(writes[1].documentStamp, QStringLiteral("stamp-f"));
    QCOMPARE(writes[1].items.size(), 1);
    // p, merged as index 1 in form 1, is handed back to its frame as index 0 in form 0.
    QCOMPARE(writes[1].items[0].index, 0);
    QCOMPARE(writes[1].items[0].form, 0);
    QCOMPARE(writes[1].positions, QList<int>{1});
    // endsBatch must be true exactly in the rows with one result: the page left, the top failed,
    // or the page closed. In those rows the frame's write is skipped.
    QCOMPARE(merge.endsBatch(writes[0], results[0]), results.size() == 1);

    // The join is given the item count and every write, but possibly fewer results than writes.
    // Writes without a result must still produce outcomes, as the Moved and Left rows show.
    const WriteResult joined = merge.join(items.size(), writes, results);
    QCOMPARE(joined.ok, ok);
    QCOMPARE(joined.closed, closed);
    QCOMPARE(joined.leftFor, leftFor);
    QCOMPARE(joined.outcomes, outcomes);
}

QTEST_MAIN(TestFrameMerge)
#include "tst_framemerge.moc"

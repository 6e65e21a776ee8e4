/*
 * Merges the snapshots of a page's frames into one snapshot in document order. Each child frame's
 * fields sit where its frame element stands, and indexes, form numbers and keys are renumbered so
 * they do not clash. merge records for every merged index the frame and local index it came from;
 * split uses that to send each write item back to its frame. writeInFrames writes the frames one
 * after another, and join folds their results into one WriteResult in the caller's item order.
 * merge resets all state, so split, endsBatch and join describe the last merge.
 */
#include "platform/framemerge.h"

#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace pageframes {
namespace {

using formfill::ElementSnapshot;
using formfill::Snapshot;
using formfill::WriteItem;
using formfill::WriteOutcome;
using formfill::WriteResult;

// The fragment is ignored and an empty address counts as about:blank. This is how a frame
// element's source is matched to the address the child frame reports.
bool sameAddress(const QString& a, const QString& b) {
    auto plain = [](const QString& text) {
        if (text.isEmpty())
            return QStringLiteral("about:blank");
        return QUrl(text).adjusted(QUrl::RemoveFragment).toString();
    };
    return plain(a) == plain(b);
}

// A field's key is unique within its own frame only (each frame's world
// counts from 1). A frame's keys are moved into a range of their own, taken
// from the frame's name rather than its place, so that the same field keeps
// its key when a frame is added before it between two readings.
int frameKey(const QString& frameId, int key) {
    // Zero ("not known") and negative keys are kept as they are.
    if (key <= 0)
        return key;
    constexpr int KeyBits = 20;
    // range is between 1 and 2047. For a frame whose range is 3, key 5 becomes (3 << 20) | 5 =
    // 3145733; only the key's low 20 bits survive.
    const int range = int(qHash(frameId) % 2047u) + 1;
    return (range << KeyBits) | (key & ((1 << KeyBits) - 1));
}

} // namespace

namespace {

// State of one multi-frame write. Each frame's callback captures it through a shared_ptr, so it
// lives until the last frame answers.
struct FramesWriting {
    FrameMerge frames;
    QList<FrameWrite> writes;
    QList<WriteResult> results;
    qsizetype count = 0;
    FrameWriter writeFrame;
    std::function<void(WriteResult)> done;
};

void writeNextFrame(const std::shared_ptr<FramesWriting>& w) {
    // The number of results so far is the index of the next frame. Writing stops after the last
    // frame, or as soon as the previous result ends the batch. Items of frames never written stay
    // Left in join.
    const qsizetype next = w->results.size();
    if (next >= w->writes.size() ||
        (next > 0 && w->frames.endsBatch(w->writes.at(next - 1), w->results.constLast())))
        return w->done(w->frames.join(w->count, w->writes, w->results));
    // Frames are written one at a time: the next starts only from inside the previous one's
    // callback.
    w->writeFrame(w->writes.at(next), [w](WriteResult result) {
        w->results.append(std::move(result));
        writeNextFrame(w);
    });
}

} // namespace

void writeInFrames(const FrameMerge& frames, const QList<WriteItem>& items, FrameWriter writeFrame,
                   std::function<void(WriteResult)> done) {
    auto w = std::make_shared<FramesWriting>();
    w->frames = frames;
    w->writes = frames.split(items);
    // The original item count is kept so join can give one outcome per item, including items of
    // frames that were never written.
    w->count = items.size();
    w->writeFrame = std::move(writeFrame);
    w->done = std::move(done);
    writeNextFrame(w);
}

QString frameRefusedNote(const QString& address, const QString& reason) {
    return QStringLiteral("A frame of this page (%1) could not be entered; its fields were not "
                          "filled: %2")
        .arg(address.isEmpty() ? QStringLiteral("no address") : address, reason);
}

// The top document is the first frame with no parent. Without one the read fails, with the state
// just reset left empty.
Snapshot FrameMerge::merge(QList<FrameRead> frames) {
    *this = FrameMerge{};
    int top = -1;
    for (int i = 0; i < frames.size() && top < 0; ++i)
        if (frames[i].parentId.isEmpty())
            top = i;
    if (top < 0) {
        Snapshot s;
        s.status = Snapshot::Status::Failed;
        s.error = QStringLiteral("The page could not be read: the browser named no top document.");
        return s;
    }
    FrameRead& topFrame = frames[top];
    m_topId = topFrame.id;
    // These lists first hold only the top frame, so that when no child frame is usable, split
    // still sends everything to the top document.
    m_frameIds = {m_topId};
    m_stamps = {topFrame.snapshot.documentStamp};
    m_reads = {topFrame.snapshot.read};
    m_formBase = {0};
    // A page without frames is its top document's snapshot as it is.
    Snapshot merged =
        frames.size() == 1 ? std::move(topFrame.snapshot) : Snapshot(topFrame.snapshot);
    // A top document that is not Ok makes the whole page that status, whatever its frames hold.
    if (merged.status != Snapshot::Status::Ok)
        return merged;

    QHash<QString, int> indexOf;
    for (int i = 0; i < frames.size(); ++i)
        indexOf.insert(frames[i].id, i);
    QList<bool> usable(frames.size(), false);
    for (int i = 0; i < frames.size(); ++i) {
        if (i == top)
            continue;
        const FrameRead& f = frames[i];
        if (!f.refusal.isEmpty()) {
            merged.notes << frameRefusedNote(f.address, f.refusal);
            continue;
        }
        // A frame that went or shows no HTML while it was read has nothing
        // to fill; one that failed is named.
        if (f.snapshot.status == Snapshot::Status::Failed)
            merged.notes << frameRefusedNote(f.address, f.snapshot.error);
        // Frames showing no document, closed or not HTML are left out silently; refused and Failed
        // frames are left out with a note. Only usable frames add to mayGrow and closedHosts.
        usable[i] = f.snapshot.status == Snapshot::Status::Ok;
        merged.notes << f.snapshot.notes;
        if (usable[i]) {
            merged.mayGrow = merged.mayGrow || f.snapshot.mayGrow;
            merged.closedHosts += f.snapshot.closedHosts;
        }
    }
    // A frame whose parent could not be read goes with the nearest
    // ancestor that could.
    QHash<int, QList<int>> children;
    for (int i = 0; i < frames.size(); ++i) {
        if (!usable[i])
            continue;
        // A parent the browser did not report counts as the top. The hop limit stops the climb if
        // parents form a loop.
        int parent = indexOf.value(frames[i].parentId, top);
        for (int hops = 0; parent != top && !usable[parent] && hops < frames.size(); ++hops)
            parent = indexOf.value(frames[parent].parentId, top);
        if (parent != top && !usable[parent])
            parent = top;
        children[parent].append(i);
    }
    // With no usable child frame the top snapshot stays as it is and m_renumbered stays false.
    if (children.isEmpty())
        return merged;

    m_renumbered = true;
    m_frameIds.clear();
    m_stamps.clear();
    m_reads.clear();
    m_formBase.clear();
    merged.elements.clear();
    int nextIndex = 0;
    int nextForm = 0;
    // Depth first: a frame's number is its place in this walk, and a child's fields are emitted in
    // the middle of its parent's fields.
    std::function<void(int)> emitFrame = [&](int i) {
        const FrameRead& f = frames[i];
        const int number = int(m_frameIds.size());
        m_frameIds.append(f.id);
        m_stamps.append(f.snapshot.documentStamp);
        m_reads.append(f.snapshot.read);
        const int base = nextForm;
        m_formBase.append(base);
        int lastForm = -1;
        for (const ElementSnapshot& e : f.snapshot.elements)
            lastForm = std::max({lastForm, e.form, e.placeForm});
        nextForm += lastForm + 1;

        // Each child where its frame element stands: found by its address
        // first, then in order; one without an element comes last.
        QList<int> kids = children.value(i);
        const QList<FrameOwner>& owners = f.owners;
        QList<int> ownerOf(kids.size(), -1);
        QList<bool> taken(owners.size(), false);
        // First each child takes the first free frame element with the same address. Then children
        // still without one take the remaining elements in order. A child with no element sorts
        // last (INT_MAX), and stable_sort keeps ties in reading order.
        for (int k = 0; k < kids.size(); ++k)
            for (int o = 0; o < owners.size(); ++o)
                if (!taken[o] && sameAddress(owners[o].source, frames[kids[k]].address)) {
                    ownerOf[k] = o;
                    taken[o] = true;
                    break;
                }
        for (int k = 0; k < kids.size(); ++k)
            for (int o = 0; o < owners.size() && ownerOf[k] < 0; ++o)
                if (!taken[o]) {
                    ownerOf[k] = o;
                    taken[o] = true;
                }
        QList<int> order(kids.size());
        for (int k = 0; k < kids.size(); ++k)
            order[k] = k;
        auto key = [&](int k) { return ownerOf[k] < 0 ? INT_MAX : ownerOf[k]; };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });

        int next = 0;
        auto fieldsBefore = [&](int k) {
            return ownerOf[k] < 0 ? INT_MAX : owners[ownerOf[k]].fieldsBefore;
        };
        for (const ElementSnapshot& e : f.snapshot.elements) {
            // A child goes before the first local field whose index is at least its element's
            // fieldsBefore. With fieldsBefore 3, local fields 0, 1 and 2 come first, then all of
            // the child's fields.
            while (next < order.size() && fieldsBefore(order[next]) <= e.index)
                emitFrame(kids[order[next++]]);
            ElementSnapshot moved = e;
            moved.index = nextIndex++;
            // The top frame's keys stay as the snapshot gave them; only child frames' keys are
            // moved into a range of their own.
            if (i != top)
                moved.key = frameKey(f.id, e.key);
            if (moved.form >= 0)
                moved.form += base;
            if (moved.placeForm >= 0)
                moved.placeForm += base;
            // Merged index maps to (frame number, local index); split reads it back.
            m_places.insert(moved.index, {number, e.index});
            merged.elements.append(std::move(moved));
        }
        // Children whose fieldsBefore lies past the last field, and those without an element, come
        // after this frame's fields.
        while (next < order.size())
            emitFrame(kids[order[next++]]);
    };
    emitFrame(top);
    return merged;
}

QList<FrameWrite> FrameMerge::split(const QList<WriteItem>& items) const {
    // At least one write exists, so writes[0] is there even after a merge that recorded no frame.
    QList<FrameWrite> writes(qMax<qsizetype>(1, m_frameIds.size()));
    for (int f = 0; f < m_frameIds.size(); ++f) {
        writes[f].frameId = m_frameIds[f];
        writes[f].documentStamp = m_stamps[f];
        writes[f].read = m_reads[f];
    }
    for (int k = 0; k < items.size(); ++k) {
        const auto place = m_places.constFind(items[k].index);
        // Without renumbering, or for an index the merge never gave out, the item goes to the top
        // document as it is.
        if (!m_renumbered || place == m_places.constEnd()) {
            writes[0].items.append(items[k]);
            writes[0].positions.append(k);
            continue;
        }
        WriteItem local = items[k];
        local.index = place->index;
        if (local.form >= 0)
            local.form = std::max(-1, local.form - m_formBase[place->frame]);
        writes[place->frame].items.append(local);
        writes[place->frame].positions.append(k);
    }
    // Frames with nothing to write are dropped; the rest stay in the order merge walked them.
    writes.removeIf([](const FrameWrite& w) { return w.items.isEmpty(); });
    return writes;
}

// A page that left ends the batch from any frame. A failed or closed frame ends it only when it is
// the top document; the other frames are still written.
bool FrameMerge::endsBatch(const FrameWrite& write, const WriteResult& result) const {
    if (!result.leftFor.isEmpty())
        return true;
    return isTop(write.frameId) && (!result.ok || result.closed);
}

WriteResult FrameMerge::join(qsizetype count, const QList<FrameWrite>& writes,
                             const QList<WriteResult>& results) const {
    WriteResult joined;
    // Items of frames that were never written keep Left.
    joined.outcomes = QList<WriteOutcome>(count, WriteOutcome::Left);
    for (int w = 0; w < writes.size() && w < results.size(); ++w) {
        const FrameWrite& write = writes[w];
        const WriteResult& result = results[w];
        joined.pageMessages << result.pageMessages;
        const bool top = isTop(write.frameId);
        // A failed top document fails the whole batch with no outcomes. A closed one makes every
        // item Moved, even items of frames already written.
        if (!result.ok && top) {
            joined.ok = false;
            joined.error = result.error;
            joined.outcomes.clear();
            return joined;
        }
        if (result.closed && top) {
            joined.closed = true;
            joined.outcomes = QList<WriteOutcome>(count, WriteOutcome::Moved);
            return joined;
        }
        for (int k = 0; k < write.positions.size(); ++k) {
            // A frame that could not be written, or went, takes its fields
            // with it; the rest of the page is filled.
            WriteOutcome outcome = !result.ok      ? WriteOutcome::Failed
                                   : result.closed ? WriteOutcome::Moved
                                                   : result.outcomes.value(k, WriteOutcome::Failed);
            joined.outcomes[write.positions[k]] = outcome;
        }
        // The first frame that reports leaving names the address.
        if (joined.leftFor.isEmpty())
            joined.leftFor = result.leftFor;
    }
    return joined;
}

// The script's function returns the frame elements from reachFields(document).frames as JSON text,
// which parseFrameOwners reads.
QString frameOwnersFunction() {
    // Fields are counted as the snapshot counts them: through open shadow
    // roots, a shadow root's right after its host.
    return QStringLiteral("function () {") + pagescripts::reachScript() +
           QStringLiteral("\n  return JSON.stringify(reachFields(document).frames);\n}");
}

QList<FrameOwner> parseFrameOwners(const QString& json) {
    QList<FrameOwner> owners;
    // Each entry is an array of a field count and an address. JSON that does not parse gives an
    // empty list, and missing members read as 0 and empty text.
    for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonArray a = v.toArray();
        owners.append({a.at(0).toInt(), a.at(1).toString()});
    }
    return owners;
}

} // namespace pageframes

// The frames of one page seen as one document. Each backend reads every
// frame of a page (the top document, same-origin and cross-origin frames,
// frames inside frames) in a world of its own; FrameMerge puts their
// snapshots together in document order, a frame's fields where its frame
// element stands among its parent's fields, so that the fill decides for
// the page as a whole. It then splits a batch of writes back into one batch
// per frame and joins their results into one.
#pragma once

#include "platform/filldocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace pageframes {

// A frame element (iframe, frame) of a document, in document order: how
// many of the document's fields come before it, and the address it names.
struct FrameOwner {
    int fieldsBefore = 0;
    QString source;
};

// One frame as a backend read it.
struct FrameRead {
    QString id;       // the backend's name for the frame
    QString parentId; // empty for the top document
    QString address;  // where the frame is now
    formfill::Snapshot snapshot;
    QList<FrameOwner> owners; // read only for frames that have frames
    // Not empty when the browser did not let the frame be read: why.
    QString refusal{};
};

// The items of one batch that belong to one frame.
struct FrameWrite {
    QString frameId;
    QString documentStamp;            // of that frame's snapshot
    int read = 0;                     // that snapshot's read, as the frame's world keeps it
    QList<formfill::WriteItem> items; // as that frame numbers its fields
    QList<int> positions;             // each item's place in the whole batch
};

class FrameMerge {
public:
    // One snapshot of the page: the top document's, with the fields of its
    // frames in their places and every field and form numbered anew. A
    // page without readable frames keeps the top document's numbering. The
    // frames that could not be read are named in the snapshot's notes.
    formfill::Snapshot merge(QList<FrameRead> frames);

    // `items`, numbered as the merged snapshot numbers them, as one write
    // per frame, in document order. Items the snapshot did not show go to
    // the top document as they are.
    QList<FrameWrite> split(const QList<formfill::WriteItem>& items) const;

    // One result for a batch of `count` items from the results of `writes`
    // in order; a frame write without a result was never sent because the
    // page left before it.
    formfill::WriteResult join(qsizetype count, const QList<FrameWrite>& writes,
                               const QList<formfill::WriteResult>& results) const;

    // Whether the result of a frame's write ends the batch: the page (or
    // the frame) left, or the top document closed or could not be written.
    bool endsBatch(const FrameWrite& write, const formfill::WriteResult& result) const;

    QString topFrameId() const { return m_topId; }
    bool isTop(const QString& frameId) const { return frameId == m_topId; }

private:
    struct Place {
        int frame = 0; // into m_frameIds
        int index = 0; // as the frame numbers it
    };
    QString m_topId;
    QList<QString> m_frameIds;
    QList<QString> m_stamps;
    QList<int> m_reads;
    QList<int> m_formBase; // per frame: what its form numbers were moved by
    QHash<int, Place> m_places;
    bool m_renumbered = false;
};

// Writes one frame's items and answers with that frame's result.
using FrameWriter =
    std::function<void(const FrameWrite&, std::function<void(formfill::WriteResult)>)>;

// Writes `items` (numbered as the last snapshot `frames` merged numbers them)
// frame after frame, in document order, through `writeFrame`, until the page
// leaves; `done` gets one result for the whole batch.
void writeInFrames(const FrameMerge& frames, const QList<formfill::WriteItem>& items,
                   FrameWriter writeFrame, std::function<void(formfill::WriteResult)> done);

// The note for a frame the fill could not enter.
QString frameRefusedNote(const QString& address, const QString& reason);

// A page function (no argument) that returns a JSON text [[fieldsBefore,
// address], ...] for the frame elements of its document, counting fields as
// the snapshot function numbers them.
QString frameOwnersFunction();

// What that function returned.
QList<FrameOwner> parseFrameOwners(const QString& json);

} // namespace pageframes

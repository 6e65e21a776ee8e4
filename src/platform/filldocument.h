// The document of one browser page, as the fill walk sees it: one snapshot
// of its elements in document order and one batch of writes. Both answer
// through a callback, so a backend that talks to a browser process can run
// them on the event loop; a double for tests answers from memory.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace formfill {

// One form element of the snapshot. Only inputs, text areas and selection
// lists are reported; other elements are never read or changed.
struct ElementSnapshot {
    int index = 0; // position among the document's inputs, text areas and lists
    QString tag;   // tag name as the document reports it
    QString name;  // raw NAME attribute; empty when absent
    QString type;  // raw TYPE attribute; empty when absent
    bool textEdit = false;
};

struct Snapshot {
    enum class Status {
        Ok,
        NoDocument, // the window shows no document: it yields nothing
        Closed,     // the window closed: it yields nothing
        NotHtml,    // a document that is not HTML: ends the run
        Failed,     // the document could not be read: ends the run
    };
    Status status = Status::Ok;
    QString error; // for NotHtml and Failed, in plain words
    QList<ElementSnapshot> elements;
};

// One write. The element is found again by `index` and must still have
// `tag` and `name`; otherwise the page changed and it is left alone.
struct WriteItem {
    int index = 0;
    QString tag;
    QString name;
    QString value;
    bool selectList = false; // choose the option whose value equals `value`
};

enum class WriteOutcome {
    Written,
    Moved,  // the element at `index` is no longer the one the snapshot saw
    Failed, // the document refused the write
    // The element did not take the value: a selection list with no option
    // of that value (left as it was), or a field the page left empty.
    Refused,
};

struct WriteResult {
    bool ok = true;               // false: the batch as a whole failed
    bool closed = false;          // the window closed: nothing of the batch was written
    QString error;                // when !ok, in plain words
    QList<WriteOutcome> outcomes; // one per item, in order, when ok
};

class FillDocument {
public:
    virtual ~FillDocument() = default;
    virtual void snapshot(std::function<void(Snapshot)> done) = 0;
    virtual void write(const QList<WriteItem>& items, std::function<void(WriteResult)> done) = 0;
    // Releases what the document holds in the browser; no more calls follow.
    virtual void close() {}
};

} // namespace formfill

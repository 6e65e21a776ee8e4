// The document of one browser page, as the fill walk sees it: one snapshot
// of its elements in document order and one batch of writes. Both answer
// through a callback, so a backend that talks to a browser process can run
// them on the event loop; a double for tests answers from memory.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace formfill {

// One option of a selection list.
struct OptionSnapshot {
    QString value;
    QString text; // the text a person sees, blanks collapsed
    bool selected = false;
    bool disabled = false;
};

// One form element of the snapshot. Only inputs, text areas and selection
// lists are reported; other elements are never read or changed.
struct ElementSnapshot {
    int index = 0; // position among the document's inputs, text areas and lists
    QString tag;   // tag name as the document reports it
    QString name;  // raw NAME attribute; empty when absent
    QString type;  // raw TYPE attribute; empty when absent
    bool textEdit = false;

    // What a person reads about the element. Gathered only when the snapshot
    // is asked for evidence; texts have their blanks collapsed and trimmed.
    QString id{};
    QString labels{};       // <label for>, a wrapping <label>, joined with " | "
    QString ariaLabel{};    // aria-label, then the texts aria-labelledby names
    QString title{};        // the title attribute
    QString placeholder{};  // the placeholder attribute
    QString caption{};      // the text a person sees beside it: the cell before it or
                            // the row's header cell, <dt> for <dd>, the text just before it
    QString legend{};       // the enclosing fieldset's legend
    QString after{};        // the short text just after it (a unit such as "MB")
    QString autocomplete{}; // the autocomplete attribute
    int maxLength = -1;     // -1: none
    bool readOnly = false;
    bool disabled = false;
    bool visible = true;   // rendered with a size (not display:none, not hidden)
    bool multiple = false; // a selection list that takes several options
    QString value{};       // what the element holds now
    int form = -1;         // position of its form among the document's forms; -1: none
    // Where the write looks for it when it is no longer at `index`, with or
    // without evidence: its form (as `form`) and its place among the fields
    // of that form (or of no form); -1: unknown.
    int placeForm = -1;
    int placeInForm = -1;
    QList<OptionSnapshot> options{}; // a selection list's options, in order
    // The same number for the same element in every snapshot of its
    // document; 0: not known (the snapshot cannot tell fields apart).
    int key = 0;
    // It belongs to no form while the page has forms: the page will not
    // send what it holds.
    bool outsideForm = false;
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
    // Names the document read; a write into another one (the page was
    // reloaded or went elsewhere since) writes nothing.
    QString documentStamp{};
    // The read as the document's world keeps it for the write (0: not kept).
    int read = 0;
    // The page can still change itself (it runs scripts): fields may
    // appear after it is written.
    bool mayGrow = false;
    // Elements that may hold a closed shadow root: what is inside one
    // cannot be read or written.
    int closedHosts = 0;
    // What the user should know about the reading, in plain words: parts
    // of the page it could not enter.
    QStringList notes{};
};

// One write. The element is found again by `index` and must still have
// `tag` and `name`; otherwise it is looked for by `tag`, `name` and its
// place in its form, and left alone when it is not there either.
struct WriteItem {
    int index = 0;
    QString tag;
    QString name;
    QString value;
    bool selectList = false; // choose the option whose value equals `value`
    // A multiple selection list: choose exactly the options with these
    // values (`value` is then unused).
    QStringList selectValues{};
    int form = -1;        // as in ElementSnapshot
    int placeInForm = -1; // as in ElementSnapshot; -1: not looked for elsewhere
};

enum class WriteOutcome {
    Written,
    Moved,  // the element the snapshot saw is neither at `index` nor found again
    Failed, // the document refused the write
    // The element did not take the value: a selection list with no option
    // of that value (left as it was), or a field the page left empty.
    Refused,
    Left, // not written: the page had left (see WriteResult::leftFor)
};

struct WriteResult {
    bool ok = true;               // false: the batch as a whole failed
    bool closed = false;          // the window closed: nothing of the batch was written
    QString error;                // when !ok, in plain words
    QList<WriteOutcome> outcomes; // one per item, in order, when ok
    // The texts of the messages the page showed (alert, confirm, prompt)
    // since the document was last written, in order; each was dismissed so
    // that the fill went on.
    QStringList pageMessages{};
    // Not empty when the page left during the write, or before it: the
    // address it left for. Only the items Written before it left were.
    QString leftFor{};
};

// The failure of a page whose browser process (renderer, content process)
// crashed under the fill, whatever the browser.
inline QString pageCrashedMessage() {
    return QStringLiteral("The page crashed in the browser; reload it and fill it again.");
}

class FillDocument {
public:
    virtual ~FillDocument() = default;
    // The elements in document order; with evidence wanted (see
    // setEvidenceWanted) also what a person reads about each of them.
    virtual void snapshot(std::function<void(Snapshot)> done) = 0;
    virtual void write(const QList<WriteItem>& items, std::function<void(WriteResult)> done) = 0;
    // Releases what the document holds in the browser; no more calls follow.
    virtual void close() {}

    void setEvidenceWanted(bool wanted) { m_evidenceWanted = wanted; }
    bool evidenceWanted() const { return m_evidenceWanted; }

private:
    bool m_evidenceWanted = false;
};

} // namespace formfill

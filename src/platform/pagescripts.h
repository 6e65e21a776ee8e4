// The functions every browser backend runs inside a page, in a world of
// their own that shares the page's DOM but none of its scripts. They are
// constant text: values reach them only as JSON call arguments.
#pragma once

#include "platform/filldocument.h"

#include <QList>
#include <QString>

namespace pagescripts {

// Takes one argument, snapshotArgument(), and returns a JSON text
// {"html": bool, "stamp": text, "read": n, "items": [[index, tag, name, type,
// textEdit], ...], "places": [[form, place, key], ...], "forms": n,
// "grows": bool, "closedHosts": n}: the stamp names the
// document read (see writeFunction), read numbers this reading, which the
// world keeps for the writes that follow (its newest four), places give each item's form
// (-1: none), its place among that form's fields and its key (the same
// number for the same element in each snapshot of the document); forms
// counts the forms, grows says whether the page runs scripts, closedHosts
// counts the elements that may hold a closed shadow root. The items list
// the inputs, text areas and selection lists of the document and of its
// open shadow roots at any depth, in document order (a shadow root's right
// after its host); `index` counts them as the write function finds them.
// A text area hidden behind a rich-text editor counts as visible. With
// evidence the snapshot says "evidence": true, and each item goes on with a
// number whose bit k says that piece k of [id, labels, ariaLabel, title,
// placeholder, caption, legend, after, autocomplete, maxLength, flags,
// value, form, options] follows, in that order; a piece not sent has its
// default ("", maxLength -1, flags 4, form -1, no options). Flags: 1
// read-only, 2 disabled, 4 visible, 8 multiple; options [[value, text,
// selected, disabled], ...] (see ElementSnapshot). Without evidence, a
// sixth entry flags a read-only (1) or disabled (2) field. A name or
// type longer than 4,096 characters comes cut to its first 4,096 UTF-16 units.
QString snapshotFunction();

// Script text that defines, inside a page function, `reachFields(doc)`:
// {fields, forms, frames, closedHosts} of the document and its open shadow
// roots in the order the snapshot numbers fields; frames lists the frame
// elements as [fields before it, address]. Also the editor helpers the
// snapshot and write functions share.
QString reachScript();

// The snapshot function's argument: whether it gathers the evidence.
QString snapshotArgument(bool evidence);

// Takes one argument, a JSON text {stamp, items: [[index, tag, name,
// value, isSelect, values, form, place], ...]}, or, after a snapshot whose
// reading the world keeps, {stamp, read, values: [text, ...], items:
// [[index, value], [index, value, [value, ...]], ...]} with each value by
// its place in `values` and the tag, NAME, form and place taken from that
// reading (an index it did not read, or a reading no longer kept, gives
// 2). With a reading, the field is the element it read, while that element
// is still in the document. It returns a JSON text
// with one code per item: 1 written, 2 the element changed and was not
// found again, 3 the write failed, 4 refused: a list without any of the
// values (left as it was), a read-only or disabled element (left alone),
// or a field that came out empty (given back what it held); 5 not written
// because the page left. `values` (or null), for a list, chooses exactly
// those options. An element no longer at `index` is looked for by its tag,
// NAME, form and place in that form. A name of 4,096 characters or more
// is taken for the start of the element's name, as the snapshot cuts
// longer ones. A text area a rich-text editor shows in
// its place (TinyMCE, CKEditor 4 and 5, Summernote through their own
// interfaces; Quill and a region the page binds itself through the region)
// gets the value in the editor too. When the page leaves (the document is
// not the one of `stamp`, or a write sends it elsewhere) the codes come as
// {left: address, codes: [...]}, one code per item it came to.
QString writeFunction();

// Returns a JSON text [[tag, name, type, value], ...] with the current value
// of every input, text area and selection list of the document and its open
// shadow roots, in order.
QString formValuesFunction();

// The name of the isolated world the functions run in.
QString isolatedWorldName();

// A page function the world keeps once it has been sent: `call` runs the
// kept copy, or returns notKeptMark() when the world does not hold it
// (a new document, or a world that kept another version); `install`
// defines it, keeps it and runs it. Both take the function's argument.
// The copy is named by a hash of its text.
struct KeptFunction {
    QString call;
    QString install;
};
KeptFunction keptFunction(const QString& function);
// The snapshot and write functions as kept functions, made once.
const KeptFunction& keptSnapshotFunction();
const KeptFunction& keptWriteFunction();
QString notKeptMark();

// What the snapshot function returned, read into a snapshot: Ok with the
// elements in order, or NotHtml (also for text that is not what the
// function writes) with the content type in `error`.
formfill::Snapshot parseSnapshot(const QString& json);

// The one argument of the write function for `items`, into the document
// the snapshot of `documentStamp` read (any document when empty), naming
// the fields as that snapshot's reading `read` has them when it is not 0.
// A list item with selectValues chooses exactly those options; without,
// the one of `value`.
QString writeArgument(const QList<formfill::WriteItem>& items,
                      const QString& documentStamp = QString(), int read = 0);

// What the write function returned for `count` items: their outcomes and,
// when the page left, where it went.
formfill::WriteResult parseWrite(const QString& json, qsizetype count);

// What the write function returned, as one outcome for each of `count`
// items; codes missing or unknown count as failed writes.
QList<formfill::WriteOutcome> parseWriteCodes(const QString& json, qsizetype count);

} // namespace pagescripts

// The functions every browser backend runs inside a page, in a world of
// their own that shares the page's DOM but none of its scripts. They are
// constant text: values reach them only as JSON call arguments.
#pragma once

#include "platform/filldocument.h"

#include <QList>
#include <QString>

namespace pagescripts {

// Takes one argument, snapshotArgument(), and returns a JSON text
// {"html": bool, "items": [[index, tag, name, type, textEdit], ...]}
// listing the inputs, text areas and selection lists of the document's
// `all` collection in order; `index` counts the document's input, textarea
// and select elements, as the write function finds them. With evidence
// each item goes on with [id, labels, ariaLabel, title, placeholder,
// caption, legend, after, autocomplete, maxLength, flags, value, form,
// options]: flags 1 read-only, 2 disabled, 4 visible, 8 multiple; options
// [[value, text, selected, disabled], ...] (see ElementSnapshot).
QString snapshotFunction();

// The snapshot function's argument: whether it gathers the evidence.
QString snapshotArgument(bool evidence);

// Takes one argument, a JSON text [[index, tag, name, value, isSelect
// (, values)], ...], and returns a JSON text with one code per item: 1
// written, 2 the element changed, 3 the write failed, 4 refused: a list
// without any of the values (left as it was), a read-only or disabled
// element (left alone), or a field that came out empty (given back what
// it held). `values`, for a list, chooses exactly those options.
QString writeFunction();

// Returns a JSON text [[tag, name, type, value], ...] with the current value
// of every input, text area and selection list of the document, in order.
QString formValuesFunction();

// The name of the isolated world the functions run in.
QString isolatedWorldName();

// What the snapshot function returned, read into a snapshot: Ok with the
// elements in order, or NotHtml (also for text that is not what the
// function writes) with the content type in `error`.
formfill::Snapshot parseSnapshot(const QString& json);

// The one argument of the write function for `items`. A list item with
// selectValues chooses exactly those options; without, the one of `value`.
QString writeArgument(const QList<formfill::WriteItem>& items);

// What the write function returned, as one outcome for each of `count`
// items; codes missing or unknown count as failed writes.
QList<formfill::WriteOutcome> parseWriteCodes(const QString& json, qsizetype count);

} // namespace pagescripts

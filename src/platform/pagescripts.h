// The functions every browser backend runs inside a page, in a world of
// their own that shares the page's DOM but none of its scripts. They are
// constant text: values reach them only as JSON call arguments.
#pragma once

#include "platform/filldocument.h"

#include <QList>
#include <QString>

namespace pagescripts {

// Returns a JSON text {"html": bool, "items": [[index, tag, name, type,
// textEdit], ...]} listing the inputs, text areas and selection lists of
// the document's `all` collection in order; `index` counts the document's
// input, textarea and select elements, as the write function finds them.
QString snapshotFunction();

// Takes one argument, a JSON text [[index, tag, name, value, isSelect],
// ...], and returns a JSON text with one code per item: 1 written, 2 the
// element changed, 3 the write failed.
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

// The one argument of the write function for `items`.
QString writeArgument(const QList<formfill::WriteItem>& items);

// What the write function returned, as one outcome for each of `count`
// items; codes missing or unknown count as failed writes.
QList<formfill::WriteOutcome> parseWriteCodes(const QString& json, qsizetype count);

} // namespace pagescripts

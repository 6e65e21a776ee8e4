// The functions every browser backend runs inside a page, in a world of
// their own that shares the page's DOM but none of its scripts. They are
// constant text: values reach them only as JSON call arguments.
#pragma once

#include <QString>

namespace pagescripts {

// Returns a JSON text {"html": bool, "items": [[index, tag, name, type,
// textEdit], ...]} listing the inputs, text areas and selection lists of
// the document's `all` collection in order.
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

} // namespace pagescripts

// Recognition of form fields as a person reads them: the words of the NAME
// (without the prefix and suffix every field of the form shares), the id,
// labels, captions, titles, placeholders and autocomplete tokens, looked up
// in a table of phrases; then what the form as a whole says (a log-in form,
// a bare "Name" beside an author field, a numbered series, a date split into
// parts, a unit list beside a size).
#pragma once

#include "core/formfill/fielddecision.h"

#include <QStringList>

namespace formfill {

// The words of a NAME or id: brackets read inside, camelCase, snake_case and
// digits split, run-together known words ("phocadownloaduploadtitle")
// separated; lower case.
QStringList nameWords(const QString& name);

// For each element, the words of its NAME with the leading and trailing
// words every named field of its form shares removed (none when fewer than
// three fields are named or a name would be left empty).
QList<QStringList> strippedNameWords(const Snapshot& snapshot);

QList<FieldDecision> smartDecisions(const Snapshot& snapshot, const EditorTexts& texts);

} // namespace formfill

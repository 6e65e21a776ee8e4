// What the fill decides for each element of a snapshot, in either way of
// recognising fields: the kind, the evidence that decided it, and the
// write (or why nothing is written). The fill, `form-fields --explain` and
// the tests all read these decisions, so there is one place that decides.
#pragma once

#include "core/formfill/fieldrules.h"
#include "platform/filldocument.h"

#include <QList>
#include <QString>

namespace formfill {

// How form fields are recognised ("FieldRecognition").
enum class Recognition {
    Smart, // what a person reads: labels, captions, ids, placeholders, options, units
    Names, // NAME and TYPE only, by the fixed rule chain
};

// "Smart" or "Names"; anything else is Smart.
Recognition recognitionFromSetting(const QString& value);
QString recognitionSettingValue(Recognition recognition);

struct FieldDecision {
    int element = -1; // position in Snapshot::elements
    FieldKind kind = FieldKind::None;
    QString evidence;     // what decided the kind, e.g. "label: Program version"
    bool write = false;   // whether the fill writes this element
    WriteItem item;       // the write, when `write`
    bool counted = false; // counted among the filled fields (inputs and text areas)
    QString reason;       // why nothing is written ("read-only", "no option matches"),
                          // empty when written or when no kind was recognised
};

// The reason of a recognised field the record has no value for. It is
// listed by --explain but not counted among the fields left alone: there
// was nothing to write.
QString emptyInRecordReason();

// One decision per element of the snapshot, in document order. `texts`
// carry the date control's text in FileDate (see fillTexts).
QList<FieldDecision> decideFields(const Snapshot& snapshot, const EditorTexts& texts,
                                  Recognition recognition);

} // namespace formfill

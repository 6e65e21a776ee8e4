// What the fill decides for each element of a snapshot, in either way of
// recognising fields: the kind, the evidence that decided it, and the
// write (or why nothing is written). The fill, `form-fields --explain` and
// the tests all read these decisions, so there is one place that decides.
#pragma once

#include "core/formfill/fieldrules.h"
#include "platform/filldocument.h"

#include <QDate>
#include <QHash>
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

// What the user taught about one field of a form: its kind, and when.
struct TaughtField {
    FieldKind kind = FieldKind::None;
    QDate taughtOn;
};
// Taught fields by element position in a snapshot.
using TaughtFields = QHash<int, TaughtField>;

// The evidence --explain shows for a taught field: "taught on 2026-12-13".
QString taughtEvidence(const QDate& taughtOn);

// One decision per element of the snapshot, in document order. `texts`
// carry the date control's text in FileDate (see fillTexts). A taught
// field is decided by what was taught, before any rule.
QList<FieldDecision> decideFields(const Snapshot& snapshot, const EditorTexts& texts,
                                  Recognition recognition, const TaughtFields& taught = {});

// Where the fill finds what the user taught the forms of a site.
class TaughtForms {
public:
    virtual ~TaughtForms() = default;
    // Whether anything was taught on the site of `address` (a fill then
    // reads the page's forms).
    virtual bool knowsSite(const QString& address) const = 0;
    // The taught fields of the page at `address`, as `snapshot` shows it.
    virtual TaughtFields taughtFields(const QString& address, const Snapshot& snapshot) const = 0;
};

} // namespace formfill

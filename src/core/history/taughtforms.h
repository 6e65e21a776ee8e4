// What the user taught a site's forms: after a fill, the user corrects the
// page by hand; the values the page then holds, matched against the
// product's values, say which field holds which value. What was learned is
// kept per site and form (host, path and the form's field names) in the
// record of submissions, and the next fill of that form puts it first.
//
// Values from a page are only ever compared and stored as data.
#pragma once

#include "core/formfill/fielddecision.h"
#include "core/history/submissionlog.h"

#include <QString>
#include <functional>

// The path of an address, for telling the forms of a site apart.
QString pathOfAddress(const QString& address);

// The names of the fields of form `form` of the snapshot (-1: the fields
// outside any form): each field's NAME, or "#" and its id, sorted, one per
// line. Two pages show the same form when these are the same.
QString formNamesOf(const formfill::Snapshot& snapshot, int form);

// The name a taught field is known by: its NAME, else "#" and its id.
QString taughtElementName(const formfill::ElementSnapshot& element);

// One field whose value is one of the product's values.
struct LearnedField {
    int element = -1; // in the snapshot
    QString name;     // see taughtElementName
    formfill::FieldKind kind = formfill::FieldKind::None;
    QString value;     // what the page holds
    bool exact = true; // false: equal only when case, blanks and line ends are ignored
};

// One form of the page with the fields learned on it.
struct LearnedForm {
    QString host;
    QString path;
    QString formNames;
    QList<LearnedField> fields;
};

// What the page at `address` teaches: for each field that holds one of the
// product's values (`texts`, as the fill writes them), which value it is.
// Exact matches first; a value that several kinds share goes to the kind
// the rules of `recognition` give the field, else to the first.
QList<LearnedForm> learnFromPage(const QString& address, const formfill::Snapshot& snapshot,
                                 const EditorTexts& texts, formfill::Recognition recognition);

// Said when no field of the page holds one of the product's values.
QString nothingToLearnMessage();
// What was learned, a line per form and per field ("  NAME holds the
// Version: 2.0"); every text from the page goes through `shown` (a
// terminal's escaping, say), a field's value cut to 60 characters.
QString learnedSummary(const QList<LearnedForm>& forms,
                       const std::function<QString(const QString&)>& shown);

// The rows to keep for `forms`, taught on `day`.
QList<SubmissionLog::Taught> taughtRows(const QList<LearnedForm>& forms, const QDate& day);

// The fill's view of what the record of submissions keeps.
class LoggedTaughtForms final : public formfill::TaughtForms {
public:
    explicit LoggedTaughtForms(const SubmissionLog& log)
        : m_log(log) {}
    bool knowsSite(const QString& address) const override;
    formfill::TaughtFields taughtFields(const QString& address,
                                        const formfill::Snapshot& snapshot) const override;

private:
    const SubmissionLog& m_log;
};

// The kind of a name fieldKindName wrote; None when there is none.
formfill::FieldKind fieldKindFromName(const QString& name);

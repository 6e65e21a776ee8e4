#include "core/history/taughtforms.h"

#include "core/formfill/fieldvalues.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

using formfill::ElementSnapshot;
using formfill::FieldKind;
using formfill::Snapshot;

namespace {

// The kinds whose value is one of the product's texts as it stands.
const QList<FieldKind>& learnableKinds() {
    static const QList<FieldKind> kinds = [] {
        QList<FieldKind> out;
        for (int k = int(FieldKind::PadFile); k <= int(FieldKind::AuthorLastName); ++k)
            out << FieldKind(k);
        return out;
    }();
    return kinds;
}

QString loose(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.toLower().replace(blanks, QStringLiteral(" ")).trimmed();
}

bool isLearnable(const ElementSnapshot& e) {
    if (e.readOnly || e.disabled)
        return false;
    const QString tag = formfill::asciiUpper(e.tag);
    if (tag == QLatin1String("SELECT"))
        return !e.multiple;
    if (tag == QLatin1String("TEXTAREA"))
        return true;
    if (tag != QLatin1String("INPUT") || !e.textEdit)
        return false;
    const QString type = e.type.toLower();
    return type != QLatin1String("password") && type != QLatin1String("hidden") &&
           type != QLatin1String("file");
}

// The texts the element holds: its value, and for a list the chosen
// option's value and text.
QStringList heldTexts(const ElementSnapshot& e) {
    if (formfill::asciiUpper(e.tag) != QLatin1String("SELECT"))
        return e.value.isEmpty() ? QStringList{} : QStringList{e.value};
    QStringList out;
    for (const formfill::OptionSnapshot& o : e.options)
        if (o.selected && !formfill::isPlaceholderOption(o))
            out << o.value << o.text;
    out.removeAll(QString());
    return out;
}

} // namespace

QString pathOfAddress(const QString& address) {
    const QString path = QUrl(address).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString taughtElementName(const ElementSnapshot& element) {
    if (!element.name.isEmpty())
        return element.name;
    if (!element.id.isEmpty())
        return QLatin1Char('#') + element.id;
    return {};
}

QString formNamesOf(const Snapshot& snapshot, int form) {
    QSet<QString> names;
    for (const ElementSnapshot& e : snapshot.elements)
        if (e.form == form)
            if (const QString n = taughtElementName(e); !n.isEmpty())
                names.insert(n);
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    return sorted.join(QLatin1Char('\n'));
}

FieldKind fieldKindFromName(const QString& name) {
    for (int k = int(FieldKind::PadFile); k <= int(FieldKind::SizeUnit); ++k)
        if (name == QLatin1String(formfill::fieldKindName(FieldKind(k))))
            return FieldKind(k);
    return FieldKind::None;
}

QList<LearnedForm> learnFromPage(const QString& address, const Snapshot& snapshot,
                                 const EditorTexts& texts, formfill::Recognition recognition) {
    const QList<formfill::FieldDecision> ruled =
        formfill::decideFields(snapshot, texts, recognition);
    QMap<int, LearnedForm> forms; // by form position, in document order
    for (int i = 0; i < snapshot.elements.size(); ++i) {
        const ElementSnapshot& e = snapshot.elements[i];
        const QString name = taughtElementName(e);
        if (name.isEmpty() || !isLearnable(e))
            continue;
        const QStringList held = heldTexts(e);
        if (held.isEmpty())
            continue;
        QList<FieldKind> exact;
        QList<FieldKind> near;
        for (FieldKind kind : learnableKinds()) {
            const QString value = formfill::fieldValue(kind, formfill::asciiUpper(e.tag), texts);
            if (value.isEmpty())
                continue;
            for (const QString& h : held) {
                if (h == value) {
                    exact << kind;
                    break;
                }
                if (loose(h) == loose(value)) {
                    near << kind;
                    break;
                }
            }
        }
        const QList<FieldKind>& found = exact.isEmpty() ? near : exact;
        if (found.isEmpty())
            continue;
        const FieldKind byRules = ruled.value(i).kind;
        LearnedField f;
        f.element = i;
        f.name = name;
        f.kind = found.contains(byRules) ? byRules : found.first();
        f.value = held.first();
        f.exact = !exact.isEmpty();
        LearnedForm& form = forms[e.form];
        if (form.formNames.isEmpty()) {
            form.host = siteOfAddress(address);
            form.path = pathOfAddress(address);
            form.formNames = formNamesOf(snapshot, e.form);
        }
        form.fields << f;
    }
    return forms.values();
}

QList<SubmissionLog::Taught> taughtRows(const QList<LearnedForm>& forms, const QDate& day) {
    QList<SubmissionLog::Taught> rows;
    for (const LearnedForm& form : forms)
        for (const LearnedField& f : form.fields)
            rows << SubmissionLog::Taught{form.host,
                                          form.path,
                                          form.formNames,
                                          f.name,
                                          QString::fromLatin1(formfill::fieldKindName(f.kind)),
                                          day};
    return rows;
}

bool LoggedTaughtForms::knowsSite(const QString& address) const {
    return m_log.knowsHost(siteOfAddress(address));
}

formfill::TaughtFields LoggedTaughtForms::taughtFields(const QString& address,
                                                       const Snapshot& snapshot) const {
    formfill::TaughtFields out;
    const QList<SubmissionLog::Taught> taught = m_log.taught(siteOfAddress(address));
    if (taught.isEmpty())
        return out;
    const QString path = pathOfAddress(address);
    QHash<int, QString> namesOfForm;
    for (int i = 0; i < snapshot.elements.size(); ++i) {
        const ElementSnapshot& e = snapshot.elements[i];
        const QString name = taughtElementName(e);
        if (name.isEmpty())
            continue;
        if (!namesOfForm.contains(e.form))
            namesOfForm.insert(e.form, formNamesOf(snapshot, e.form));
        const QString& formNames = namesOfForm[e.form];
        // The same form on the same page first, else the same form
        // elsewhere on the site.
        const SubmissionLog::Taught* best = nullptr;
        for (const SubmissionLog::Taught& t : taught) {
            if (t.formNames != formNames || t.elementName != name)
                continue;
            if (t.path == path) {
                best = &t;
                break;
            }
            if (!best)
                best = &t;
        }
        if (best)
            if (const FieldKind kind = fieldKindFromName(best->kind); kind != FieldKind::None)
                out.insert(i, {kind, best->taughtOn});
    }
    return out;
}

QString nothingToLearnMessage() {
    return QStringLiteral("No field of this page holds one of the product's values: nothing "
                          "to learn.");
}

QString learnedSummary(const QList<LearnedForm>& forms,
                       const std::function<QString(const QString&)>& shown) {
    QString out;
    for (const LearnedForm& form : forms) {
        out += QStringLiteral("On %1, the form of %2 fields:\n")
                   .arg(shown(form.host + form.path))
                   .arg(form.formNames.count(QLatin1Char('\n')) + 1);
        for (const LearnedField& f : form.fields)
            out += QStringLiteral("  %1 holds the %2%3: %4\n")
                       .arg(shown(f.name), QString::fromLatin1(formfill::fieldKindName(f.kind)),
                            f.exact ? QString() : QStringLiteral(" (ignoring case and blanks)"),
                            shown(f.value.left(60).simplified()));
    }
    return out;
}

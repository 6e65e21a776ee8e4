/*
 * Builds one FieldDecision per snapshot element in three passes. First comes a base pass, by the
 * NAME/TYPE rule chain or by smartDecisions. Then taught fields replace the base decision at their
 * element position. Last, mend cancels writes the element would refuse, and form placement is
 * copied onto each write that survives. The taught pass assumes that position i of the base list
 * describes snapshot.elements[i].
 */
#include "core/formfill/fielddecision.h"

#include "core/formfill/fieldvalues.h"
#include "core/formfill/smartrecognition.h"

#include <QLocale>

namespace formfill {

QString emptyInRecordReason() {
    return QStringLiteral("empty in the record");
}
namespace {

// Today's rules: NAME and TYPE by the fixed chain.
QList<FieldDecision> namesDecisions(const Snapshot& snapshot, const EditorTexts& texts) {
    // Read once per call and passed to classifyField for every element, so an empty PAD URL text
    // can change which kind a field gets.
    const bool padUrlEmpty = texts[Field::PadURL].isEmpty();
    QList<FieldDecision> out;
    out.reserve(snapshot.elements.size());
    for (int i = 0; i < snapshot.elements.size(); ++i) {
        const ElementSnapshot& e = snapshot.elements[i];
        FieldDecision d;
        d.element = i;
        const FormField f{asciiUpper(e.tag), asciiUpper(e.name), asciiUpper(e.type)};
        const bool select = f.tag == QLatin1String("SELECT");
        // Only SELECT elements, and INPUT or TEXTAREA elements whose snapshot reports textEdit,
        // are classified; any other element stays FieldKind::None and is emitted with no evidence
        // and no reason.
        const bool considered =
            select ||
            ((f.tag == QLatin1String("INPUT") || f.tag == QLatin1String("TEXTAREA")) && e.textEdit);
        if (considered)
            d.kind = classifyField(f, padUrlEmpty);
        if (d.kind != FieldKind::None) {
            d.evidence = QStringLiteral("name: ") + e.name;
            const QString value = fieldValue(d.kind, f.tag, texts);
            // Empty values never go into inputs or text areas; a selection
            // list receives its text whatever it is.
            if (!select && value.isEmpty()) {
                d.reason = emptyInRecordReason();
            } else {
                // A list gets the record text itself as its value, with no option matching here,
                // unlike taughtDecision; counted stays false for it.
                d.item = {e.index, e.tag, e.name, value, select, {}};
                d.write = true;
                d.counted = !select;
            }
        }
        out.append(std::move(d));
    }
    return out;
}

bool isNumber(const QString& text) {
    bool ok = false;
    // The C locale makes parsing independent of the user's settings: ' 2.5 ' is trimmed and
    // accepted, while text such as 'v1.2' or an empty string fails.
    QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// What holds in either way: a read-only or disabled field is never written,
// and a field that would refuse the value keeps what it held.
void mend(FieldDecision& d, const ElementSnapshot& e) {
    if (!d.write)
        return;
    QString reason;
    // Checked in order read-only, disabled, then number, and only the first match becomes the
    // reason. The number test skips select lists and matches the type attribute in any case, so
    // type 'Number' with value 'v1.2' is refused.
    if (e.readOnly)
        reason = QStringLiteral("read-only");
    else if (e.disabled)
        reason = QStringLiteral("disabled");
    else if (!d.item.selectList &&
             e.type.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0 &&
             !isNumber(d.item.value))
        reason = QStringLiteral("not a number");
    if (reason.isEmpty())
        return;
    d.write = false;
    d.counted = false;
    d.item = WriteItem{};
    d.reason = reason;
}

// The decision for a field the user taught: the taught kind's value, the
// option that matches it in a list.
FieldDecision taughtDecision(int i, const ElementSnapshot& e, const TaughtField& t,
                             const EditorTexts& texts) {
    FieldDecision d;
    d.element = i;
    d.kind = t.kind;
    d.evidence = taughtEvidence(t.taughtOn);
    const bool select = e.tag.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
    const QString value = fieldValue(t.kind, asciiUpper(e.tag), texts);
    // An empty value stops here even for a select list, before any option is looked up.
    if (value.isEmpty()) {
        d.reason = emptyInRecordReason();
        return d;
    }
    d.item = {e.index, e.tag, e.name, value, select, {}};
    if (select) {
        // A multi-select taught as Platforms collects the value of every option index
        // platformOptions returns; e.g. indexes 0 and 3 put the values of options 0 and 3 into
        // selectValues, and no index means no write.
        if (e.multiple && t.kind == FieldKind::Platforms) {
            for (int o : platformOptions(e.options, value, true))
                d.item.selectValues << e.options[o].value;
            if (d.item.selectValues.isEmpty()) {
                d.reason = QStringLiteral("no option matches");
                return d;
            }
        } else {
            // Any other list picks one option, by categoryOption for Category and by matchOption
            // otherwise; a negative index means no match, and the written value becomes the
            // option's value attribute instead of the record text.
            const int o = t.kind == FieldKind::Category ? categoryOption(e.options, value)
                                                        : matchOption(e.options, value);
            if (o < 0) {
                d.reason = QStringLiteral("no option matches");
                return d;
            }
            d.item.value = e.options[o].value;
        }
    }
    d.write = true;
    d.counted = !select;
    return d;
}

} // namespace

QString taughtEvidence(const QDate& taughtOn) {
    return QStringLiteral("taught on ") + taughtOn.toString(Qt::ISODate);
}

Recognition recognitionFromSetting(const QString& value) {
    // Exact and case-sensitive, so 'names' or an empty setting gives Smart.
    return value == QLatin1String("Names") ? Recognition::Names : Recognition::Smart;
}

QString recognitionSettingValue(Recognition recognition) {
    return recognition == Recognition::Names ? QStringLiteral("Names") : QStringLiteral("Smart");
}

QList<FieldDecision> decideFields(const Snapshot& snapshot, const EditorTexts& texts,
                                  Recognition recognition, const TaughtFields& taught) {
    QList<FieldDecision> decisions = recognition == Recognition::Names
                                         ? namesDecisions(snapshot, texts)
                                         : smartDecisions(snapshot, texts);
    // Keys outside 0..size-1 and entries taught as None are skipped, so only a real taught kind at
    // an existing position replaces the base decision.
    for (auto it = taught.cbegin(); it != taught.cend(); ++it)
        if (it.key() >= 0 && it.key() < decisions.size() && it->kind != FieldKind::None)
            decisions[it.key()] = taughtDecision(it.key(), snapshot.elements[it.key()], *it, texts);
    // mend runs after the taught pass, so taught writes are refused too when the element is
    // read-only, disabled, or a number field given non-numeric text.
    for (FieldDecision& d : decisions) {
        const ElementSnapshot& e = snapshot.elements[d.element];
        mend(d, e);
        if (d.write) {
            d.item.form = e.placeForm;
            d.item.placeInForm = e.placeInForm;
        }
    }
    return decisions;
}

} // namespace formfill

/*
 * Turns the corpus's JSON into editor texts and per-page ground truth, finds a page element from a
 * truth key, and scores a fill against that truth. productTexts and parseTruth validate their
 * input strictly and return nothing with an error text on the first problem. scorePage scores each
 * entry with scoreElement, then downgrades group members that agree on no single alternative.
 * Score adds outcomes into totals that scoreText formats.
 */
#include "formcorpus.h"

#include "core/records/productrecord.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <map>

namespace formcorpus {

namespace {

// Linear search of FieldTable by descriptor name; an unknown name gives nullopt, which
// productTexts reports as an error.
std::optional<Field> fieldNamed(const QString& name) {
    for (const FieldDescriptor& d : FieldTable)
        if (name == QLatin1String(d.name))
            return d.field;
    return std::nullopt;
}

// One expected value: a text, or the option values of a multiple list.
std::optional<QStringList> valuesOf(const QJsonValue& v) {
    if (v.isString())
        return QStringList{v.toString()};
    if (!v.isArray())
        return std::nullopt;
    QStringList values;
    // A single non-string item rejects the whole value, not just that item.
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        values << item.toString();
    }
    return values;
}

// Sorting makes a multiple list's order irrelevant. For text areas, "a\r\nb\rc" becomes "a\nb\nc".
// CRLF is replaced first so that it is not turned into two line ends.
QStringList normalised(QStringList values, bool textArea) {
    if (textArea)
        for (QString& v : values)
            v.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::sort(values.begin(), values.end());
    return values;
}

// One decimal of the share: 5 of 12 gives "41.7%". A zero whole gives "-" instead of dividing by
// zero.
QString percent(int part, int whole) {
    if (whole == 0)
        return QStringLiteral("-");
    return QString::number(100.0 * part / whole, 'f', 1) + QLatin1Char('%');
}

} // namespace

// error is written only on failure, so it must point to a string whenever the JSON may be bad.
std::optional<EditorTexts> productTexts(const QByteArray& json, QString* error) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) {
        *error = QStringLiteral("the product is not a JSON object");
        return std::nullopt;
    }
    EditorTexts texts;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<Field> field = fieldNamed(it.key());
        if (!field || !it.value().isString()) {
            *error =
                QStringLiteral("the product's \"%1\" is no text field of the record").arg(it.key());
            return std::nullopt;
        }
        if (*field == Field::FileDate) {
            const QDate date = QDate::fromString(it.value().toString(), Qt::ISODate);
            if (!date.isValid()) {
                *error = QStringLiteral("the product's FileDate is not YYYY-MM-DD");
                return std::nullopt;
            }
            // Day count from 1899-12-30: "2023-03-15" gives 45000.
            texts.fileDate = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
            continue;
        }
        texts[*field] = it.value().toString();
    }
    return texts;
}

std::optional<QList<TruthEntry>> parseTruth(const QByteArray& json, QString* error) {
    // A document that is not an object yields an empty object here, so it fails as having no
    // "fields" array.
    const QJsonValue fields = QJsonDocument::fromJson(json).object().value(QLatin1String("fields"));
    if (!fields.isArray()) {
        *error = QStringLiteral("no \"fields\" array");
        return std::nullopt;
    }
    QList<TruthEntry> entries;
    for (const QJsonValue& v : fields.toArray()) {
        const QJsonObject o = v.toObject();
        TruthEntry entry;
        entry.key = o.value(QLatin1String("key")).toString();
        entry.group = o.value(QLatin1String("group")).toString();
        if (entry.key.isEmpty()) {
            *error = QStringLiteral("an entry without a key");
            return std::nullopt;
        }
        const QJsonValue expect = o.value(QLatin1String("expect"));
        // Only an explicit null keeps stays true. A missing "expect" is undefined, not null, so it
        // reaches valuesOf and fails as neither text nor a list of texts.
        if (!expect.isNull()) {
            entry.expect.stays = false;
            const QJsonValue any = expect.toObject().value(QLatin1String("any"));
            // {"any": [...]} gives several alternatives. Any other value is treated as one
            // alternative, so an object without "any" fails in valuesOf.
            const QJsonArray choices = any.isArray() ? any.toArray() : QJsonArray{expect};
            for (const QJsonValue& choice : choices) {
                const std::optional<QStringList> values = valuesOf(choice);
                if (!values) {
                    *error = QStringLiteral("%1: an expectation that is neither text nor a list "
                                            "of texts")
                                 .arg(entry.key);
                    return std::nullopt;
                }
                entry.expect.alternatives << *values;
            }
            // Reached only by "any": [], because any other value gives exactly one choice.
            if (entry.expect.alternatives.isEmpty()) {
                *error = QStringLiteral("%1: \"any\" without a choice").arg(entry.key);
                return std::nullopt;
            }
        }
        // Group agreement works on alternatives, so a member without any would always break it.
        if (!entry.group.isEmpty() && entry.expect.stays) {
            *error = QStringLiteral("%1: a group member that stays").arg(entry.key);
            return std::nullopt;
        }
        entries << entry;
    }
    return entries;
}

int elementForKey(const QList<PageElement>& elements, const QString& key) {
    // Splits at the first colon, so an id containing colons stays whole. A key with no colon
    // matches nothing.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return -1;
    const QString how = key.left(colon);
    const QString what = key.mid(colon + 1);
    if (how == QLatin1String("index")) {
        bool ok = false;
        const int index = what.toInt(&ok);
        // "index:3" among 3 elements gives -1; non-numbers and negatives also give -1.
        return ok && index >= 0 && index < elements.size() ? index : -1;
    }
    int found = -1;
    for (int i = 0; i < elements.size(); ++i) {
        const QString& attribute = how == QLatin1String("name")
                                       ? elements[i].name
                                       : (how == QLatin1String("id") ? elements[i].id : QString());
        // For a prefix other than name or id, the attribute is empty, so every element is skipped
        // and the result is -1.
        if (attribute.isEmpty() || attribute != what)
            continue;
        // A second match makes the key ambiguous, e.g. two elements named "email" give -1.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

Outcome scoreElement(const Expectation& expect, const QStringList& before, const QStringList& after,
                     bool textArea) {
    const QStringList was = normalised(before, textArea);
    const QStringList is = normalised(after, textArea);
    if (expect.stays)
        return is == was ? Outcome::Stayed : Outcome::WrittenShouldStay;
    // Alternatives are checked before the unchanged case, so an alternative equal to the page's
    // own value scores Right without any write.
    for (const QStringList& alternative : expect.alternatives)
        if (is == normalised(alternative, textArea))
            return Outcome::Right;
    return is == was ? Outcome::Missed : Outcome::Wrong;
}

QList<Outcome> scorePage(const QList<TruthEntry>& truth, const QList<QStringList>& before,
                         const QList<QStringList>& after, const QList<bool>& textArea) {
    QList<Outcome> outcomes;
    // before, after and textArea must have at least as many entries as truth, aligned by index.
    for (int i = 0; i < truth.size(); ++i)
        outcomes << scoreElement(truth[i].expect, before[i], after[i], textArea[i]);
    // The alternatives every member of a group holds; a group agrees when
    // one of them is held by all.
    std::map<QString, QSet<int>> agreed;
    for (int i = 0; i < truth.size(); ++i) {
        if (truth[i].group.isEmpty())
            continue;
        QSet<int> held;
        const QList<QStringList>& alternatives = truth[i].expect.alternatives;
        // Alternatives are matched by position across a group, so members must list their
        // alternatives in the same order. For example, size holding alternative 0 and unit holding
        // alternative 1 intersect to an empty set.
        for (int a = 0; a < alternatives.size(); ++a)
            if (normalised(after[i], textArea[i]) == normalised(alternatives[a], textArea[i]))
                held.insert(a);
        const auto found = agreed.find(truth[i].group);
        if (found == agreed.end())
            agreed.emplace(truth[i].group, held);
        else
            found->second.intersect(held);
    }
    // Only Right outcomes are downgraded; members already Wrong or Missed keep their outcome.
    for (int i = 0; i < truth.size(); ++i)
        if (!truth[i].group.isEmpty() && agreed[truth[i].group].isEmpty() &&
            outcomes[i] == Outcome::Right)
            outcomes[i] = normalised(after[i], textArea[i]) == normalised(before[i], textArea[i])
                              ? Outcome::Missed
                              : Outcome::Wrong;
    return outcomes;
}

void Score::add(Outcome outcome) {
    // toFill counts only elements a person would change (Right, Wrong, Missed). Stayed adds
    // nothing to any total.
    switch (outcome) {
    case Outcome::Right:
        ++toFill;
        ++right;
        break;
    case Outcome::Wrong:
        ++toFill;
        ++wrong;
        break;
    case Outcome::Missed:
        ++toFill;
        ++missed;
        break;
    case Outcome::WrittenShouldStay:
        ++writtenShouldStay;
        break;
    case Outcome::Stayed:
        break;
    }
}

Score& Score::operator+=(const Score& other) {
    toFill += other.toFill;
    right += other.right;
    wrong += other.wrong;
    missed += other.missed;
    writtenShouldStay += other.writtenShouldStay;
    return *this;
}

// All three percentages are shares of toFill; writtenShouldStay is a plain count.
QString scoreText(const Score& score) {
    return QStringLiteral("to fill %1: right %2 (%3), wrong %4 (%5), missed %6 (%7); written that "
                          "should stay empty %8")
        .arg(score.toFill)
        .arg(score.right)
        .arg(percent(score.right, score.toFill))
        .arg(score.wrong)
        .arg(percent(score.wrong, score.toFill))
        .arg(score.missed)
        .arg(percent(score.missed, score.toFill))
        .arg(score.writtenShouldStay);
}

} // namespace formcorpus

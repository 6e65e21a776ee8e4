#include "core/formfill/explain.h"

#include "core/formfill/scandocument.h"

namespace formfill {
namespace {

QString shortened(const QString& text, int limit) {
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.size() > limit ? flat.left(limit - 3) + QStringLiteral("...") : flat;
}

QString what(const FieldDecision& d, const ElementSnapshot& e) {
    if (d.write) {
        if (!d.item.selectValues.isEmpty()) {
            QStringList texts;
            for (const QString& v : d.item.selectValues) {
                QString shown = v;
                for (const OptionSnapshot& o : e.options)
                    if (o.value == v) {
                        shown = o.text;
                        break;
                    }
                texts << QLatin1Char('"') + shortened(shown, 30) + QLatin1Char('"');
            }
            return QStringLiteral("chooses ") + texts.join(QStringLiteral(", "));
        }
        if (d.item.selectList) {
            for (const OptionSnapshot& o : e.options)
                if (o.value == d.item.value)
                    return QStringLiteral("chooses \"%1\"").arg(shortened(o.text, 40));
            return QStringLiteral("chooses \"%1\"").arg(shortened(d.item.value, 40));
        }
        return QStringLiteral("writes \"%1\"").arg(shortened(d.item.value, 60));
    }
    if (!d.reason.isEmpty())
        return QStringLiteral("left alone: ") + d.reason;
    return QStringLiteral("left alone");
}

} // namespace

QString explainDecisions(const Snapshot& snapshot, const QList<FieldDecision>& decisions) {
    QString out;
    for (const FieldDecision& d : decisions) {
        if (d.element < 0 || d.element >= snapshot.elements.size())
            continue;
        const ElementSnapshot& e = snapshot.elements[d.element];
        QString element = e.tag.toLower();
        if (!e.type.isEmpty())
            element += QLatin1Char('/') + e.type.toLower();
        if (e.multiple)
            element += QStringLiteral("/multiple");
        const QString who = !e.name.isEmpty() ? QStringLiteral("name=") + e.name
                            : !e.id.isEmpty() ? QStringLiteral("id=") + e.id
                                              : QStringLiteral("(no name)");
        QString line = QStringLiteral("%1 %2 %3 %4")
                           .arg(e.index)
                           .arg(element, who, QString::fromLatin1(fieldKindName(d.kind)));
        if (!d.evidence.isEmpty())
            line += QStringLiteral(" [") + d.evidence + QLatin1Char(']');
        line += QStringLiteral(": ") + what(d, e);
        out += line + QLatin1Char('\n');
    }
    int outside = 0;
    for (const FieldDecision& d : decisions)
        if (d.write && d.counted && d.element >= 0 && d.element < snapshot.elements.size() &&
            snapshot.elements[d.element].outsideForm)
            ++outside;
    if (outside > 0)
        out += outsideFormMessage(outside) + QLatin1Char('\n');
    if (snapshot.closedHosts > 0)
        out += closedShadowRootsMessage(snapshot.closedHosts) + QLatin1Char('\n');
    return out;
}

} // namespace formfill

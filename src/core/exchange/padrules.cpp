#include "core/exchange/padrules.h"

#include "core/exchange/padreader.h"

#include <QFile>
#include <QXmlStreamReader>

bool PadRule::accepts(const QString& value) const {
    return !constrains() || regex.match(value).hasMatch();
}

QString padRegexPattern(const QString& described) {
    QString pattern = described.trimmed();
    if (pattern.endsWith(QLatin1String("\\Z")) && !pattern.endsWith(QLatin1String("\\\\Z"))) {
        pattern.chop(2);
        pattern += QLatin1String("\\z");
    }
    return pattern;
}

QList<PadRule> parsePadRules(const QByteArray& description) {
    QList<PadRule> rules;
    QXmlStreamReader xml(description);
    PadRule rule;
    bool inField = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == u"Field") {
                rule = PadRule();
                inField = true;
            } else if (inField) {
                const QString text = xml.readElementText();
                if (name == u"Name")
                    rule.name = text.trimmed();
                else if (name == u"Path")
                    rule.path = text.trimmed();
                else if (name == u"Title")
                    rule.title = text.trimmed();
                else if (name == u"RegExDocumentation")
                    rule.documentation = text.trimmed();
                else if (name == u"RegEx")
                    rule.pattern = text.trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == u"Field") {
            inField = false;
            rule.regex = QRegularExpression(padRegexPattern(rule.pattern));
            if (!rule.path.isEmpty())
                rules << rule;
        }
    }
    if (xml.hasError())
        return {};
    return rules;
}

const QList<PadRule>& padRules40() {
    static const QList<PadRule> rules = [] {
        QFile file(QStringLiteral(":/pad/pad_spec.xml"));
        return file.open(QIODevice::ReadOnly) ? parsePadRules(file.readAll()) : QList<PadRule>();
    }();
    return rules;
}

namespace {

bool tagEnds(QStringView text, qsizetype at) {
    if (at >= text.size())
        return false;
    const QChar c = text[at];
    return c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char(' ') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The first start tag of `name` in text[from, to), or -1.
qsizetype startTag(QStringView text, const QString& name, qsizetype from, qsizetype to) {
    const QString needle = QLatin1Char('<') + name;
    for (qsizetype at = from;;) {
        at = text.indexOf(needle, at);
        if (at < 0 || at >= to)
            return -1;
        if (tagEnds(text, at + needle.size()))
            return at;
        at += needle.size();
    }
}

} // namespace

QString padValueAt(const QString& fileText, const QString& path, bool* found) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (found)
        *found = false;
    if (parts.isEmpty())
        return {};
    PadTextRange range{0, fileText.size()};
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const qsizetype at = startTag(fileText, parts[i], range.begin, range.end);
        if (at < 0)
            return {};
        const qsizetype end = fileText.indexOf(QStringLiteral("</") + parts[i], at);
        range = {at, end < 0 || end > range.end ? range.end : end};
    }
    if (startTag(fileText, parts.last(), range.begin, range.end) < 0)
        return {};
    if (found)
        *found = true;
    return elementText(fileText, parts.last(), range);
}

QList<PadRuleFailure> checkPadRules(const QList<PadRule>& rules, const QString& fileText,
                                    bool skipMissing) {
    QList<PadRuleFailure> failures;
    for (const PadRule& rule : rules) {
        if (!rule.constrains())
            continue;
        bool found = false;
        const QString value = padValueAt(fileText, rule.path, &found);
        if (skipMissing && !found)
            continue;
        if (!rule.accepts(value))
            failures << PadRuleFailure{rule.name, rule.title, value, rule.documentation};
    }
    return failures;
}

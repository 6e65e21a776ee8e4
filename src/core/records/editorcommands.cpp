#include "core/records/editorcommands.h"

#include <QRegularExpression>
#include <utility>

QString sortKey(const ProductRecord& record) {
    QString key = record.text(Field::ProductName);
    for (QChar& c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

void sortRecordsByName(RecordTable& table) {
    const int count = table.count();
    // Keys travel with their records so that each is computed once.
    std::vector<QString> keys(static_cast<size_t>(count) + 1);
    for (int n = 1; n <= count; ++n)
        keys[static_cast<size_t>(n)] = sortKey(table.at(n));

    int gap = count;
    while (gap > 1) {
        gap /= 2;
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (int j = 1; j <= count - gap; ++j) {
                auto& a = keys[static_cast<size_t>(j)];
                auto& b = keys[static_cast<size_t>(j + gap)];
                // QString's operator< compares UTF-16 code units ordinally.
                if (b < a) {
                    std::swap(a, b);
                    table.swap(j, j + gap);
                    swapped = true;
                }
            }
        }
    }
}

int highestRecordNamed(const RecordTable& table, const QString& name) {
    for (int n = table.count(); n >= 1; --n)
        if (table.at(n).text(Field::ProductName) == name)
            return n;
    return 0;
}

LinkAction linkTarget(const QString& text) {
    const QString t = text.trimmed();
    if (!t.contains(QLatin1Char('.')))
        return {};
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(t);
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        // "host:port/path" has no scheme of its own: the part before the colon
        // holds a dot, or what follows is a port number.
        const bool hostAndPort =
            s.contains(QLatin1Char('.')) &&
            QRegularExpression(QStringLiteral("^[^:]+:\\d+(/|$)")).match(t).hasMatch();
        if (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp"))
            return {LinkAction::Open, t};
        if (!hostAndPort)
            return {LinkAction::NotWebAddress, {}};
    }
    // A local path is not a web address.
    if (t.startsWith(QLatin1Char('/')) || t.startsWith(QLatin1Char('\\')) ||
        t.startsWith(QLatin1Char('~')) || t.startsWith(QLatin1Char('.')) ||
        t.contains(QLatin1Char('\\')) || t.contains(QLatin1Char(' ')))
        return {LinkAction::NotWebAddress, {}};
    return {LinkAction::Open, QStringLiteral("http://") + t};
}

QString notWebAddressMessage(const QString& text) {
    return QStringLiteral("\"%1\" is not a web address, so Formhawk does not open it.")
        .arg(text.trimmed());
}

// `formhawk list` and `formhawk show`: read-only views of programs.dat.
#include "cli/cli.h"
#include "cli/consoledialogs.h"
#include "core/records/datafile.h"
#include "core/records/dateformat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace cli {
namespace {

// A JSON string literal. JSON escapes the C0 controls itself; DEL and the
// C1 controls (a record can hold U+0081, U+008D, U+008F, U+0090 and U+009D)
// are escaped too, so that the output holds no terminal control at all.
QString jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    QString out;
    out.reserve(literal.size());
    for (const QChar c : literal) {
        if (c.unicode() >= 0x7f && c.unicode() <= 0x9f)
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

int list(Context& ctx) {
    if (!ctx.arguments.isEmpty())
        return ctx.usage(QStringLiteral("list takes no arguments"));
    RecordTable table;
    int code = ExitOk;
    if (!loadTable(ctx, table, &code))
        return code;
    // One line per record, whatever the texts hold.
    for (int n = 1; n <= table.count(); ++n)
        ctx.out << n << '\t'
                << terminalText(table.at(n).text(Field::ProductName), TextShape::Column) << '\t'
                << terminalText(table.at(n).text(Field::Version), TextShape::Column) << '\n';
    return ExitOk;
}

int show(Context& ctx) {
    const bool json = ctx.isSet(QStringLiteral("json"));
    if (ctx.arguments.size() != 1)
        return ctx.usage(QStringLiteral("show needs one record number"));
    RecordTable table;
    int code = ExitOk;
    const int n = loadRecord(ctx, table, ctx.arguments[0], &code);
    if (n == 0)
        return code;
    const ProductRecord& r = table.at(n);
    if (json) {
        ctx.out << "{\n  \"Index\": " << n;
        for (const FieldDescriptor& d : FieldTable) {
            const QString value =
                d.kind == StorageKind::Date ? isoDateTimeText(r.fileDate()) : r.text(d.field);
            ctx.out << ",\n  \"" << d.name << "\": " << jsonString(value);
        }
        ctx.out << "\n}\n";
        return ExitOk;
    }
    for (const FieldDescriptor& d : FieldTable) {
        const QString value =
            d.kind == StorageKind::Date ? isoDateTimeText(r.fileDate()) : r.text(d.field);
        ctx.out << d.name << ": " << terminalText(value) << '\n';
    }
    return ExitOk;
}

const Registration listCommand({QStringLiteral("list"),
                                QStringLiteral("list"),
                                QStringLiteral("list the records: number, product name, version"),
                                {},
                                list});
const Registration showCommand({QStringLiteral("show"),
                                QStringLiteral("show N [--json]"),
                                QStringLiteral("show record N, as JSON with --json"),
                                {{QStringLiteral("json"), QString()}},
                                show});

} // namespace
} // namespace cli

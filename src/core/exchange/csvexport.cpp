#include "core/exchange/csvexport.h"

#include "core/exchange/conversions.h"
#include "core/records/codepage.h"
#include "core/records/recordtable.h"

#include <QIODevice>

QString csvHeader() {
    return QStringLiteral(
        "Program name,Version,Release date,Price,Currency,Type,Release status,Install support,"
        "Platforms,Language,Specific category,Category class,Requirements,File size (bytes),"
        "Keywords,Description 45,Description 80,Description 250,Description 450,Description "
        "2000,Info URL,Order URL,Screenshot URL,Icon URL,XML URL,Primary download URL,Secondary "
        "download URL");
}

void addCsvCell(QString& line, const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    line += QLatin1Char('"') + doubled + QLatin1String("\",");
}

QString csvLine(const ProductRecord& record) {
    auto field = [&record](Field f) { return record.text(f); };
    const QString shortDesc = field(Field::ShortDesc);
    const QString longDesc = field(Field::LongDesc);
    const QString category = field(Field::Category);
    QString line;
    addCsvCell(line, field(Field::ProductName));
    addCsvCell(line, field(Field::Version));
    addCsvCell(line, compactDate(record.fileDate()));
    addCsvCell(line, field(Field::Price));
    addCsvCell(line, QLatin1String(CurrencyCode));
    addCsvCell(line, field(Field::ProgramType));
    addCsvCell(line, field(Field::SubmitType));
    addCsvCell(line, padInstallSupport(field(Field::InstallSupport)));
    addCsvCell(line, field(Field::Platforms));
    addCsvCell(line, QLatin1String(ProgramLanguage));
    addCsvCell(line, specificCategory(category));
    addCsvCell(line, escapeAmpersands(category));
    addCsvCell(line, field(Field::Requirements));
    addCsvCell(line, field(Field::FileSize));
    addCsvCell(line, field(Field::Keywords));
    addCsvCell(line, trimToLength(shortDesc, 45));
    addCsvCell(line, trimToLength(shortDesc, 80));
    addCsvCell(line, trimToLength(longDesc, 250));
    addCsvCell(line, trimToLength(longDesc, 450));
    addCsvCell(line, trimToLength(longDesc, 2000));
    addCsvCell(line, field(Field::ProductURL));
    addCsvCell(line, field(Field::OrderURL));
    addCsvCell(line, field(Field::ScreenshotURL));
    addCsvCell(line, field(Field::IconURL));
    addCsvCell(line, field(Field::PadURL));
    addCsvCell(line, field(Field::DownloadURL1));
    addCsvCell(line, field(Field::DownloadURL2));
    line.chop(1); // the last cell's comma
    return line;
}

namespace {
bool writeLine(QIODevice& device, const QString& line) {
    const QByteArray bytes = toAnsi(line) + "\r\n";
    return device.write(bytes) == bytes.size();
}
} // namespace

bool writeCsv(const RecordTable& table, QIODevice& device) {
    bool ok = writeLine(device, csvHeader());
    for (int n = 1; n <= table.count(); ++n)
        ok = writeLine(device, csvLine(table.at(n))) && ok;
    return ok;
}

#include "core/exchange/exchangeflows.h"

#include "core/exchange/conversions.h"
#include "core/exchange/csvexport.h"
#include "core/exchange/padreader.h"
#include "core/exchange/padwriter.h"
#include "core/messages.h"
#include "core/records/codepage.h"
#include "core/records/datafile.h"
#include "core/shellhelpers.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString saveChangesQuestion() {
    return QStringLiteral("Data has been changed.  Save changes?");
}
QString overwriteFileQuestion() {
    return QStringLiteral("File already exists. Are you sure you want to overwrite it?");
}
QString padWrittenMessage() {
    return QStringLiteral("PAD file has been successfully written.");
}
QString padNotWrittenMessage() {
    return QStringLiteral("A problem has been encountered.  Cannot create the PAD file.");
}
QString padImportedMessage() {
    return QStringLiteral("PAD file has been successfully imported.");
}
QString csvWrittenMessage() {
    return QStringLiteral("CSV file has been successfully written.");
}
QString csvNotWrittenMessage() {
    return QStringLiteral("A problem has been encountered.  Cannot create the CSV file.");
}

namespace {
// The filters are given as description|pattern pairs; a Qt file dialog takes
// the descriptions, each naming its own patterns, separated by ";;".
QString dialogFilter(QStringView pairs) {
    const QList<QStringView> parts = pairs.split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        descriptions << parts[i].toString();
    return descriptions.join(QStringLiteral(";;"));
}
} // namespace

QString padFileFilter() {
    return dialogFilter(u"PAD files (*.xml)|*.XML|Any file (*.*)|*.*");
}
QString csvFileFilter() {
    return dialogFilter(u"CSV files (*.csv)|*.CSV|Any file (*.*)|*.*");
}

QString padProposedName(const QString& productName) {
    QString name;
    for (QChar c : productName + QStringLiteral(".xml")) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\''))
            continue;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
        name += c;
    }
    return name;
}

QString padExportFileName(const QString& productName) {
    QString stem = padProposedName(productName);
    stem.chop(4); // ".xml"
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString plain;
    for (const QChar c : std::as_const(stem)) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && !(u >= 0x7f && u <= 0x9f) && !refused.contains(c))
            plain += c;
    }
    qsizetype dots = 0;
    while (dots < plain.size() && plain[dots] == QLatin1Char('.'))
        ++dots;
    plain.remove(0, dots);
    const QString extension = QStringLiteral(".xml");
    while (QFile::encodeName(plain + extension).size() > 255)
        plain.chop(plain.size() > 1 && plain.back().isLowSurrogate() ? 2 : 1);
    if (plain.isEmpty())
        plain = QStringLiteral("product");
    return plain + extension;
}

int findProductByName(const RecordTable& table, const QString& name) {
    const QString wanted = upperAscii(storedText(Field::ProductName, name));
    for (int n = 1; n <= table.count(); ++n)
        if (upperAscii(table.at(n).text(Field::ProductName)) == wanted)
            return n;
    return 0;
}

QString productExistsQuestion(const QString& name) {
    return QStringLiteral("A product with the name \"") + name +
           QStringLiteral("\" already exists.\rAre you sure you want to overwrite it?");
}

QString productNameStoredNote(const QString& name) {
    const QString stored = storedText(Field::ProductName, name);
    if (stored == name)
        return {};
    const QByteArray bytes = toAnsi(name);
    const bool shortened =
        bytes.size() > std::min(CountedPreCut, descriptor(Field::ProductName).storedAtMost);
    const bool changed = fromAnsi(bytes) != name;
    QString why;
    if (shortened && changed)
        why = QStringLiteral("is longer than a record holds and has characters it cannot store");
    else if (shortened)
        why = QStringLiteral("is longer than a record holds");
    else
        why = QStringLiteral("has characters a record cannot store");
    return QStringLiteral("The product name \"%1\" %2; it is stored as \"%3\".")
        .arg(name, why, stored);
}

QString tableFullMessage() {
    return QStringLiteral("Cannot add any more products.  The maximum has been reached.");
}

bool writeExportFile(const QString& path, const std::function<bool(QIODevice&)>& write) {
    // QSaveFile would rename its new file over the node: a FIFO's reader
    // would get nothing, and a device node (as root) would be destroyed.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        QFile node(path);
        if (!node.open(QIODevice::WriteOnly))
            return false;
        const bool written = write(node) && node.flush();
        node.close();
        return written && node.error() == QFileDevice::NoError;
    }
    QSaveFile file(path);
    // Where no temporary file can be made beside the target (a folder that
    // is not writable holding a writable file) the file is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writePadFile(const ProductRecord& record, const QString& padmapUrl, const QString& path,
                  const QLocale& locale, PadVersion version, const PadIdentity& identity) {
    return writeExportFile(path, [&](QIODevice& device) {
        return writePad(record, padmapUrl, device, locale, version, identity);
    });
}

bool writeCsvFile(const RecordTable& table, const QString& path) {
    return writeExportFile(path, [&](QIODevice& device) { return writeCsv(table, device); });
}

bool writePadFile(const ProductRecord& record, const QString& padmapUrl, QFileDevice& device,
                  const QLocale& locale, PadVersion version, const PadIdentity& identity) {
    return writePad(record, padmapUrl, device, locale, version, identity) && device.flush();
}

bool writeCsvFile(const RecordTable& table, QFileDevice& device) {
    return writeCsv(table, device) && device.flush();
}

PadFileContent readPadFile(const QString& path) {
    PadFileContent content;
    if (!QFileInfo::exists(path))
        return content;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        content.status = PadFileContent::Status::Unreadable;
        return content;
    }
    content.text = decodePadFile(file.readAll());
    content.fileName = elementText(content.text, QStringLiteral("Program_Name"));
    if (content.fileName.isEmpty()) {
        content.status = PadFileContent::Status::NoProgramName;
        return content;
    }
    content.status = PadFileContent::Status::Read;
    content.name = storedText(Field::ProductName, content.fileName);
    content.nameNote = productNameStoredNote(content.fileName);
    return content;
}

PadImport importPad(EditingSession& session, const PadFileContent& file) {
    PadImport result;
    result.record = findProductByName(session.records(), file.name);
    result.replaced = result.record > 0;
    if (result.replaced) {
        session.moveTo(result.record);
    } else {
        if (session.records().isFull() || !session.addRecord())
            return result;
        result.record = session.currentIndex();
    }
    result.texts = padImportTexts(file.text, recordToEditorTexts(session.current()));
    result.imported = true;
    return result;
}

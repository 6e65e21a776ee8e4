// The PAD reader on any bytes: decoded as a PAD file, searched for the
// elements the file itself names, and imported into a record the way the
// "Import PAD file" button does, which is then written out again.
#include "core/exchange/padreader.h"
#include "core/exchange/exchangeflows.h"
#include "core/exchange/padwriter.h"
#include "core/records/editortexts.h"
#include "core/records/recordtable.h"
#include "fuzzsupport.h"

#include <QBuffer>
#include <QLocale>

namespace {

// Up to `most` names that follow a "<" in the text, the way a start tag
// names its element.
QStringList namesInText(const QString& text, int most) {
    QStringList names;
    qsizetype at = 0;
    while (names.size() < most && (at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        ++at;
        qsizetype end = at;
        while (end < text.size() && end - at < 64 && text[end] != QLatin1Char('>') &&
               !text[end].isSpace())
            ++end;
        names.append(text.sliced(at, end - at));
    }
    return names;
}

RecordTable& sampleTable() {
    static RecordTable table = [] {
        RecordTable t;
        t.append();
        t.append();
        t.at(1).setText(Field::ProductName, QStringLiteral("Sample Product"));
        t.at(1).setText(Field::LongDesc, QStringLiteral("First line\r\nSecond line"));
        t.at(1).setText(Field::Requirements, QStringLiteral("16Mb RAM"));
        t.at(2).setText(Field::ProductName, QStringLiteral("Another"));
        return t;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = decodePadFile(bytes);

    const PadTextRange block = descriptionBlock(text);
    FUZZ_REQUIRE(block.begin >= 0 && block.begin <= block.end && block.end <= text.size());
    for (const QString& name : namesInText(text, 24)) {
        (void)elementText(text, name);
        (void)elementText(text, name, block);
    }

    const QString fileName = elementText(text, QStringLiteral("Program_Name"));
    if (fileName.isEmpty())
        return 0;
    const QString name = storedText(Field::ProductName, fileName);
    (void)productNameStoredNote(fileName);
    (void)padProposedName(name);
    (void)padExportFileName(name);

    const RecordTable& table = sampleTable();
    const int found = findProductByName(table, name);
    FUZZ_REQUIRE(found >= 0 && found <= table.count());
    ProductRecord record = table.at(found > 0 ? found : 1);
    const EditorTexts texts = padImportTexts(text, recordToEditorTexts(record));
    FUZZ_REQUIRE(texts[Field::ProductName] == name);

    SilentDialogs dialogs;
    storeEditorTexts(texts, record, dialogs);
    FUZZ_REQUIRE(record.text(Field::ProductName) == name);

    QBuffer pad;
    pad.open(QIODevice::WriteOnly);
    FUZZ_REQUIRE(
        writePad(record, QString(), pad, QLocale(QLocale::English, QLocale::UnitedStates)));
    return 0;
}

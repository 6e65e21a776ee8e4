// The record file loader on any bytes: they are loaded as programs.dat, and
// every record is shown, stored, exported and reported as the program does.
// Loading must keep every whole record byte for byte, and storing what the
// editor shows must settle after one round: once stored, a record that is
// shown and stored again unchanged stays as it is.
#include "core/exchange/csvexport.h"
#include "core/exchange/padwriter.h"
#include "core/exchange/report.h"
#include "core/formfill/fieldrules.h"
#include "core/records/datafile.h"
#include "core/records/dateformat.h"
#include "core/records/editortexts.h"
#include "core/validation/productvalidation.h"
#include "fuzzsupport.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

namespace {

QString dataFilePath() {
    static QTemporaryDir folder;
    return folder.filePath(QString::fromLatin1(DataFileName));
}

// The texts as the editor's controls hand them back: the long-description
// memo takes CR LF, a bare CR and a bare LF each as one line break.
EditorTexts throughControls(EditorTexts texts) {
    QString& memo = texts[Field::LongDesc];
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texts;
}

void useRecord(const ProductRecord& record, Dialogs& dialogs) {
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const EditorTexts shown = recordToEditorTexts(record);

    ProductRecord stored = record;
    storeEditorTexts(throughControls(shown), stored, dialogs);
    const EditorTexts shownAgain = throughControls(recordToEditorTexts(stored));
    ProductRecord storedAgain = stored;
    storeEditorTexts(shownAgain, storedAgain, dialogs);
    for (const FieldDescriptor& d : FieldTable) {
        if (storedAgain.raw(d.field) != stored.raw(d.field)) {
            std::fprintf(stderr, "%s stored as \"%s\", then as \"%s\"\n", d.name,
                         stored.raw(d.field).toHex(' ').constData(),
                         storedAgain.raw(d.field).toHex(' ').constData());
            fuzzFailure("the record changes when what the editor shows is stored again");
        }
    }
    FUZZ_REQUIRE(storedAgain.bytes == stored.bytes);

    (void)csvLine(record);
    (void)report(record, shown[Field::LongDesc], locale);
    (void)postAddress(record);
    QBuffer pad;
    pad.open(QIODevice::WriteOnly);
    FUZZ_REQUIRE(
        writePad(record, QStringLiteral("http://www.example.com/padmap.txt"), pad, locale));
    (void)formfill::fillTexts(shown, locale);
    (void)shortDateText(record.fileDate(), locale);
    (void)isoDateTimeText(record.fileDate());
    (void)validateProductDetails(shown, [](Field) { return true; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = dataFilePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            fuzzFailure("cannot write the data file");
    }

    // One table for the run, as the program has: a fresh one would cost a
    // 6.6 MB allocation for every input.
    static RecordTable table;
    table.clear();
    SilentDialogs dialogs;
    const LoadResult loaded = loadRecords(table, path, dialogs);
    const size_t whole = size / ProductRecord::Size;
    FUZZ_REQUIRE(loaded.opened);
    FUZZ_REQUIRE(static_cast<size_t>(loaded.loaded) == whole);
    FUZZ_REQUIRE(table.count() == loaded.loaded);

    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    FUZZ_REQUIRE(writeRecordImages(table, saved));
    FUZZ_REQUIRE(static_cast<size_t>(saved.data().size()) == whole * ProductRecord::Size);
    FUZZ_REQUIRE(std::memcmp(saved.data().constData(), data, whole * ProductRecord::Size) == 0);

    for (int n = 1; n <= table.count(); ++n)
        useRecord(table.at(n), dialogs);
    return 0;
}

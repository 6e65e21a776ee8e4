// What the page functions hand back, as any text: read as a snapshot, its
// elements classified into the writes the fill plans, those written into
// the write function's argument, and the text read again as write codes.
// Every browser backend reads page results through these functions.
#include "core/formfill/scandocument.h"
#include "fuzzsupport.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace {

const EditorTexts& sampleTexts() {
    static const EditorTexts texts = [] {
        EditorTexts t;
        for (const FieldDescriptor& d : FieldTable)
            t[d.field] = QString::fromLatin1(d.name) + QStringLiteral(" value");
        t.fileDate = 45000.5;
        return formfill::fillTexts(t, QLocale(QLocale::English, QLocale::UnitedStates));
    }();
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString json =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const formfill::Snapshot snapshot = pagescripts::parseSnapshot(json);
    if (snapshot.status == formfill::Snapshot::Status::Ok) {
        const QList<formfill::PlannedWrite> planned = formfill::planWrites(snapshot, sampleTexts());
        FUZZ_REQUIRE(planned.size() <= snapshot.elements.size());
        QList<formfill::WriteItem> items;
        for (const formfill::PlannedWrite& write : planned)
            items.append(write.item);
        const QString argument = pagescripts::writeArgument(items);
        const QJsonDocument written = QJsonDocument::fromJson(argument.toUtf8());
        FUZZ_REQUIRE(written.isArray() && written.array().size() == items.size());
    } else {
        FUZZ_REQUIRE(snapshot.elements.isEmpty());
    }

    for (const qsizetype count : {qsizetype(0), qsizetype(3), snapshot.elements.size()})
        FUZZ_REQUIRE(pagescripts::parseWriteCodes(json, count).size() == count);
    return 0;
}

// A WebDriver BiDi reply to script.callFunction as any text: the reply's
// result object as the connection hands it over, its string or exception
// taken out, and the string read as the snapshot and the write codes the
// page functions return.
#include "fuzzsupport.h"
#include "platform/bidi/scriptresult.h"
#include "platform/pagescripts.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const bidi::ScriptResult result = bidi::scriptResult(QJsonDocument::fromJson(bytes).object());
    if (!result.ok) {
        FUZZ_REQUIRE(!result.error.isEmpty());
        return 0;
    }
    FUZZ_REQUIRE(result.error.isEmpty());
    const formfill::Snapshot snapshot = pagescripts::parseSnapshot(result.value);
    FUZZ_REQUIRE(pagescripts::parseWriteCodes(result.value, snapshot.elements.size()).size() ==
                 snapshot.elements.size());
    return 0;
}

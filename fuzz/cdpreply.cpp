// A DevTools reply to Runtime.callFunctionOn as any text: the reply's result
// object as the connection hands it over, its value or exception taken out,
// and the value read as the snapshot and the write codes the page functions
// return.
#include "fuzzsupport.h"
#include "platform/cdp/cdpconnection.h"
#include "platform/cdp/cdpdocument.h"
#include "platform/pagescripts.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument message = QJsonDocument::fromJson(bytes);

    cdp::Reply reply;
    reply.ok = message.isObject();
    if (reply.ok)
        reply.result = message.object();
    else
        reply.error = QString::fromUtf8(bytes);

    QString value;
    QString error;
    if (!cdp::callResult(reply, &value, &error))
        return 0;
    FUZZ_REQUIRE(error.isEmpty());
    const formfill::Snapshot snapshot = pagescripts::parseSnapshot(value);
    FUZZ_REQUIRE(pagescripts::parseWriteCodes(value, snapshot.elements.size()).size() ==
                 snapshot.elements.size());
    return 0;
}

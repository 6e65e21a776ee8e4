// What the program itself does between the two page calls of a fill of a
// page with 10,000 elements (2,200 of them form fields): read the snapshot
// text, classify every field, and build the write argument.
#include "core/formfill/scandocument.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QString snapshotText(int fields) {
    static const char* const names[]{"title", "version", "email", "keywords", "homepage",
                                     "price", "icon",    "phone", "download", "screenshot"};
    QJsonArray items;
    for (int i = 0; i < fields; ++i) {
        if (i % 10 == 9)
            items.append(QJsonArray{i, QStringLiteral("SELECT"),
                                    QStringLiteral("license_%1").arg(i), QString(), false});
        else
            items.append(QJsonArray{
                i, QStringLiteral("INPUT"),
                QStringLiteral("%1_%2").arg(QLatin1String(names[i % 10])).arg(i), QString(), true});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("html"), true}, {QStringLiteral("items"), items}})
            .toJson(QJsonDocument::Compact));
}

void BM_FillPlan(benchmark::State& state) {
    const QString text = snapshotText(int(state.range(0)));
    EditorTexts texts;
    for (Field f :
         {Field::ProductName, Field::Version, Field::Email, Field::Keywords, Field::ProductURL,
          Field::Price, Field::IconURL, Field::Phone, Field::DownloadURL1, Field::ScreenshotURL})
        texts[f] = QStringLiteral("value of ") + QString::fromLatin1(descriptor(f).name);
    texts[Field::ProgramType] = QStringLiteral("Shareware");
    for (auto _ : state) {
        const formfill::Snapshot snapshot = pagescripts::parseSnapshot(text);
        QList<formfill::WriteItem> items;
        for (const formfill::PlannedWrite& w : formfill::planWrites(snapshot, texts))
            items.append(w.item);
        benchmark::DoNotOptimize(pagescripts::writeArgument(items).size());
    }
}
BENCHMARK(BM_FillPlan)->Arg(220)->Arg(2200)->Unit(benchmark::kMillisecond);

} // namespace

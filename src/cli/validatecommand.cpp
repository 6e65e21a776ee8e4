// `formhawk validate`: the product details validation of one record, for
// release scripts.
#include "cli/cli.h"
#include "core/records/datafile.h"
#include "core/settings.h"
#include "core/validation/productvalidation.h"

#include "cli/awaitanswer.h"

#include <QObject>

namespace cli {
namespace {

constexpr int ExitProblems = 3;

QString notCheckedNote() {
    return QStringLiteral("The URLs were not checked (--no-network).");
}

QString noProblemsWithoutNetworkText() {
    return QStringLiteral("The product details appear to meet the PAD standards; the URLs were "
                          "not checked (--no-network).");
}

int validate(Context& ctx) {
    const bool noNetwork = ctx.isSet(QStringLiteral("no-network"));
    if (ctx.arguments.size() != 1)
        return ctx.usage(QStringLiteral("validate needs one record number"));
    RecordTable table;
    int code = ExitOk;
    const int n = loadRecord(ctx, table, ctx.arguments[0], &code);
    if (n == 0)
        return code;

    Settings settings;
    readSettingValues(ctx.services.settings, settings);
    PadRuleCheck rules;
    rules.version = padVersionSetting(settings);
    if (ctx.isSet(QStringLiteral("pad-version"))) {
        const auto chosen = padVersionFromName(ctx.value(QStringLiteral("pad-version")));
        if (!chosen)
            return ctx.usage(QStringLiteral("--pad-version is 3.11 or 4.0"));
        rules.version = *chosen;
    }
    rules.identity = readPadIdentity(ctx.services.settings, table.at(n).text(Field::ProductName));

    ValidationReport report;
    QObject context;
    // Every address has its own time-out in the checker.
    awaitAnswer(-1, [&](const std::function<void()>& answered) {
        validateProductDetails(
            recordToEditorTexts(table.at(n)), noNetwork ? nullptr : ctx.services.urlChecker,
            &context,
            [&report, answered](const ValidationReport& r) {
                report = r;
                answered();
            },
            rules);
    });

    if (!report.hasProblems()) {
        ctx.out << noProblemsTitle() << "\n\n"
                << (noNetwork ? noProblemsWithoutNetworkText() : noProblemsText()) << '\n';
        if (!report.notes.isEmpty())
            ctx.out << '\n'
                    << QString(report.notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return ExitOk;
    }
    QString text = report.text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ctx.out << text;
    if (noNetwork)
        ctx.out << '\n' << notCheckedNote() << '\n';
    return ExitProblems;
}

const Registration validateCommand(
    {QStringLiteral("validate"),
     QStringLiteral("validate N [--no-network] [--pad-version 3.11|4.0]"),
     QStringLiteral("check record N's details, URLs and the PAD rules its exported file must "
                    "meet; exit 3 when problems are found"),
     {{QStringLiteral("no-network"), QString()},
      {QStringLiteral("pad-version"), QStringLiteral("VERSION")}},
     validate});

} // namespace
} // namespace cli

// `formhawk validate`: the product details validation of one record, for
// release scripts.
#include "cli/cli.h"
#include "core/records/datafile.h"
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

    ValidationReport report;
    QObject context;
    // Every address has its own time-out in the checker.
    awaitAnswer(-1, [&](const std::function<void()>& answered) {
        validateProductDetails(recordToEditorTexts(table.at(n)),
                               noNetwork ? nullptr : ctx.services.urlChecker, &context,
                               [&report, answered](const ValidationReport& r) {
                                   report = r;
                                   answered();
                               });
    });

    if (!report.hasProblems()) {
        ctx.out << noProblemsTitle() << "\n\n"
                << (noNetwork ? noProblemsWithoutNetworkText() : noProblemsText()) << '\n';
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
     QStringLiteral("validate N [--no-network]"),
     QStringLiteral("check record N's details and URLs; exit 3 when problems are found"),
     {{QStringLiteral("no-network"), QString()}},
     validate});

} // namespace
} // namespace cli

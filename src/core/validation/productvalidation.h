// Product details validation: the checks a product's details must pass
// before it is announced (required fields, size, date, platform names, and
// whether every web address exists), collected as one report.
#pragma once

#include "core/exchange/padwriter.h"
#include "core/records/editortexts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class ProductRecord;
class QObject;
class UrlChecker;

// The URL fields, in the order their checks run.
inline constexpr std::array<Field, 8> ValidatedUrlFields{
    Field::CompanyURL,    Field::ProductURL, Field::DownloadURL1, Field::DownloadURL2,
    Field::ScreenshotURL, Field::PadURL,     Field::IconURL,      Field::OrderURL};

struct ValidationReport {
    // The product the report is about, as its name field reads.
    QString productName;
    // Every problem: the checks' own and the PAD rules broken.
    int problemCount = 0;
    // One line per problem: "* ", the message, a full stop, CR LF.
    QString problems;
    // The PAD rules the exported file breaks: a heading line, then one
    // problem line each; empty when the rules were not checked or all hold.
    QString padRuleSection;
    int padRuleFailures = 0;
    // Remarks that are no problem (rules no record can meet alone), one
    // line each.
    QString notes;
    // False when the run was told not to ask any web server.
    bool urlsChecked = true;

    bool hasProblems() const { return problemCount > 0; }
    // The report window's text: the count line ("1 problem was found:" or
    // "N problems were found:", after the product's name and a colon when
    // it has one), an empty line, the problems, then the PAD rules section
    // and the notes, each after an empty line.
    QString text() const;
};

// What the PAD rules check judges: the file the record would export in
// `version`, with the product identity the user keeps for it.
struct PadRuleCheck {
    PadVersion version = PadVersion::V311;
    PadIdentity identity;
};

// The PAD rules part of a report for the file `record` would export:
// fills padRuleSection, padRuleFailures and notes, and adds the failures
// to problemCount. A 4.0 file is judged by every 4.0 rule; a 3.11 file by
// the 4.0 rules of the elements it has, with its own URL rule (http://
// only, but for the order page) in place of 4.0's. An empty PublisherID or
// AppID and the Windows names 4.0 does not list are notes, not problems.
void addPadRuleReport(const ProductRecord& record, const PadRuleCheck& check,
                      ValidationReport& report);

// The message shown when nothing was found: its title and its text.
QString noProblemsTitle();
QString noProblemsText();

// The size field parsed as a signed 32-bit whole number: leading blanks and
// one sign allowed, "$", "x" or "0x" (any case) before hexadecimal digits;
// nothing for an empty text, anything left over, or a value that does not
// fit.
std::optional<qint32> parseWholeNumber(const QString& text);

// The pieces of the platforms text that are not platform names, in order
// (see unknownPlatformPieces).
QStringList unknownPlatforms(const QString& platformsText);

// The URL fields of `texts` that are not blank, in check order; each is
// requested exactly as typed.
QList<Field> urlFieldsToCheck(const EditorTexts& texts);

// Runs every check in order over `texts`. `urlFound` tells for each field
// of urlFieldsToCheck() whether its address was found; without it the
// addresses are not judged and the report says urlsChecked is false.
// With `rules` the PAD rules part is added (see addPadRuleReport).
ValidationReport validateProductDetails(const EditorTexts& texts,
                                        const std::function<bool(Field)>& urlFound,
                                        const std::optional<PadRuleCheck>& rules = {});

// The whole run: every address of urlFieldsToCheck() goes to `checker` at
// once, then the checks run in their order with the answers. `done` runs
// later on this thread, unless `context` is destroyed first. Without a
// checker no address is requested.
void validateProductDetails(const EditorTexts& texts, UrlChecker* checker, QObject* context,
                            std::function<void(const ValidationReport&)> done,
                            const std::optional<PadRuleCheck>& rules = {});

// The values the smart recognition writes where a form asks for a choice or
// a format: the option of a selection list, a size in the unit asked for, a
// date in the pattern asked for.
#pragma once

#include "platform/filldocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace formfill {

// The words of a text a person reads: lower case, split at everything that
// is neither a letter nor a digit and between letters and digits.
QStringList textWords(const QString& text);

// An option that only asks the user to choose ("-- Select --", "Please
// choose", an empty or "0" value).
bool isPlaceholderOption(const OptionSnapshot& option);

// The option to choose for `text`: the one whose value equals it, else whose
// text equals it, else either case-insensitively, else the one sharing the
// most whole words (a word also matches a word it begins: "Free" for
// "Freeware"). Placeholders, disabled options and opposites ("Non-commercial"
// for "Commercial") are never chosen. -1 when none fits.
int matchOption(const QList<OptionSnapshot>& options, const QString& text);

// The options naming one of the record's platforms ("Win7 x32,WinXP,Linux"),
// in option order; `all` false stops at the first.
QList<int> platformOptions(const QList<OptionSnapshot>& options, const QString& platforms,
                           bool all);

// The option for a category, a PAD path "Main::Sub" matching either part.
int categoryOption(const QList<OptionSnapshot>& options, const QString& category);

enum class SizeUnit { None, Bytes, Kilobytes, Megabytes, Gigabytes };

// The unit a text asks for ("Size (MB)", "in KB"), or None.
SizeUnit sizeUnitIn(const QStringList& words);
// The unit an option names, or None.
SizeUnit optionSizeUnit(const OptionSnapshot& option);
// A byte count in `unit`: kilobytes whole, megabytes and gigabytes with two
// decimals and a point. Nothing when the text is not a whole byte count.
std::optional<QString> sizeInUnit(const QString& bytes, SizeUnit unit);

// A date pattern written beside a field ("dd/mm/yyyy", "TT.MM.JJJJ",
// "jj/mm/aaaa"), normalised to d, m and y letters; empty when none.
QString datePatternIn(const QString& text);
// The date of a day count (days since 1899-12-30) in a normalised pattern;
// an empty pattern gives YYYY-MM-DD. Empty for no date.
QString formatDate(double days, const QString& pattern);

struct DateParts {
    int day = 0;
    int month = 0;
    int year = 0;
};
// Nothing for no date.
std::optional<DateParts> dateParts(double days);

// The month (1 to 12) a name or its short form names in the languages forms
// are written in; 0 for none.
int monthOfName(const QString& text);

// The option of a day, month or year list for `number` (a month also by its
// name in the languages forms are written in). -1 when none fits.
int numberOption(const QList<OptionSnapshot>& options, int number, bool month);

} // namespace formfill

/*
 * Matches editor values to the options of selection lists and turns sizes and dates into the forms
 * a web page expects. Option texts and values are broken into lower-case words by textWords.
 * matchOption tries exact matches first, then trimmed case-insensitive ones, then scored word
 * matches, skipping disabled and placeholder options; platformOptions and categoryOption build on
 * the same scoring for platform lists and nested categories. The size and date helpers read a unit
 * or a day/month/year pattern from surrounding text and render the value in that unit or pattern,
 * while numberOption picks day, month and year options by number or by month name.
 */
#include "core/formfill/fieldvalues.h"

#include "core/exchange/conversions.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace formfill {
namespace {

// Words match when they are equal, or when the shorter one, at least 3 characters long, starts the
// longer. So "win" matches "windows", but "os" does not match "osx".
bool sameWord(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    return shorter.size() >= 3 && longer.startsWith(shorter);
}

// Words that only fill out an option's text.
bool fillerWord(const QString& w) {
    // Filler words neither count towards a match nor prevent one: an option word from this set
    // that the target lacks is simply ignored.
    static const QSet<QString> filler{
        QStringLiteral("all"), QStringLiteral("any"),      QStringLiteral("and"),
        QStringLiteral("or"),  QStringLiteral("versions"), QStringLiteral("version"),
        QStringLiteral("the"), QStringLiteral("of"),       QStringLiteral("edition")};
    return filler.contains(w);
}

bool negationWord(const QString& w) {
    static const QSet<QString> words{
        QStringLiteral("non"),  QStringLiteral("not"),   QStringLiteral("no"),
        QStringLiteral("kein"), QStringLiteral("keine"), QStringLiteral("nicht"),
        QStringLiteral("sans"), QStringLiteral("sin"),   QStringLiteral("senza"),
        QStringLiteral("sem"),  QStringLiteral("geen"),  QStringLiteral("без"),
        QStringLiteral("не"),   QStringLiteral("без")};
    // Besides the listed words, any word longer than 5 characters that begins with "non" counts,
    // such as "noncommercial"; "none" does not.
    return words.contains(w) || (w.startsWith(QLatin1String("non")) && w.size() > 5);
}

bool hasNegation(const QStringList& words) {
    for (const QString& w : words)
        if (negationWord(w))
            return true;
    return false;
}

// What a record's word also goes by in option lists.
QStringList withSynonyms(const QStringList& words) {
    // Keeps the original words and appends one alternative for each known licence word. So
    // ["freeware"] becomes ["freeware", "free"] and can match an option reading just "Free".
    QStringList out = words;
    for (const QString& w : words) {
        if (w == QLatin1String("freeware"))
            out << QStringLiteral("free");
        else if (w == QLatin1String("shareware"))
            out << QStringLiteral("trial");
        else if (w == QLatin1String("demo"))
            out << QStringLiteral("trial");
        else if (w == QLatin1String("commercial"))
            out << QStringLiteral("paid");
    }
    return out;
}

// Disabled options and placeholders such as "Please select" are never chosen by the word-based
// matchers.
bool usable(const OptionSnapshot& o) {
    return !o.disabled && !isPlaceholderOption(o);
}

// How many of the option's words the target holds; 0 unless every word of
// the option (bar filler) or every word of the target is matched.
int wordScore(const QStringList& optionWords, const QStringList& target) {
    // When every option word is covered, the score is 2 per matched word plus 1; when only every
    // target word is covered, it is 2 per match. For target ["windows"], option "All Windows
    // versions" scores 3, since all and versions are filler, and "Windows Mac" scores 2. With
    // target ["windows", "linux"], "Windows Mac" scores 0, because neither side is fully covered.
    if (optionWords.isEmpty() || target.isEmpty())
        return 0;
    int matched = 0;
    bool allOption = true;
    for (const QString& ow : optionWords) {
        bool found = false;
        for (const QString& tw : target)
            found = found || sameWord(ow, tw);
        if (found && !fillerWord(ow))
            ++matched;
        else if (!found && !fillerWord(ow))
            allOption = false;
    }
    if (matched == 0)
        return 0;
    // The odd +1 lets an option fully covered by the target beat one that only covers the target,
    // when both match the same number of words.
    if (allOption)
        return matched * 2 + 1;
    bool allTarget = true;
    for (const QString& tw : target) {
        bool found = false;
        for (const QString& ow : optionWords)
            found = found || sameWord(ow, tw);
        // Filler words in the target may stay unmatched.
        allTarget = allTarget && (found || fillerWord(tw));
    }
    return allTarget ? matched * 2 : 0;
}

int wordMatch(const QList<OptionSnapshot>& options, const QStringList& target) {
    // An option is considered only if it agrees with the target on negation. So "non-commercial"
    // can only match an option that also carries a negation word, and "commercial" never matches
    // one that does.
    const bool targetNegated = hasNegation(target);
    int best = -1;
    int bestScore = 0;
    for (int i = 0; i < options.size(); ++i) {
        if (!usable(options[i]))
            continue;
        QStringList words = textWords(options[i].text);
        // Options whose text has no letters or digits are judged by the words of their value
        // instead.
        if (words.isEmpty())
            words = textWords(options[i].value);
        if (hasNegation(words) != targetNegated)
            continue;
        const int score = wordScore(words, target);
        // The comparison is strict, so among equal scores the earliest option wins, and -1 remains
        // when no option scores above 0.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// Rewrites short platform forms so they meet spelled-out option texts. "winxp" becomes "windows"
// and "xp", a bare "win" becomes "windows", and "macos" or "osx" becomes "mac", "os" and "x".
// Since textWords already splits letters from digits, "Win10" arrives as "win" and "10".
QStringList platformWords(const QString& platform) {
    QStringList words = textWords(platform);
    QStringList out;
    for (const QString& w : words) {
        if (w.startsWith(QLatin1String("win")) && !w.startsWith(QLatin1String("windows")) &&
            w != QLatin1String("win")) {
            out << QStringLiteral("windows") << w.mid(3);
        } else if (w == QLatin1String("win")) {
            out << QStringLiteral("windows");
        } else if (w == QLatin1String("macos") || w == QLatin1String("osx")) {
            out << QStringLiteral("mac") << QStringLiteral("os") << QStringLiteral("x");
        } else {
            out << w;
        }
    }
    out.removeAll(QString());
    return out;
}

} // namespace

int monthOfName(const QString& text) {
    // Built once, on first use, from the long, standalone and short month names of eight locales,
    // all lower-cased. When the same spelling occurs in two locales, the later insert wins.
    static const QHash<QString, int> months = [] {
        QHash<QString, int> out;
        const QList<QLocale> locales{QLocale(QLocale::English), QLocale(QLocale::German),
                                     QLocale(QLocale::French),  QLocale(QLocale::Spanish),
                                     QLocale(QLocale::Italian), QLocale(QLocale::Portuguese),
                                     QLocale(QLocale::Dutch),   QLocale(QLocale::Russian)};
        for (const QLocale& l : locales)
            for (int m = 1; m <= 12; ++m) {
                const QString shortName = l.monthName(m, QLocale::ShortFormat).toLower();
                QString shortPlain = shortName;
                // Short names are also stored without their full stops, so an abbreviation written
                // without the dot still matches.
                shortPlain.remove(QLatin1Char('.'));
                for (const QString& name :
                     {l.monthName(m, QLocale::LongFormat).toLower(),
                      l.standaloneMonthName(m).toLower(), shortName, shortPlain})
                    if (!name.isEmpty())
                        out.insert(name, m);
            }
        return out;
    }();
    // Returns 0 for text that is not a month name in any of the locales.
    return months.value(text.trimmed().toLower(), 0);
}

// Splits text into lower-cased runs of letters or runs of digits. Any other character ends a run,
// and a switch between letter and digit starts a new one, so "Win-XP 64bit" gives ["win", "xp",
// "64", "bit"].
QStringList textWords(const QString& text) {
    QStringList words;
    QString current;
    int currentClass = 0; // 1 letter, 2 digit
    for (const QChar c : text) {
        const int cls = c.isLetter() ? 1 : c.isDigit() ? 2 : 0;
        if (cls == 0 || (cls != currentClass && !current.isEmpty())) {
            if (!current.isEmpty())
                words << current;
            current.clear();
        }
        if (cls != 0)
            current += c.toLower();
        currentClass = cls;
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

// An option is a placeholder when its trimmed value is empty, "0" or "-1". It is also one when its
// text starts, after any non-word characters, with a selection prompt in one of several languages.
// Text made only of spaces, dashes, underscores, equals signs, stars and dots also counts, and
// that includes empty text.
bool isPlaceholderOption(const OptionSnapshot& option) {
    const QString value = option.value.trimmed();
    if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("-1"))
        return true;
    static const QRegularExpression prompt(
        QStringLiteral("^\\W*(select|choose|please|pick|bitte|w[äa]hlen|ausw[äa]hlen|choisi|"
                       "s[ée]lectionn|seleccion|elija|elige|scegli|selezion|selecione|escolha|"
                       "kies|selecteer|выберите|请选择|請選擇|選択)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString text = option.text.trimmed();
    if (prompt.match(text).hasMatch())
        return true;
    static const QRegularExpression onlyMarks(QStringLiteral("^[\\s\\-_=*.]*$"));
    return onlyMarks.match(text).hasMatch();
}

// Runs stricter passes first and returns the first usable option found by the earliest pass that
// finds one: exact value, exact text, trimmed case-insensitive value or text, and finally the best
// word score. Empty text gives -1 at once, so an empty editor value never selects an option.
int matchOption(const QList<OptionSnapshot>& options, const QString& text) {
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < options.size(); ++i)
        if (usable(options[i]) && options[i].value == text)
            return i;
    for (int i = 0; i < options.size(); ++i)
        if (usable(options[i]) && options[i].text == text)
            return i;
    const QString trimmed = text.trimmed();
    for (int i = 0; i < options.size(); ++i)
        if (usable(options[i]) &&
            (options[i].value.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0 ||
             options[i].text.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0))
            return i;
    // The last pass also tries licence synonyms, so "Shareware" can pick an option reading
    // "Trial".
    return wordMatch(options, withSynonyms(textWords(text)));
}

// Picks options for a list of platforms separated by commas, semicolons, slashes, bars or line
// breaks. Each platform is matched by word score or by equal trimmed text, and never against an
// option with a negation word or one already chosen. With all false, the first hit is returned at
// once, so earlier platforms take precedence; with all true, every hit is collected and returned
// in ascending option order.
QList<int> platformOptions(const QList<OptionSnapshot>& options, const QString& platforms,
                           bool all) {
    static const QRegularExpression separators(QStringLiteral("[,;/|\\n]"));
    QList<int> chosen;
    for (const QString& platform : platforms.split(separators, Qt::SkipEmptyParts)) {
        const QStringList target = platformWords(platform);
        if (target.isEmpty())
            continue;
        for (int i = 0; i < options.size(); ++i) {
            if (!usable(options[i]) || chosen.contains(i))
                continue;
            const QStringList words = platformWords(options[i].text);
            if (hasNegation(words))
                continue;
            if (wordScore(words, target) > 0 ||
                options[i].text.trimmed().compare(platform.trimmed(), Qt::CaseInsensitive) == 0) {
                chosen << i;
                if (!all)
                    return chosen;
            }
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

int categoryOption(const QList<OptionSnapshot>& options, const QString& category) {
    const int whole = matchOption(options, category);
    // When the whole category fails and the text has "::" separators, each part is tried from last
    // to first. So "Utilities::Backup" tries "Backup" before "Utilities" and returns -1 if neither
    // matches.
    if (whole >= 0 || !category.contains(QLatin1String("::")))
        return whole;
    QStringList parts = category.split(QLatin1String("::"), Qt::SkipEmptyParts);
    // The more specific part first.
    std::reverse(parts.begin(), parts.end());
    for (const QString& part : parts) {
        const int i = matchOption(options, part.trimmed());
        if (i >= 0)
            return i;
    }
    return -1;
}

// Returns the unit of the first word that names one; each word is checked against megabytes,
// kilobytes, gigabytes and bytes in that order. Words are expected to be lower-case, as textWords
// gives them.
SizeUnit sizeUnitIn(const QStringList& words) {
    for (const QString& w : words) {
        if (w == QLatin1String("mb") || w == QLatin1String("mbytes") ||
            w.startsWith(QLatin1String("megabyte")) || w == QLatin1String("mib") ||
            w == QLatin1String("мб") || w.startsWith(QLatin1String("мегабайт")) ||
            w == QLatin1String("mo"))
            return SizeUnit::Megabytes;
        if (w == QLatin1String("kb") || w == QLatin1String("kbytes") ||
            w.startsWith(QLatin1String("kilobyte")) || w == QLatin1String("kib") ||
            w == QLatin1String("кб") || w.startsWith(QLatin1String("килобайт")) ||
            w == QLatin1String("ko"))
            return SizeUnit::Kilobytes;
        if (w == QLatin1String("gb") || w.startsWith(QLatin1String("gigabyte")) ||
            w == QLatin1String("gib") || w == QLatin1String("гб"))
            return SizeUnit::Gigabytes;
        if (w == QLatin1String("bytes") || w == QLatin1String("byte") ||
            w.startsWith(QLatin1String("байт")) || w == QLatin1String("octets"))
            return SizeUnit::Bytes;
    }
    return SizeUnit::None;
}

// An option is judged only when its text, or failing that its value, is exactly one word. Single
// letters b, k, m and g map directly, and longer words go through sizeUnitIn. "Megabytes (MB)" has
// two words in its text, so its value decides.
SizeUnit optionSizeUnit(const OptionSnapshot& option) {
    QStringList words = textWords(option.text);
    if (words.size() != 1)
        words = textWords(option.value);
    if (words.size() != 1)
        return SizeUnit::None;
    if (words[0] == QLatin1String("b") || words[0] == QLatin1String("k") ||
        words[0] == QLatin1String("m") || words[0] == QLatin1String("g"))
        return words[0] == QLatin1String("b")   ? SizeUnit::Bytes
               : words[0] == QLatin1String("k") ? SizeUnit::Kilobytes
               : words[0] == QLatin1String("m") ? SizeUnit::Megabytes
                                                : SizeUnit::Gigabytes;
    return sizeUnitIn(words);
}

// Converts a byte count given as text. None and Bytes only check that it parses as an integer and
// return it trimmed, and kilobytes and megabytes use the conversion helpers with the C locale.
// Gigabytes divide by 1024 cubed and keep two decimals, so "1610612736" gives "1.50". For None,
// Bytes and Gigabytes, text that does not parse gives nullopt.
std::optional<QString> sizeInUnit(const QString& bytes, SizeUnit unit) {
    const QLocale c = QLocale::c();
    switch (unit) {
    case SizeUnit::None:
    case SizeUnit::Bytes: {
        bool ok = false;
        bytes.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return bytes.trimmed();
    }
    case SizeUnit::Kilobytes:
        return fileSizeKilobytes(bytes.trimmed(), c);
    case SizeUnit::Megabytes:
        return fileSizeMegabytes(bytes.trimmed(), c);
    case SizeUnit::Gigabytes: {
        bool ok = false;
        const qlonglong n = bytes.trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            return std::nullopt;
        return QString::number(double(n) / (1024.0 * 1024.0 * 1024.0), 'f', 2);
    }
    }
    return std::nullopt;
}

// Finds three letter runs joined by one repeated separator and rewrites them with d, m and y,
// keeping the separator. So "TT.MM.JJJJ" gives "dd.mm.yyyy" and "jj/mm/aaaa" gives "dd/mm/yyyy".
// Empty text comes back when no such pattern exists, or when the runs do not name exactly one day,
// one month and one year.
QString datePatternIn(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(
            "(?<![\\p{L}])([dDjJtTmMyYaAгГдДмМ]{1,4})([./\\- ])([dDjJtTmMyYaAгГдДмМ]{1,4})"
            "\\2([dDjJtTmMyYaAгГдДмМ]{1,4})(?![\\p{L}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    QString out;
    int day = 0, month = 0, year = 0;
    for (int part : {1, 3, 4}) {
        const QString token = m.captured(part).toLower();
        // Each run must repeat a single letter, so a mixed run such as "dm" rejects the whole
        // pattern.
        const QChar c = token[0];
        for (const QChar t : token)
            if (t != c)
                return {};
        // Letters m and м mark the month, while y, a, г and a four-letter j run mark the year.
        // Every other letter of the set, including a shorter j run, marks the day.
        QChar normal;
        if (c == QLatin1Char('m') || c == QChar(0x043C)) { // м
            normal = QLatin1Char('m');
            ++month;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('a') || c == QChar(0x0433) ||
                   (c == QLatin1Char('j') && token.size() == 4)) { // г
            normal = QLatin1Char('y');
            ++year;
        } else {
            normal = QLatin1Char('d');
            ++day;
        }
        // Years must be 2 or 4 letters long, and days and months at most 2.
        if (normal == QLatin1Char('y') && token.size() != 2 && token.size() != 4)
            return {};
        if (normal != QLatin1Char('y') && token.size() > 2)
            return {};
        if (!out.isEmpty())
            out += m.captured(2);
        out += QString(token.size(), normal);
    }
    // Only the first match in the text is examined, so a pattern such as "mm.mm.yyyy" fails here
    // and no later pattern is tried.
    if (day != 1 || month != 1 || year != 1)
        return {};
    return out;
}

// Counts days from the base date in the code, and the fraction is dropped. 0 means no date, and
// counts that land outside QDate's valid range also give nullopt.
std::optional<DateParts> dateParts(double days) {
    if (days == 0)
        return std::nullopt;
    const QDate d = QDate(1899, 12, 30).addDays(qint64(days));
    if (!d.isValid())
        return std::nullopt;
    return DateParts{d.day(), d.month(), d.year()};
}

// An empty pattern gives year-month-day with zero padding. Otherwise each run of one letter is
// rendered. d and m runs are padded to their length, so "d" leaves day 5 as "5" while "dd" makes
// "05". A yy run gives the last two year digits, any other y run gives the full year, and runs of
// any other character are copied unchanged.
QString formatDate(double days, const QString& pattern) {
    const std::optional<DateParts> parts = dateParts(days);
    if (!parts)
        return {};
    if (pattern.isEmpty())
        return QStringLiteral("%1-%2-%3")
            .arg(parts->year, 4, 10, QLatin1Char('0'))
            .arg(parts->month, 2, 10, QLatin1Char('0'))
            .arg(parts->day, 2, 10, QLatin1Char('0'));
    QString out;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        if (c == QLatin1Char('d') || c == QLatin1Char('m')) {
            const int v = c == QLatin1Char('d') ? parts->day : parts->month;
            out += QString::number(v).rightJustified(n, QLatin1Char('0'));
        } else if (c == QLatin1Char('y')) {
            out += n == 2 ? QString::number(parts->year % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(parts->year);
        } else {
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

// Looks for an enabled option whose trimmed value, then whose trimmed text, parses as the number.
// For months it also accepts option texts that name the month in any of the locales, so 3 can pick
// an option reading "Mar" whose value is not a number.
int numberOption(const QList<OptionSnapshot>& options, int number, bool month) {
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].disabled)
            continue;
        bool ok = false;
        // The ok check is needed because toInt returns 0 for text that does not parse, which would
        // otherwise match number 0.
        if (options[i].value.trimmed().toInt(&ok) == number && ok)
            return i;
    }
    for (int i = 0; i < options.size(); ++i) {
        bool ok = false;
        if (!options[i].disabled && options[i].text.trimmed().toInt(&ok) == number && ok)
            return i;
    }
    if (!month || number < 1 || number > 12)
        return -1;
    for (int i = 0; i < options.size(); ++i)
        if (!options[i].disabled && monthOfName(options[i].text) == number)
            return i;
    return -1;
}

} // namespace formfill

#include "core/formfill/smartrecognition.h"

#include "core/exchange/conversions.h"
#include "core/formfill/fieldphrases.h"
#include "core/formfill/fieldvalues.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace formfill {
namespace {

// ---------------------------------------------------------------------------
// Phrase look-up

struct PhraseIndex {
    QHash<QString, QList<int>> byFirstWord;
    QList<int> prefixFirst; // the first word matches the words it begins
    QList<int> cjk;
};

const PhraseIndex& phraseIndex() {
    static const PhraseIndex index = [] {
        PhraseIndex out;
        const QList<Phrase>& phrases = fieldPhrases();
        for (int i = 0; i < phrases.size(); ++i) {
            const Phrase& p = phrases[i];
            if (p.cjk)
                out.cjk << i;
            else if (p.words.isEmpty())
                continue;
            else if (p.words.first().endsWith(QLatin1Char('*')))
                out.prefixFirst << i;
            else
                out.byFirstWord[p.words.first()] << i;
        }
        return out;
    }();
    return index;
}

bool wordMatches(const QString& pattern, const QString& word) {
    if (pattern.endsWith(QLatin1Char('*')))
        return word.startsWith(QStringView(pattern).chopped(1));
    return pattern == word;
}

bool phraseAt(const Phrase& p, const QStringList& words, int at) {
    if (at + p.words.size() > words.size())
        return false;
    for (int k = 0; k < p.words.size(); ++k)
        if (!wordMatches(p.words[k], words[at + k]))
            return false;
    return true;
}

bool hasCjk(const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF))
            return true;
    }
    return false;
}

enum PartBit { DayBit = 1, MonthBit = 2, YearBit = 4 };

// The strongest phrase of one text.
struct CueMatch {
    Cue cue = Cue::Kind;
    FieldKind kind = FieldKind::None;
    int weight = 0;
    bool weak = false;
    bool ambiguous = false;
    QString phrase;
    int parts = 0; // PartBits of day, month and year words

    bool found() const { return weight > 0 && !ambiguous; }
};

// `code`: the words of a NAME or id, where a lone generic word says nothing
// (but a bare name or address, or anything on a selection list).
bool isWhoseKind(FieldKind k) {
    return k == FieldKind::Author || k == FieldKind::CompanyName;
}

CueMatch readCues(const QStringList& allWords, const QString& text, bool code, bool list = false) {
    // A possessive "s" ("Author's e-mail") only says whose.
    QStringList words = allWords;
    words.removeAll(QStringLiteral("s"));
    CueMatch best;
    // The strongest phrase of another kind than a person or company: in
    // "Author e-mail" or "Company phone" the person only says whose.
    CueMatch thing;
    const QList<Phrase>& phrases = fieldPhrases();
    auto consider = [&](const Phrase& p) {
        if (code && !list && p.weak && p.cue != Cue::BareName && p.cue != Cue::GenericUrl)
            return;
        if (p.cue == Cue::Day || p.cue == Cue::Month || p.cue == Cue::Year) {
            best.parts |= p.cue == Cue::Day ? DayBit : p.cue == Cue::Month ? MonthBit : YearBit;
            return;
        }
        if (p.cue == Cue::Kind && !p.weak && !isWhoseKind(p.kind)) {
            if (p.weight > thing.weight) {
                thing.cue = p.cue;
                thing.kind = p.kind;
                thing.weight = p.weight;
                thing.ambiguous = false;
                thing.phrase = p.text;
            } else if (p.weight == thing.weight && p.kind != thing.kind) {
                thing.ambiguous = true;
            }
        }
        if (p.weight > best.weight) {
            best.cue = p.cue;
            best.kind = p.kind;
            best.weight = p.weight;
            best.weak = p.weak;
            best.ambiguous = false;
            best.phrase = p.text;
        } else if (p.weight == best.weight && (p.cue != best.cue || p.kind != best.kind)) {
            best.ambiguous = true;
        }
    };
    const PhraseIndex& index = phraseIndex();
    for (int i = 0; i < words.size(); ++i) {
        const auto it = index.byFirstWord.constFind(words[i]);
        if (it != index.byFirstWord.constEnd())
            for (const int n : *it)
                if (phraseAt(phrases[n], words, i))
                    consider(phrases[n]);
        for (const int n : index.prefixFirst)
            if (phraseAt(phrases[n], words, i))
                consider(phrases[n]);
    }
    if (hasCjk(text)) {
        // Blanks spread a caption out ("缩 略 图"); they part no words.
        QString lower = text.toLower();
        lower.remove(QLatin1Char(' '));
        lower.remove(QChar(0x3000));
        for (const int n : index.cjk)
            if (lower.contains(phrases[n].text))
                consider(phrases[n]);
    }
    if (best.cue == Cue::Kind && (isWhoseKind(best.kind) || best.ambiguous) && thing.found() &&
        (isWhoseKind(best.kind) || best.weight == thing.weight)) {
        thing.parts = best.parts;
        return thing;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Names

// Splits a run-together lower-case word into known words, allowing one
// unknown leading chunk (a vendor's name); the word itself when that fails.
QStringList splitRunTogether(const QString& word) {
    const int n = int(word.size());
    if (n < 7 || n > 48 || isKnownNameWord(word))
        return {word};
    for (const QChar c : word)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return {word};
    // next[i]: the end of the longest known word at i from which the rest
    // is covered; -1 when the rest cannot be covered.
    QList<int> next(n + 1, -1);
    next[n] = n;
    for (int i = n - 3; i >= 0; --i)
        for (int j = n; j >= i + 3; --j)
            if (next[j] != -1 && isKnownNameWord(word.mid(i, j - i))) {
                next[i] = j;
                break;
            }
    for (int start = 0; start < n; ++start) {
        if (next[start] == -1)
            continue;
        QStringList out;
        if (start > 0)
            out << word.left(start);
        for (int i = start; i < n; i = next[i])
            out << word.mid(i, next[i] - i);
        return out.size() > 1 ? out : QStringList{word};
    }
    return {word};
}

bool isSubmitLike(const ElementSnapshot& e) {
    const QString type = e.type.toLower();
    return type == QLatin1String("hidden") || type == QLatin1String("submit") ||
           type == QLatin1String("button") || type == QLatin1String("reset") ||
           type == QLatin1String("image");
}

QString evidenceText(const QString& text) {
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// ---------------------------------------------------------------------------
// Reading one element

struct Reading {
    Cue cue = Cue::Kind;
    FieldKind kind = FieldKind::None;
    QString evidence;
    int parts = 0;
    QString partEvidence;
    bool fromPerson = false; // decided by what a person reads
};

struct Source {
    QString what; // "label", "name"...
    QString shown;
    QStringList words;
    bool code = false;
};

FieldKind autocompleteKind(const QString& autocomplete, Cue* cue) {
    const QStringList tokens = autocomplete.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (auto it = tokens.crbegin(); it != tokens.crend(); ++it) {
        const QString& t = *it;
        *cue = Cue::Kind;
        if (t == QLatin1String("name"))
            return FieldKind::Author;
        if (t == QLatin1String("given-name"))
            return FieldKind::AuthorFirstName;
        if (t == QLatin1String("family-name"))
            return FieldKind::AuthorLastName;
        if (t == QLatin1String("email"))
            return FieldKind::Email;
        if (t.startsWith(QLatin1String("tel")))
            return FieldKind::Phone;
        if (t == QLatin1String("street-address") || t == QLatin1String("address-line1"))
            return FieldKind::Address;
        if (t == QLatin1String("address-line2"))
            return FieldKind::Address2;
        if (t == QLatin1String("address-level2"))
            return FieldKind::City;
        if (t == QLatin1String("address-level1"))
            return FieldKind::State;
        if (t == QLatin1String("postal-code"))
            return FieldKind::Zip;
        if (t == QLatin1String("country") || t == QLatin1String("country-name"))
            return FieldKind::Country;
        if (t == QLatin1String("organization"))
            return FieldKind::CompanyName;
        if (t == QLatin1String("url")) {
            *cue = Cue::GenericUrl;
            return FieldKind::None;
        }
        if (t == QLatin1String("username")) {
            *cue = Cue::UserName;
            return FieldKind::None;
        }
        if (t == QLatin1String("current-password") || t == QLatin1String("new-password")) {
            *cue = Cue::Password;
            return FieldKind::None;
        }
    }
    *cue = Cue::Reject; // nothing said
    return FieldKind::None;
}

// Day, month or year told by a list's options.
int optionParts(const QList<OptionSnapshot>& options) {
    int numbers = 0, minimum = 1 << 30, maximum = -1, months = 0, others = 0;
    for (const OptionSnapshot& o : options) {
        if (o.value.trimmed().isEmpty() && o.text.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int v = o.text.trimmed().toInt(&ok);
        if (ok) {
            ++numbers;
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        } else if (monthOfName(o.text) > 0) {
            ++months;
        } else {
            ++others;
        }
    }
    if (months >= 12 && others <= 1)
        return MonthBit;
    if (others > 1 || numbers < 12)
        return 0;
    if (minimum >= 1 && maximum == 12 && numbers == 12)
        return MonthBit;
    if (minimum >= 1 && maximum >= 28 && maximum <= 31)
        return DayBit;
    if (minimum >= 1900 && maximum <= 2100)
        return YearBit;
    return 0;
}

bool isUrlKind(FieldKind k) {
    switch (k) {
    case FieldKind::PadFile:
    case FieldKind::CompanyHomePage:
    case FieldKind::ProductHomePage:
    case FieldKind::Download:
    case FieldKind::DownloadURL2:
    case FieldKind::Screenshot:
    case FieldKind::Icon:
    case FieldKind::Order:
        return true;
    default:
        return false;
    }
}

Reading readElement(const ElementSnapshot& e, const QStringList& stripped,
                    const QStringList& fullName) {
    QList<Source> person;
    auto addPerson = [&](const char* what, const QString& text, int limit) {
        if (!text.isEmpty() && text.size() <= limit)
            person.append({QString::fromLatin1(what), text, textWords(text), false});
    };
    addPerson("label", e.labels, 200);
    addPerson("aria-label", e.ariaLabel, 120);
    addPerson("caption", e.caption, 80);
    addPerson("title", e.title, 80);
    addPerson("placeholder", e.placeholder, 40);

    Reading r;
    const bool list = e.tag.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
    const QString shownName =
        stripped == fullName || stripped.isEmpty()
            ? e.name
            : QStringLiteral("%1 (read as: %2)").arg(e.name, stripped.join(QLatin1Char(' ')));
    const QStringList idWords = nameWords(e.id);

    // A captcha or a password said anywhere keeps the field from being written.
    QList<Source> all = person;
    all.append({QStringLiteral("name"), shownName, stripped, true});
    all.append({QStringLiteral("id"), e.id, idWords, true});
    for (const Source& s : all) {
        const CueMatch m = readCues(s.words, s.shown, s.code);
        r.parts |= m.parts;
        if (m.parts && r.partEvidence.isEmpty())
            r.partEvidence = s.what + QStringLiteral(": ") + evidenceText(s.shown);
        if (m.found() && (m.cue == Cue::Captcha || m.cue == Cue::Password)) {
            r.cue = m.cue;
            r.evidence = s.what + QStringLiteral(": ") + evidenceText(s.shown);
            return r;
        }
    }

    CueMatch personMatch;
    QString personEvidence;
    for (const Source& s : person) {
        const CueMatch m = readCues(s.words, s.shown, false);
        if (m.found()) {
            personMatch = m;
            personEvidence = s.what + QStringLiteral(": ") + evidenceText(s.shown);
            break;
        }
    }

    CueMatch codeMatch;
    QString codeEvidence;
    if (!stripped.isEmpty()) {
        codeMatch = readCues(stripped, e.name, true, list);
        codeEvidence = QStringLiteral("name: ") + shownName;
        const bool weakResult = !codeMatch.found() || codeMatch.cue == Cue::BareName ||
                                codeMatch.cue == Cue::GenericUrl;
        if (weakResult && stripped != fullName) {
            const CueMatch whole = readCues(fullName, e.name, true, list);
            if (whole.found() && whole.cue == Cue::Kind) {
                codeMatch = whole;
                codeEvidence = QStringLiteral("name: ") + e.name;
            }
        }
    }
    if (!codeMatch.found() && !stripped.isEmpty() &&
        e.type.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0) {
        // An address field named by a lone word ("download").
        const CueMatch lone = readCues(stripped, e.name, true, true);
        if (lone.found() && lone.cue == Cue::Kind && isUrlKind(lone.kind))
            codeMatch = lone;
    }
    if (!codeMatch.found() && !idWords.isEmpty()) {
        codeMatch = readCues(idWords, e.id, true, list);
        codeEvidence = QStringLiteral("id: ") + e.id;
    }
    Cue autoCue = Cue::Reject;
    const FieldKind autoKind = autocompleteKind(e.autocomplete, &autoCue);
    const bool autoFound = autoCue != Cue::Reject;

    auto take = [&r](const CueMatch& m, const QString& evidence, bool fromPerson) {
        r.cue = m.cue;
        r.kind = m.kind;
        r.evidence = evidence;
        r.fromPerson = fromPerson;
    };
    const bool personVague = personMatch.found() && (personMatch.cue == Cue::BareName ||
                                                     personMatch.cue == Cue::GenericUrl);
    const bool codeStrong = codeMatch.found() && codeMatch.cue == Cue::Kind && !codeMatch.weak;
    // "Address" (adresse, 地址) is a street or a web address: a name that
    // says which address decides.
    const bool addressByName = personMatch.found() && personMatch.cue == Cue::Kind &&
                               personMatch.kind == FieldKind::Address && codeStrong &&
                               isUrlKind(codeMatch.kind);
    // A name that rules the field out ("image_filename", "name_link",
    // "metadata_author", "token") outweighs a one-word label ("Icon",
    // "Author") and any label asking for an address: a file name or a link's
    // text is not an address.
    const bool personOneWord =
        !personMatch.phrase.contains(QLatin1Char(' ')) && !hasCjk(personMatch.phrase);
    const bool nameRulesOut = personMatch.found() && personMatch.cue == Cue::Kind &&
                              codeMatch.found() && codeMatch.cue == Cue::Reject &&
                              (personOneWord || isUrlKind(personMatch.kind));
    if (nameRulesOut) {
        take(codeMatch, codeEvidence, false);
    } else if (personMatch.found() && !(personVague && codeStrong) && !addressByName) {
        take(personMatch, personEvidence, true);
    } else if (autoFound) {
        r.cue = autoCue;
        r.kind = autoKind;
        r.evidence = QStringLiteral("autocomplete: ") + e.autocomplete;
    } else if (codeMatch.found()) {
        take(codeMatch, codeEvidence, false);
    } else {
        const QString type = e.type.toLower();
        if (type == QLatin1String("email")) {
            r.kind = FieldKind::Email;
            r.evidence = QStringLiteral("type: email");
        } else if (type == QLatin1String("tel")) {
            r.kind = FieldKind::Phone;
            r.evidence = QStringLiteral("type: tel");
        } else if (type == QLatin1String("search")) {
            r.cue = Cue::Search;
            r.evidence = QStringLiteral("type: search");
        }
    }
    if (e.tag.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0) {
        const int parts = optionParts(e.options);
        if (parts) {
            r.parts = parts;
            r.partEvidence = QStringLiteral("options: ") + evidenceText(e.options.last().text);
        } else if (!e.options.isEmpty() && isPlaceholderOption(e.options.first())) {
            const CueMatch m = readCues(textWords(e.options.first().text), QString(), false);
            if (m.parts) {
                r.parts = m.parts;
                r.partEvidence = QStringLiteral("option: ") + e.options.first().text;
            }
        }
    }
    return r;
}

bool isListKind(FieldKind k) {
    switch (k) {
    case FieldKind::LicenceType:
    case FieldKind::SubmitType:
    case FieldKind::Category:
    case FieldKind::Platforms:
    case FieldKind::Country:
    case FieldKind::State:
    case FieldKind::DateDay:
    case FieldKind::DateMonth:
    case FieldKind::DateYear:
    case FieldKind::SizeUnit:
        return true;
    default:
        return false;
    }
}

bool isProductKind(FieldKind k) {
    switch (k) {
    case FieldKind::Version:
    case FieldKind::ShortDesc:
    case FieldKind::LongDesc:
    case FieldKind::Download:
    case FieldKind::Platforms:
    case FieldKind::LicenceType:
    case FieldKind::FileSize:
    case FieldKind::Category:
    case FieldKind::PadFile:
    case FieldKind::Requirements:
    case FieldKind::Screenshot:
    case FieldKind::Keywords:
        return true;
    default:
        return false;
    }
}

bool isPersonKind(FieldKind k) {
    return k == FieldKind::Author || k == FieldKind::AuthorFirstName ||
           k == FieldKind::AuthorLastName;
}

// The per-element work of the smart decision.
struct Work {
    const ElementSnapshot* e = nullptr;
    QString tag;  // upper case
    QString type; // lower case
    bool select = false;
    bool fillable = false; // an element the fill may write
    Reading reading;
    FieldDecision decision;
    SizeUnit unit = SizeUnit::None;
};

QString formatSeparatorless(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QStringList nameWords(const QString& name) {
    QString spaced;
    spaced.reserve(name.size() + 8);
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0) {
            const QChar p = name[i - 1];
            const bool lowerToUpper = p.isLower() && c.isUpper();
            const bool acronymEnd =
                p.isUpper() && c.isUpper() && i + 1 < name.size() && name[i + 1].isLower();
            if (lowerToUpper || acronymEnd)
                spaced += QLatin1Char(' ');
        }
        spaced += c;
    }
    QStringList out;
    for (const QString& w : textWords(spaced))
        out << splitRunTogether(w);
    return out;
}

QList<QStringList> strippedNameWords(const Snapshot& snapshot) {
    QList<QStringList> words;
    words.reserve(snapshot.elements.size());
    for (const ElementSnapshot& e : snapshot.elements)
        words << nameWords(e.name);
    QHash<int, QList<int>> byForm;
    for (int i = 0; i < snapshot.elements.size(); ++i)
        if (!words[i].isEmpty() && !isSubmitLike(snapshot.elements[i]))
            byForm[snapshot.elements[i].form] << i;
    QList<QStringList> out = words;
    for (auto it = byForm.cbegin(); it != byForm.cend(); ++it) {
        const QList<int>& members = *it;
        if (members.size() < 3)
            continue;
        int shortest = 1 << 30;
        for (const int i : members)
            shortest = std::min(shortest, int(words[i].size()));
        int prefix = 0;
        while (prefix < shortest - 1) {
            bool same = true;
            for (const int i : members)
                same = same && words[i][prefix] == words[members.first()][prefix];
            if (!same)
                break;
            ++prefix;
        }
        int suffix = 0;
        while (prefix + suffix < shortest - 1) {
            bool same = true;
            const QStringList& first = words[members.first()];
            for (const int i : members)
                same = same &&
                       words[i][words[i].size() - 1 - suffix] == first[first.size() - 1 - suffix];
            if (!same)
                break;
            ++suffix;
        }
        if (prefix == 0 && suffix == 0)
            continue;
        for (const int i : members)
            out[i] = words[i].mid(prefix, words[i].size() - prefix - suffix);
    }
    return out;
}

QList<FieldDecision> smartDecisions(const Snapshot& snapshot, const EditorTexts& texts) {
    const QList<QStringList> stripped = strippedNameWords(snapshot);
    QList<Work> work(snapshot.elements.size());

    // 1. Each element on its own.
    for (int i = 0; i < snapshot.elements.size(); ++i) {
        const ElementSnapshot& e = snapshot.elements[i];
        Work& w = work[i];
        w.e = &e;
        w.tag = asciiUpper(e.tag);
        w.type = e.type.toLower();
        w.select = w.tag == QLatin1String("SELECT");
        w.decision.element = i;
        FieldDecision& d = w.decision;
        if (w.tag != QLatin1String("INPUT") && w.tag != QLatin1String("TEXTAREA") && !w.select)
            continue;
        if (w.type == QLatin1String("hidden")) {
            d.reason = QStringLiteral("hidden");
            continue;
        }
        if (w.type == QLatin1String("file")) {
            d.reason = QStringLiteral("file input");
            continue;
        }
        if (w.type == QLatin1String("password")) {
            d.reason = QStringLiteral("password");
            continue;
        }
        if (w.tag == QLatin1String("INPUT") && !e.textEdit && w.type != QLatin1String("date"))
            continue;
        if (!e.visible) {
            d.reason = QStringLiteral("not visible");
            continue;
        }
        w.fillable = true;
        w.reading = readElement(e, stripped[i], nameWords(e.name));
        d.evidence = w.reading.evidence;
        switch (w.reading.cue) {
        case Cue::Captcha:
            d.reason = QStringLiteral("captcha");
            break;
        case Cue::Password:
            d.reason = QStringLiteral("password");
            break;
        case Cue::Search:
            d.reason = QStringLiteral("search box");
            break;
        case Cue::UserName:
            d.reason = QStringLiteral("user name");
            break;
        case Cue::Reject:
            d.reason = QStringLiteral("asks for something the record does not hold");
            break;
        case Cue::GenericUrl:
            d.reason = QStringLiteral("which address is not said");
            break;
        case Cue::Kind:
            d.kind = w.reading.kind;
            break;
        default:
            break;
        }
        if (w.type == QLatin1String("search") && d.reason.isEmpty()) {
            d.kind = FieldKind::None;
            d.reason = QStringLiteral("search box");
        }
    }

    // 2. What each form says as a whole.
    QHash<int, QList<int>> forms;
    for (int i = 0; i < work.size(); ++i)
        if (work[i].tag == QLatin1String("INPUT") || work[i].tag == QLatin1String("TEXTAREA") ||
            work[i].select)
            forms[snapshot.elements[i].form] << i;

    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        const QList<int>& members = *it;

        // A log-in form: its only text fields a user name and a password.
        int passwords = 0, textFields = 0;
        for (const int i : members) {
            const Work& w = work[i];
            if (!w.e->visible || w.type == QLatin1String("hidden") || w.select)
                continue;
            if (w.type == QLatin1String("password"))
                ++passwords;
            else if (w.e->textEdit || w.tag == QLatin1String("TEXTAREA"))
                ++textFields;
        }
        if (passwords > 0 && textFields <= 1) {
            for (const int i : members) {
                work[i].decision.kind = FieldKind::None;
                work[i].decision.reason = QStringLiteral("log-in form");
                work[i].fillable = false;
            }
            continue;
        }
        // A form of one text field (a newsletter, a search) takes at most an
        // address: a PAD file or download is sometimes submitted alone.
        if (it.key() >= 0 && passwords == 0 && textFields == 1) {
            for (const int i : members) {
                Work& w = work[i];
                if (!w.fillable || w.select || w.decision.kind == FieldKind::None ||
                    isUrlKind(w.decision.kind))
                    continue;
                w.decision.reason = QStringLiteral("a form of one field");
            }
        }

        // Day, month and year fields side by side.
        for (int k = 0; k < members.size(); ++k) {
            Work& w = work[members[k]];
            const int part = w.reading.parts;
            if (!w.fillable || (part != DayBit && part != MonthBit && part != YearBit) ||
                w.reading.cue == Cue::Reject)
                continue;
            if (w.decision.kind != FieldKind::None && w.decision.kind != FieldKind::FileDate)
                continue;
            bool partner = false, ruledOut = false;
            for (int j = std::max(0, k - 3); j < std::min(int(members.size()), k + 4); ++j) {
                const int other = work[members[j]].reading.parts;
                // A part captioned "Created" or "Expires" rules out its neighbours.
                ruledOut =
                    ruledOut || (j != k && other && work[members[j]].reading.cue == Cue::Reject);
                partner = partner ||
                          (j != k && (other == DayBit || other == MonthBit || other == YearBit) &&
                           other != part);
            }
            if (!partner || ruledOut)
                continue;
            w.decision.kind = part == DayBit     ? FieldKind::DateDay
                              : part == MonthBit ? FieldKind::DateMonth
                                                 : FieldKind::DateYear;
            w.decision.evidence = w.reading.partEvidence;
            w.decision.reason.clear();
        }

        bool hasAuthor = false, hasProductName = false, hasProduct = false, hasAddress2 = false;
        for (const int i : members) {
            const FieldKind k = work[i].decision.kind;
            hasAuthor = hasAuthor || isPersonKind(k);
            hasProductName = hasProductName || k == FieldKind::ProductName;
            hasProduct = hasProduct || isProductKind(k);
            hasAddress2 = hasAddress2 || k == FieldKind::Address2;
        }

        for (int k = 0; k < members.size(); ++k) {
            Work& w = work[members[k]];
            if (!w.fillable || w.reading.cue != Cue::BareName || !w.decision.reason.isEmpty())
                continue;
            // A bare "Name": the fieldset's legend, else the rest of the form.
            const CueMatch legend = readCues(textWords(w.e->legend), w.e->legend, false);
            if (legend.found() && legend.cue == Cue::Kind && !legend.weak &&
                (isPersonKind(legend.kind) || legend.kind == FieldKind::CompanyName ||
                 legend.kind == FieldKind::Email)) {
                w.decision.kind = FieldKind::Author;
                w.decision.evidence += QStringLiteral(" (legend: %1)").arg(w.e->legend);
            } else if (legend.found() && legend.cue == Cue::Kind && !legend.weak &&
                       (legend.kind == FieldKind::ProductName || isProductKind(legend.kind))) {
                w.decision.kind = FieldKind::ProductName;
                w.decision.evidence += QStringLiteral(" (legend: %1)").arg(w.e->legend);
            } else if (hasAuthor) {
                w.decision.kind = FieldKind::ProductName;
                w.decision.evidence += QStringLiteral(" (the form has an author field)");
            } else if (hasProductName) {
                w.decision.kind = FieldKind::Author;
                w.decision.evidence += QStringLiteral(" (the form has a program name field)");
            } else if (hasProduct) {
                w.decision.kind = FieldKind::ProductName;
                w.decision.evidence += QStringLiteral(" (a form about a program)");
            } else {
                w.decision.kind = FieldKind::Author;
                w.decision.evidence += QStringLiteral(" (a form about a person)");
            }
        }

        // A numbered series (TITLE1..TITLE5): its first member only.
        // The number may stand inside the name ("mirror2link").
        static const QRegularExpression numbered(QStringLiteral("^(.*\\D)(\\d+)(\\D*)$"));
        QHash<QString, QList<QPair<int, int>>> series; // base+kind -> (number, element)
        for (const int i : members) {
            const Work& w = work[i];
            if (!w.fillable || w.decision.kind == FieldKind::None)
                continue;
            const QRegularExpressionMatch m = numbered.match(w.e->name);
            if (!m.hasMatch())
                continue;
            const QString key = m.captured(1).toLower() + QLatin1Char('#') +
                                m.captured(3).toLower() + QLatin1Char('#') +
                                QString::number(int(w.decision.kind));
            series[key] << qMakePair(m.captured(2).toInt(), i);
        }
        for (auto s = series.begin(); s != series.end(); ++s) {
            QList<QPair<int, int>>& list = *s;
            if (list.size() < 2)
                continue;
            std::sort(list.begin(), list.end());
            for (int n = 1; n < list.size(); ++n) {
                FieldDecision& d = work[list[n].second].decision;
                if (n == 1 && d.kind == FieldKind::Download) {
                    d.kind = FieldKind::DownloadURL2;
                    d.evidence += QStringLiteral(" (second of a numbered series)");
                } else if (n == 1 && d.kind == FieldKind::Address) {
                    d.kind = FieldKind::Address2;
                    d.evidence += QStringLiteral(" (second of a numbered series)");
                    hasAddress2 = true;
                } else {
                    d.reason = QStringLiteral("later member of a numbered series");
                }
            }
        }

        // A list right after a text field of the same kind only helps to fill
        // that field (a platform picker beside the platform text): the text
        // field takes the value, the list keeps its choice.
        for (int k = 1; k < members.size(); ++k) {
            Work& list = work[members[k]];
            const Work& field = work[members[k - 1]];
            if (list.select && list.fillable && list.decision.reason.isEmpty() &&
                list.decision.kind != FieldKind::None && field.fillable && !field.select &&
                field.decision.reason.isEmpty() && field.decision.kind == list.decision.kind)
                list.decision.reason = QStringLiteral("helps to fill the field before it");
        }

        // Two descriptions and no summary ("Description", then "Details"):
        // the first is the short one.
        QList<int> longs;
        bool hasShort = false;
        for (const int i : members) {
            const Work& w = work[i];
            if (!w.fillable || !w.decision.reason.isEmpty())
                continue;
            hasShort = hasShort || w.decision.kind == FieldKind::ShortDesc;
            if (w.decision.kind == FieldKind::LongDesc && w.tag == QLatin1String("TEXTAREA"))
                longs << i;
        }
        if (!hasShort && longs.size() == 2) {
            work[longs.first()].decision.kind = FieldKind::ShortDesc;
            work[longs.first()].decision.evidence +=
                QStringLiteral(" (the first of two descriptions)");
        }

        // A unit list beside a size field.
        for (int k = 0; k < members.size(); ++k) {
            Work& w = work[members[k]];
            if (!w.fillable || w.decision.kind != FieldKind::FileSize || w.select)
                continue;
            QStringList words;
            for (const QString& t : {w.e->labels, w.e->caption, w.e->after, w.e->title,
                                     w.e->placeholder, w.e->ariaLabel})
                words << textWords(t);
            words << stripped[members[k]];
            w.unit = sizeUnitIn(words);
            for (const int j : {k + 1, k - 1}) {
                if (j < 0 || j >= members.size())
                    continue;
                Work& list = work[members[j]];
                if (!list.select || !list.e->visible)
                    continue;
                QList<int> units;
                int usable = 0;
                for (int o = 0; o < list.e->options.size(); ++o) {
                    if (isPlaceholderOption(list.e->options[o]))
                        continue;
                    ++usable;
                    if (optionSizeUnit(list.e->options[o]) != SizeUnit::None)
                        units << o;
                }
                if (usable < 2 || units.size() != usable)
                    continue;
                bool ok = false;
                const qlonglong bytes = texts[Field::FileSize].trimmed().toLongLong(&ok);
                if (!ok)
                    break;
                auto find = [&](SizeUnit u) {
                    for (const int o : units)
                        if (optionSizeUnit(list.e->options[o]) == u)
                            return o;
                    return -1;
                };
                int chosen = -1;
                if (bytes >= 1024 * 1024)
                    chosen = find(SizeUnit::Megabytes);
                if (chosen < 0 && bytes >= 1024)
                    chosen = find(SizeUnit::Kilobytes);
                if (chosen < 0)
                    chosen = find(SizeUnit::Bytes);
                if (chosen < 0)
                    chosen = units.first();
                w.unit = optionSizeUnit(list.e->options[chosen]);
                list.decision.kind = FieldKind::SizeUnit;
                list.decision.reason.clear();
                list.decision.evidence = QStringLiteral("unit list beside the size field");
                list.decision.item = {list.e->index, list.e->tag,
                                      list.e->name,  list.e->options[chosen].value,
                                      true,          {}};
                list.decision.write = true;
                break;
            }
        }

        // 3. The values.
        for (const int i : members) {
            Work& w = work[i];
            FieldDecision& d = w.decision;
            if (!w.fillable || d.kind == FieldKind::None || !d.reason.isEmpty() ||
                d.kind == FieldKind::SizeUnit)
                continue;
            const ElementSnapshot& e = *w.e;
            if (w.select) {
                if (!isListKind(d.kind)) {
                    d.kind = FieldKind::None;
                    continue;
                }
                d.item = {e.index, e.tag, e.name, {}, true, {}};
                if (e.options.isEmpty()) {
                    // Options unknown: the page chooses the option of this value.
                    d.item.value = fieldValue(d.kind, w.tag, texts);
                    d.write = true;
                    continue;
                }
                QList<int> chosen;
                const std::optional<DateParts> parts = dateParts(texts.fileDate);
                switch (d.kind) {
                case FieldKind::Platforms:
                    chosen = platformOptions(e.options, texts[Field::Platforms], e.multiple);
                    break;
                case FieldKind::Category:
                    chosen << categoryOption(e.options, texts[Field::Category]);
                    break;
                case FieldKind::DateDay:
                case FieldKind::DateMonth:
                case FieldKind::DateYear:
                    if (parts)
                        chosen << numberOption(e.options,
                                               d.kind == FieldKind::DateDay     ? parts->day
                                               : d.kind == FieldKind::DateMonth ? parts->month
                                                                                : parts->year,
                                               d.kind == FieldKind::DateMonth);
                    break;
                default:
                    chosen << matchOption(e.options, fieldValue(d.kind, w.tag, texts));
                    break;
                }
                chosen.removeAll(-1);
                if (chosen.isEmpty()) {
                    d.reason = QStringLiteral("no option matches");
                    continue;
                }
                d.item.value = e.options[chosen.first()].value;
                if (e.multiple)
                    for (const int o : chosen)
                        d.item.selectValues << e.options[o].value;
                d.write = true;
                continue;
            }

            // Inputs and text areas.
            if (d.kind == FieldKind::LongDesc &&
                (w.tag == QLatin1String("INPUT") || (e.maxLength > 0 && e.maxLength <= 300)))
                d.kind = FieldKind::ShortDesc;
            if (w.type == QLatin1String("url") && !isUrlKind(d.kind)) {
                d.reason = QStringLiteral("asks for an address");
                continue;
            }
            // What the field holds tells whether it takes an address.
            const QString held = e.value.trimmed();
            const bool holdsAddress = held.startsWith(QLatin1String("http://")) ||
                                      held.startsWith(QLatin1String("https://")) ||
                                      held.startsWith(QLatin1String("www."));
            if (holdsAddress && !isUrlKind(d.kind)) {
                d.reason = QStringLiteral("holds an address");
                continue;
            }
            if (!held.isEmpty() && !holdsAddress && isUrlKind(d.kind) &&
                !held.contains(QLatin1Char('/')) && !held.contains(QLatin1Char('.'))) {
                d.reason = QStringLiteral("holds a text, not an address");
                continue;
            }
            if (w.type == QLatin1String("email") && d.kind != FieldKind::Email) {
                d.kind = FieldKind::Email;
                d.evidence += QStringLiteral(" (type: email)");
            }
            QString value;
            switch (d.kind) {
            case FieldKind::FileSize: {
                const std::optional<QString> size = sizeInUnit(texts[Field::FileSize], w.unit);
                if (w.unit == SizeUnit::None)
                    value = texts[Field::FileSize];
                else if (size)
                    value = *size;
                else if (!texts[Field::FileSize].isEmpty()) {
                    d.reason = QStringLiteral("the size is not a byte count");
                    continue;
                }
                break;
            }
            case FieldKind::FileDate: {
                QString pattern;
                if (w.type != QLatin1String("date"))
                    for (const QString& t :
                         {e.placeholder, e.caption, e.labels, e.after, e.title, e.ariaLabel})
                        if (pattern.isEmpty())
                            pattern = datePatternIn(t);
                value = formatDate(texts.fileDate, pattern);
                break;
            }
            case FieldKind::DateDay:
            case FieldKind::DateMonth:
            case FieldKind::DateYear: {
                const std::optional<DateParts> parts = dateParts(texts.fileDate);
                if (!parts)
                    break;
                const bool twoDigits =
                    e.maxLength == 2 ||
                    e.placeholder.compare(QLatin1String("dd"), Qt::CaseInsensitive) == 0 ||
                    e.placeholder.compare(QLatin1String("mm"), Qt::CaseInsensitive) == 0;
                if (d.kind == FieldKind::DateYear)
                    value = e.maxLength == 2 ? formatSeparatorless(parts->year % 100, 2)
                                             : QString::number(parts->year);
                else
                    value = formatSeparatorless(d.kind == FieldKind::DateDay ? parts->day
                                                                             : parts->month,
                                                twoDigits ? 2 : 1);
                break;
            }
            case FieldKind::AuthorFirstName:
            case FieldKind::AuthorLastName:
                if (!texts[Field::Author].trimmed().isEmpty()) {
                    const AuthorName n = splitAuthor(texts[Field::Author]);
                    value = d.kind == FieldKind::AuthorFirstName ? n.first : n.last;
                }
                break;
            case FieldKind::Address:
                value = texts[Field::Address1];
                if (!hasAddress2 && !texts[Field::Address2].isEmpty())
                    value += (value.isEmpty() ? QString() : QStringLiteral(", ")) +
                             texts[Field::Address2];
                break;
            default:
                value = fieldValue(d.kind, w.tag, texts);
                break;
            }
            if (value.isEmpty()) {
                d.reason = emptyInRecordReason();
                continue;
            }
            if (e.maxLength > 0 && value.size() > e.maxLength &&
                (d.kind == FieldKind::ShortDesc || d.kind == FieldKind::LongDesc ||
                 d.kind == FieldKind::Requirements || d.kind == FieldKind::Limitations ||
                 d.kind == FieldKind::Keywords)) {
                value = trimToLength(value, e.maxLength).trimmed();
                if (d.kind == FieldKind::Keywords && value.contains(QLatin1Char(',')))
                    value = value.left(value.lastIndexOf(QLatin1Char(',')));
            }
            d.item = {e.index, e.tag, e.name, value, false, {}};
            d.write = true;
            d.counted = true;
        }

        // A split date is set whole or not at all: a day and a month beside
        // a year that cannot be set make a date nobody meant.
        bool datePartFailed = false;
        for (const int i : members) {
            const FieldDecision& d = work[i].decision;
            datePartFailed = datePartFailed ||
                             ((d.kind == FieldKind::DateDay || d.kind == FieldKind::DateMonth ||
                               d.kind == FieldKind::DateYear) &&
                              work[i].fillable && !d.write);
        }
        if (datePartFailed)
            for (const int i : members) {
                FieldDecision& d = work[i].decision;
                if ((d.kind == FieldKind::DateDay || d.kind == FieldKind::DateMonth ||
                     d.kind == FieldKind::DateYear) &&
                    d.write) {
                    d.write = false;
                    d.counted = false;
                    d.reason = QStringLiteral("another part of the date cannot be set");
                }
            }
    }

    QList<FieldDecision> out;
    out.reserve(work.size());
    for (const Work& w : work)
        out << w.decision;
    return out;
}

} // namespace formfill

// The phrases a person reads beside a form field, per thing the field asks
// for, in the languages download sites are written in. The smart
// recognition looks these up in labels, captions, titles, placeholders and
// the words of names and ids.
#pragma once

#include "core/formfill/fieldrules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace formfill {

// What a phrase says about a field.
enum class Cue {
    Kind,       // the field asks for `kind`
    BareName,   // a bare "Name": the program's or the person's, by the form
    GenericUrl, // an address without saying which
    Reject,     // the field asks for something the record does not hold
    Captcha,    // a captcha or verification field
    Search,     // a search box
    UserName,   // a log-in user name
    Password,   // a password typed into a text field
    Day,        // one part of a date asked in separate fields
    Month,
    Year,
};

struct Phrase {
    Cue cue = Cue::Kind;
    FieldKind kind = FieldKind::None;
    QStringList words; // lower case; a word ending in '*' matches a word it begins
    QString text;      // the phrase as written, for CJK phrases matched inside text
    bool cjk = false;  // written in Chinese or Japanese: matched as a substring
    bool weak = false; // a lone generic word: loses to any other phrase
    int weight = 0;    // longer phrases are more specific
};

// Every phrase, parsed once.
const QList<Phrase>& fieldPhrases();

// Whether `word` (lower case, Latin letters) is a word of some phrase or a
// word names are commonly made of; used to split run-together names.
bool isKnownNameWord(const QString& word);

} // namespace formfill

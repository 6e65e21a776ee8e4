// The corpus of real submission forms: the one product every page is filled
// with, the ground truth of each page (what a person would leave in each
// element), and the scoring of a fill against it. Pure functions, so that
// the scoring itself has a test of its own.
#pragma once

#include "core/records/editortexts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace formcorpus {

// The corpus product (record field name -> text, FileDate as YYYY-MM-DD) as
// the editor's texts: FileDate becomes the date control's day count. Nothing
// when the text is not such an object or names a field the record lacks.
std::optional<EditorTexts> productTexts(const QByteArray& json, QString* error);

// What a person would leave in one element. `stays`: as the page had it.
// Otherwise any of `alternatives`, each the values the element holds: one
// text, or the chosen option values of a multiple list.
struct Expectation {
    bool stays = true;
    QList<QStringList> alternatives;
};

struct TruthEntry {
    QString key; // "name:<NAME>", "id:<id>" or "index:<n>"
    Expectation expect;
    // Entries of one group are chosen together: a size and its unit list
    // are right only with the same alternative in each.
    QString group;
};

// A page's ground truth: {"fields": [{"key": K, "expect": E}, ...]} with E
// null, a string, an array of strings (a multiple list) or {"any": [...]}
// of those, and an optional "group" name.
std::optional<QList<TruthEntry>> parseTruth(const QByteArray& json, QString* error);

// One input, text area or select of a page, as read back from it: for a
// select the chosen option values, for a check box or radio button its value
// when checked and "" when not, otherwise the value.
struct PageElement {
    QString tag;  // "input", "textarea", "select"
    QString type; // the input's type, empty for the others
    QString name;
    QString id;
    QStringList values;
};

// The position of the element `key` names among `elements`, or -1 when no
// element or more than one answers to it.
int elementForKey(const QList<PageElement>& elements, const QString& key);

enum class Outcome {
    Right,             // the expected value is there
    Wrong,             // something else than expected, and not what the page had
    Missed,            // left as the page had it, though a person would change it
    WrittenShouldStay, // a person would leave it, and it changed
    Stayed,            // a person would leave it, and it was left
};

// Compares what an element held before and after the fill with the
// expectation. Text areas are compared with their line ends made "\n";
// a multiple list's values in any order.
Outcome scoreElement(const Expectation& expect, const QStringList& before, const QStringList& after,
                     bool textArea);

// One outcome per entry of `truth`, given what each entry's element held
// before and after the fill and whether it is a text area. Members of a
// group whose values agree on no one alternative are not right: wrong when
// they changed, missed when they did not.
QList<Outcome> scorePage(const QList<TruthEntry>& truth, const QList<QStringList>& before,
                         const QList<QStringList>& after, const QList<bool>& textArea);

struct Score {
    int toFill = 0; // elements a person would change
    int right = 0;
    int wrong = 0;
    int missed = 0;
    int writtenShouldStay = 0;

    void add(Outcome outcome);
    Score& operator+=(const Score& other);
};

// "to fill 12: right 5 (41.7%), wrong 1 (8.3%), missed 6 (50.0%);
// written that should stay empty 0"
QString scoreText(const Score& score);

} // namespace formcorpus

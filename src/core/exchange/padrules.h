// The rules of the PAD 4.0 format: one regular expression per element,
// read at run time from the format's own machine-readable description
// (bundled as :/pad/pad_spec.xml), and the check of a PAD file against them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

struct PadRule {
    QString name;          // the element's name, "Program_Release_Month"
    QString path;          // "XML_DIZ_INFO/Program_Info/Program_Release_Month"
    QString title;         // "Release month"
    QString documentation; // "2 digits 01-12"
    QString pattern;       // as the description writes it, entities decoded
    QRegularExpression regex;

    // An empty pattern places no constraint on the element.
    bool constrains() const { return !pattern.isEmpty(); }
    bool accepts(const QString& value) const;
};

// The description's pattern as a QRegularExpression pattern. The patterns
// are written for .NET and PCRE: they end in \Z, which there allows one
// final line break; values are whole element texts, so the end is made
// absolute (\z). Every other construct they use (\xHH, \d, escaped
// punctuation, ranges) means the same to QRegularExpression. An empty
// pattern stays empty.
QString padRegexPattern(const QString& described);

// The rules of a description file's text; empty when it holds none or
// is not well-formed.
QList<PadRule> parsePadRules(const QByteArray& description);

// The rules of the bundled PAD 4.0 description, read once.
const QList<PadRule>& padRules40();

// The value of the element at `path` ("XML_DIZ_INFO/Company_Info/Country")
// in a PAD file's text: each container of the path narrows the search to
// its own start and end tag; the element is then read as the importer reads
// it (entities decoded, trimmed). Empty when an element of the path is
// missing; `found` tells which.
QString padValueAt(const QString& fileText, const QString& path, bool* found = nullptr);

struct PadRuleFailure {
    QString name;
    QString title;
    QString value;
    QString documentation;
};

// Every rule the file's text breaks, in the description's order. A
// missing element counts as empty, unless `skipMissing` is set: then only
// the elements the file has are judged.
QList<PadRuleFailure> checkPadRules(const QList<PadRule>& rules, const QString& fileText,
                                    bool skipMissing = false);

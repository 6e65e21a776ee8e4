// The fixed list of platform names a product can be marked for, and the
// rules that move the platforms field to and from a choice of them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dialogs;

// The 44 names, in the order they are offered.
const QStringList& platformNames();

// Which names the field already mentions: a name counts when it occurs
// anywhere in `fieldText`, with case, so "Windows 10 x64" also marks
// "Windows 10". One flag per name of platformNames().
QList<bool> platformsNamedIn(const QString& fieldText);

// The checked names (one flag per name) as the field's text: in list
// order, separated by commas, at most 99 characters. A name that does not
// fit is skipped and counted; a later, shorter one may still fit.
struct PlatformsChoice {
    QString text;
    int skipped = 0;
};
PlatformsChoice platformsText(const QList<bool>& checked);

// "Warning: Too many platforms were checked." and the number skipped.
QString tooManyPlatformsCheckedMessage(int skipped);

// The text for the field once the user pressed Ok: platformsText(), with
// the warning shown when names were skipped.
QString acceptPlatformsChoice(const QList<bool>& checked, Dialogs& dialogs);

// The operating system names of the PAD 4.0 list, in its order. It has
// "iPad", which the 44 lack, and no name for Windows 8.1, 10 or 11.
const QStringList& pad40PlatformNames();

// True when `piece` is one of the 44 names or of the PAD 4.0 list,
// compared without regard to the case of the ASCII letters; blanks count.
bool isKnownPlatform(const QString& piece);

// The names of a platforms text read as the PAD rules read it: known names
// separated by any run of commas and blanks. Pieces between commas are
// trimmed of blanks; a piece that is no name itself is still known when
// its blank-separated words make a row of names ("Win98 WinXP"). Returns
// the pieces that are not known, in order; an empty text gives one empty
// piece.
QStringList unknownPlatformPieces(const QString& platformsText);

// The spelling a name that is close to a known one was meant to have:
// the same letters and digits once blanks, hyphens, "Windows"/"Win" and a
// trailing x32/x64 are set aside ("Win10 x32" gives "Windows 10", "Win 7"
// gives "Win7 x32"). Empty when no known name is that close.
QString expectedPlatformSpelling(const QString& piece);

// True for a name of the 44 that the PAD 4.0 list lacks (Windows 8.1, 10
// and 11, with or without x64).
bool isNewerWindowsName(const QString& name);

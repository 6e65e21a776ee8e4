#include "core/records/platformlist.h"

#include "core/exchange/conversions.h"
#include "core/messages.h"
#include "core/records/editortexts.h"

const QStringList& platformNames() {
    static const QStringList names{
        QStringLiteral("Android"),
        QStringLiteral("BlackBerry"),
        QStringLiteral("Handheld/Mobile Other"),
        QStringLiteral("iPhone"),
        QStringLiteral("iPod"),
        QStringLiteral("iTouch"),
        QStringLiteral("Java"),
        QStringLiteral("Linux"),
        QStringLiteral("Linux Console"),
        QStringLiteral("Linux Gnome"),
        QStringLiteral("Linux GPL"),
        QStringLiteral("Linux Open Source"),
        QStringLiteral("Mac OS X"),
        QStringLiteral("Mac Other"),
        QStringLiteral("MS-DOS"),
        QStringLiteral("Netware"),
        QStringLiteral("OpenVMS"),
        QStringLiteral("Palm"),
        QStringLiteral("Pocket PC"),
        QStringLiteral("Symbian"),
        QStringLiteral("Unix"),
        QStringLiteral("Win2000"),
        QStringLiteral("Win7 x32"),
        QStringLiteral("Win7 x64"),
        QStringLiteral("Windows 8"),
        QStringLiteral("Windows 8.1"),
        QStringLiteral("Windows 10"),
        QStringLiteral("Windows 10 x64"),
        QStringLiteral("Windows 11"),
        QStringLiteral("Windows 11 x64"),
        QStringLiteral("Win95"),
        QStringLiteral("Win98"),
        QStringLiteral("WinME"),
        QStringLiteral("WinMobile"),
        QStringLiteral("WinOther"),
        QStringLiteral("WinServer"),
        QStringLiteral("WinVista"),
        QStringLiteral("WinVista x64"),
        QStringLiteral("WinXP"),
        QStringLiteral("Windows Phone 7"),
        QStringLiteral("Windows Phone 8"),
        QStringLiteral("Windows RT"),
        QStringLiteral("Other"),
        QStringLiteral("Not Applicable"),
    };
    return names;
}

QList<bool> platformsNamedIn(const QString& fieldText) {
    QList<bool> named;
    for (const QString& name : platformNames())
        named << fieldText.contains(name, Qt::CaseSensitive);
    return named;
}

PlatformsChoice platformsText(const QList<bool>& checked) {
    PlatformsChoice choice;
    const QStringList& names = platformNames();
    for (qsizetype i = 0; i < names.size() && i < checked.size(); ++i) {
        if (!checked[i])
            continue;
        // The name and its comma must fit the field; the last comma goes.
        if (choice.text.size() + names[i].size() + 1 <= PlatformsLimit)
            choice.text += names[i] + QLatin1Char(',');
        else
            ++choice.skipped;
    }
    choice.text.chop(1);
    return choice;
}

QString tooManyPlatformsCheckedMessage(int skipped) {
    return QStringLiteral("Warning: Too many platforms were checked.\n\n%1 skipped.").arg(skipped);
}

QString acceptPlatformsChoice(const QList<bool>& checked, Dialogs& dialogs) {
    const PlatformsChoice choice = platformsText(checked);
    if (choice.skipped > 0)
        showMessage(dialogs, tooManyPlatformsCheckedMessage(choice.skipped));
    return choice.text;
}

const QStringList& pad40PlatformNames() {
    static const QStringList names{
        QStringLiteral("Android"),
        QStringLiteral("BlackBerry"),
        QStringLiteral("Handheld/Mobile Other"),
        QStringLiteral("iPhone"),
        QStringLiteral("iPad"),
        QStringLiteral("iPod"),
        QStringLiteral("iTouch"),
        QStringLiteral("Java"),
        QStringLiteral("Linux"),
        QStringLiteral("Linux Console"),
        QStringLiteral("Linux Gnome"),
        QStringLiteral("Linux GPL"),
        QStringLiteral("Linux Open Source"),
        QStringLiteral("Mac OS X"),
        QStringLiteral("Mac Other"),
        QStringLiteral("MS-DOS"),
        QStringLiteral("Netware"),
        QStringLiteral("OpenVMS"),
        QStringLiteral("Palm"),
        QStringLiteral("Pocket PC"),
        QStringLiteral("Symbian"),
        QStringLiteral("Unix"),
        QStringLiteral("Win2000"),
        QStringLiteral("Win7 x32"),
        QStringLiteral("Win7 x64"),
        QStringLiteral("Win98"),
        QStringLiteral("WinMobile"),
        QStringLiteral("WinOther"),
        QStringLiteral("WinServer"),
        QStringLiteral("WinVista"),
        QStringLiteral("WinVista x64"),
        QStringLiteral("WinXP"),
        QStringLiteral("Windows 8"),
        QStringLiteral("Windows Phone 7"),
        QStringLiteral("Windows Phone 8"),
        QStringLiteral("Windows RT"),
        QStringLiteral("Other"),
        QStringLiteral("Not Applicable"),
    };
    return names;
}

namespace {

bool inList(const QString& upper, const QStringList& names) {
    for (const QString& name : names)
        if (upperAscii(name) == upper)
            return true;
    return false;
}

// True when words[from..] is a row of known names.
bool rowOfNames(const QStringList& words, qsizetype from) {
    if (from == words.size())
        return true;
    QString name;
    for (qsizetype end = from; end < words.size(); ++end) {
        name += (end == from ? QString() : QStringLiteral(" ")) + words[end];
        if (isKnownPlatform(name) && rowOfNames(words, end + 1))
            return true;
    }
    return false;
}

// The letters and digits that make a name, for comparing spellings.
QString spellingKey(const QString& name) {
    QString key;
    for (QChar c : name)
        if (c.isLetterOrNumber())
            key += c.toLower();
    if (key.endsWith(QLatin1String("x32")) || key.endsWith(QLatin1String("x64")))
        key.chop(3);
    if (key.startsWith(QLatin1String("windows")))
        key.replace(0, 7, QStringLiteral("win"));
    return key;
}

} // namespace

bool isKnownPlatform(const QString& piece) {
    const QString upper = upperAscii(piece);
    return inList(upper, platformNames()) || inList(upper, pad40PlatformNames());
}

QStringList unknownPlatformPieces(const QString& platformsText) {
    if (platformsText.trimmed().isEmpty())
        return {QString()};
    QStringList unknown;
    for (const QString& raw : platformsText.split(QLatin1Char(','))) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty() || isKnownPlatform(piece))
            continue;
        if (!rowOfNames(piece.split(QLatin1Char(' '), Qt::SkipEmptyParts), 0))
            unknown << piece;
    }
    return unknown;
}

QString expectedPlatformSpelling(const QString& piece) {
    const QString key = spellingKey(piece);
    if (key.isEmpty())
        return {};
    for (const QStringList* names : {&platformNames(), &pad40PlatformNames()})
        for (const QString& name : *names)
            if (spellingKey(name) == key)
                return name;
    return {};
}

bool isNewerWindowsName(const QString& name) {
    static const QStringList newer{QStringLiteral("Windows 8.1"), QStringLiteral("Windows 10"),
                                   QStringLiteral("Windows 10 x64"), QStringLiteral("Windows 11"),
                                   QStringLiteral("Windows 11 x64")};
    return inList(upperAscii(name.trimmed()), newer);
}

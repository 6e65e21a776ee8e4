/*
 * Moves the program's settings, company defaults, window place and per-product PAD identities
 * between a SettingsStore of named string values and their in-memory forms. Reading goes through
 * nonEmpty, so a missing or empty value leaves the current one untouched. The company and flag
 * tables give the key names and the order for both reading and writing. Writing stores every value
 * as text and ends with a flush, as writePadIdentity does.
 */
#include "core/settings.h"

#include "core/exchange/conversions.h"
#include "core/records/codepage.h"
#include "core/records/recordtable.h"
#include "platform/settingsstore.h"

#include <QUrl>
#include <array>
#include <functional>
#include <utility>

namespace {

struct CompanyValue {
    const char* name;
    Field field;
};

// Registry names of the company values, in the order they are read and
// written.
constexpr std::array<CompanyValue, 11> CompanyValues{{
    {"CompanyName", Field::CompanyName},
    {"Phone", Field::Phone},
    {"Author", Field::Author},
    {"Email", Field::Email},
    {"Address1", Field::Address1},
    {"Address2", Field::Address2},
    {"City", Field::City},
    {"State", Field::State},
    {"ZIP", Field::Zip},
    {"Country", Field::Country},
    {"CompanyURL", Field::CompanyURL},
}};

struct FlagValue {
    const char* name;
    // A pointer to a bool member, so that one loop can read and write all seven flags.
    bool Settings::*flag;
};

constexpr std::array<FlagValue, 7> FlagValues{{
    {"ClickCopy", &Settings::clickCopy},
    {"PopUpHints", &Settings::popUpHints},
    {"StayOnTop", &Settings::stayOnTop},
    {"SkipAfterPadFile", &Settings::skipAfterPadFile},
    {"PADWarnings", &Settings::padWarnings},
    {"ShowFillProgress", &Settings::showFillProgress},
    {"UseTaughtFields", &Settings::useTaughtFields},
}};

QString name(const char* n) {
    return QString::fromLatin1(n);
}

// The value of `key` when it is present and not empty.
std::optional<QString> nonEmpty(const SettingsStore& store, const char* key) {
    std::optional<QString> v = store.read(name(key));
    if (!v || v->isEmpty())
        return std::nullopt;
    return v;
}

QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void readSettingValues(const SettingsStore& store, Settings& settings) {
    // The address is converted by toAnsi, cut to its first SitesUrlLimit units and converted back
    // with fromAnsi.
    if (const auto v = nonEmpty(store, "SitesURL"))
        settings.sitesUrl = fromAnsi(toAnsi(*v).left(SitesUrlLimit));

    for (const FlagValue& f : FlagValues)
        if (const auto v = nonEmpty(store, f.name))
            settings.*(f.flag) = (*v == QLatin1String("1"));

    // The PADmap address is kept as stored, while the endpoint and the PAD version are trimmed.
    if (const auto v = nonEmpty(store, "PadmapURL"))
        settings.padmapUrl = *v;
    if (const auto v = nonEmpty(store, "BrowserEndpoint"))
        settings.browserEndpoint = v->trimmed();
    if (const auto v = nonEmpty(store, "FillBrowser"))
        settings.fillBrowser = *v;
    if (const auto v = nonEmpty(store, "FieldRecognition"))
        settings.fieldRecognition = *v;
    if (const auto v = nonEmpty(store, "PadVersion"))
        settings.padVersion = v->trimmed();
}

PadVersion padVersionSetting(const Settings& settings) {
    // Any name that padVersionFromName does not recognise, empty text included, falls back to
    // 3.11.
    return padVersionFromName(settings.padVersion).value_or(PadVersion::V311);
}

namespace {

// The group of a product's identity: its name upper-cased and
// percent-encoded, so that no character of it separates groups.
QString identityKey(const QString& productName, const char* value) {
    // The space is exempt from encoding but a slash is not, so "My App/2" becomes "PadIdentity/MY
    // APP%2F2/PublisherID" and stays one group.
    const QByteArray encoded = QUrl::toPercentEncoding(upperAscii(trimControls(productName)), " ");
    return QStringLiteral("PadIdentity/%1/%2")
        .arg(QString::fromLatin1(encoded), QLatin1String(value));
}

} // namespace

PadIdentity readPadIdentity(const SettingsStore& store, const QString& productName) {
    PadIdentity identity;
    // A product with no stored identity answers empty IDs.
    identity.publisherId = store.read(identityKey(productName, "PublisherID")).value_or(QString());
    identity.appId = store.read(identityKey(productName, "AppID")).value_or(QString());
    return identity;
}

void writePadIdentity(SettingsStore& store, const QString& productName,
                      const PadIdentity& identity) {
    store.write(identityKey(productName, "PublisherID"), trimControls(identity.publisherId));
    store.write(identityKey(productName, "AppID"), trimControls(identity.appId));
    store.flush();
}

void readSettings(const SettingsStore& store, Settings& settings, ProductRecord& companyDefaults,
                  int& shownIndex, WindowPlace& place) {
    for (const CompanyValue& c : CompanyValues)
        if (const auto v = nonEmpty(store, c.name))
            companyDefaults.setText(c.field, *v);

    readSettingValues(store, settings);

    // The places and the index: the first value that is not an integer ends
    // the group.
    const std::pair<const char*, std::function<void(int)>> places[] = {
        {"Left", [&](int x) { place.left = x; }},
        {"Top", [&](int x) { place.top = x; }},
        {"Index", [&](int x) { shownIndex = x; }},
        {"NotesX", [&](int x) { settings.notesX = x; }},
        {"NotesY", [&](int x) { settings.notesY = x; }},
    };
    for (const auto& [key, apply] : places) {
        const auto v = nonEmpty(store, key);
        if (!v)
            continue;
        bool ok = false;
        const int x = v->trimmed().toInt(&ok);
        if (!ok)
            break;
        apply(x);
    }
}

void writeSettings(SettingsStore& store, const Settings& settings, int shownIndex,
                   const ProductRecord* shown, int left, int top) {
    store.write(name("Left"), QString::number(left));
    store.write(name("Top"), QString::number(top));
    store.write(name("SitesURL"), settings.sitesUrl);
    store.write(name("Index"), QString::number(shownIndex));
    for (const FlagValue& f : FlagValues)
        store.write(name(f.name), flagText(settings.*(f.flag)));
    store.write(name("PadmapURL"), settings.padmapUrl);
    store.write(name("BrowserEndpoint"), settings.browserEndpoint);
    store.write(name("FillBrowser"), settings.fillBrowser);
    store.write(name("FieldRecognition"), settings.fieldRecognition);
    store.write(name("PadVersion"), settings.padVersion);
    store.write(name("NotesX"), QString::number(settings.notesX));
    store.write(name("NotesY"), QString::number(settings.notesY));
    store.write(name("NotesW"), QString::number(settings.notesWidth));
    store.write(name("NotesH"), QString::number(settings.notesHeight));
    // With no shown record, the company values already in the store are left as they are.
    if (shown)
        for (const CompanyValue& c : CompanyValues)
            store.write(name(c.name), shown->text(c.field));
    store.flush();
}

QString trimmedPadmapUrl(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Drops every leading and trailing character with a code of 32 or less, that is, spaces and
    // the control characters below them.
    while (start < end && text[start].unicode() <= 32)
        ++start;
    while (end > start && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

bool isPadmapTextFile(const QString& text) {
    QString upper = trimmedPadmapUrl(text);
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    // Only ASCII letters are upper-cased, and the test is containment rather than an ending, so
    // ".TXT" anywhere in the address counts.
    return upper.contains(QStringLiteral(".TXT"));
}

// The program's settings, window places, last record and company defaults:
// read once at start-up and written once at the end, as named string values.
#pragma once

#include "core/exchange/padwriter.h"

#include <QString>
#include <optional>

class ProductRecord;
class SettingsStore;

// A page that lists software submission sites, offered until the user
// chooses another.
inline constexpr const char* PresetSitesUrl = "https://www.mindprod.com/jgloss/padsubmission.html";

struct Settings {
    bool clickCopy = true;
    bool popUpHints = true;
    bool stayOnTop = false;
    bool skipAfterPadFile = false;
    bool padWarnings = true;
    bool showFillProgress = true;
    // Whether a fill by the name rules also uses what the user taught a
    // site's forms (the smart recognition always does).
    bool useTaughtFields = true;
    QString padmapUrl;
    QString sitesUrl = QString::fromLatin1(PresetSitesUrl);
    int notesX = -1; // -1: the notes window has not been placed yet
    int notesY = 0;
    int notesWidth = 0;
    int notesHeight = 0;
    // Where to reach the browser for form filling; empty: find it.
    QString browserEndpoint;
    // Which browser "Open browser for form filling" starts: "Automatic",
    // "Chromium" or "Firefox".
    QString fillBrowser = QStringLiteral("Automatic");
    // How the fill recognises form fields: "Smart" (what a person reads
    // about each field) or "Names" (NAME and TYPE only).
    QString fieldRecognition = QStringLiteral("Smart");
    // Which PAD version an export writes and validation judges: "3.11" or
    // "4.0".
    QString padVersion = QStringLiteral("3.11");
};

// The PAD version the settings name; 3.11 for anything but "4.0".
PadVersion padVersionSetting(const Settings& settings);

// The PublisherID and AppID the user keeps for a product, stored beside
// the settings under the product's name (letter case ignored).
PadIdentity readPadIdentity(const SettingsStore& store, const QString& productName);
void writePadIdentity(SettingsStore& store, const QString& productName,
                      const PadIdentity& identity);

// The main window's remembered edges, when the store held valid ones.
struct WindowPlace {
    std::optional<int> left;
    std::optional<int> top;
};

// Reads the settings themselves: the sites and PADmap addresses, the six
// flags, the browser endpoint, the browser to open and the way fields are
// recognised. Missing or empty values keep what is there;
// a flag is on exactly when its value is "1".
void readSettingValues(const SettingsStore& store, Settings& settings);

// Reads the store into the settings, the company defaults, the number of
// the record shown last and the window place. Missing or empty values keep
// what is there; the first of "Left", "Top", "Index", "NotesX", "NotesY"
// that is not an integer ends that group.
void readSettings(const SettingsStore& store, Settings& settings, ProductRecord& companyDefaults,
                  int& shownIndex, WindowPlace& place);

// Writes everything back, the company values from the shown record (none
// when `shown` is null).
void writeSettings(SettingsStore& store, const Settings& settings, int shownIndex,
                   const ProductRecord* shown, int left, int top);

// The most characters the sites address keeps.
inline constexpr int SitesUrlLimit = 255;

// The PADmap address as the Ok button stores it: without leading and
// trailing blanks and control characters.
QString trimmedPadmapUrl(const QString& text);

// Whether the PADmap address may be opened: it must name a .TXT file.
bool isPadmapTextFile(const QString& text);

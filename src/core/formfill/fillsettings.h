// The settings the Fill command reads, and where the browser is found.
#pragma once

#include "core/formfill/fielddecision.h"
#include "platform/browsersession.h"
#include "platform/settingsstore.h"

#include <memory>

namespace formfill {

struct FillSettings {
    bool skipAfterPadFile = false;
    bool padWarnings = true;
    bool showFillProgress = true;
    Recognition recognition = Recognition::Smart;
    // "UseTaughtFields": the name rules too put taught fields first.
    bool useTaughtFields = true;
    // What the user taught the forms of each site; none: nothing taught.
    std::shared_ptr<const TaughtForms> taught{};
    // After a page is written, how long fields that appear on it are still
    // filled (a choice that reveals more fields), and how often the page is
    // read again meanwhile; 0 ms: not watched.
    int growthWatchMs = 2000;
    int growthPollMs = 250;
};

// Flags are on exactly when their value is "1"; a missing or empty value
// keeps the default. The recognition is "FieldRecognition": "Names", else
// Smart.
FillSettings readFillSettings(const SettingsStore& store);

// "BrowserEndpoint": where to reach the browser ("host:port", an http:// or
// ws:// address). Empty means: find it.
QString readBrowserEndpoint(const SettingsStore& store);

inline constexpr const char* BrowserEndpointKey = "BrowserEndpoint";
inline constexpr const char* FieldRecognitionKey = "FieldRecognition";

// The "FillBrowser" value as a choice: "Chromium", "Firefox", anything else
// automatic.
BrowserChoice browserChoice(const QString& value);

} // namespace formfill

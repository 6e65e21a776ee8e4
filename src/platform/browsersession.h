// The browser connection as the main window drives it: reached at start
// through the endpoint setting and kept, and a browser of the program's own
// started on demand. The browser chooser of the platform layer implements
// it over the DevTools Protocol and WebDriver BiDi backends.
#pragma once

#include <QString>
#include <functional>

namespace formfill {

class BrowserBackend;

// Which browser "Open browser for form filling" starts: the first installed
// of Chromium, Chrome and Edge, else Firefox; or the one named.
enum class BrowserChoice { Automatic, Chromium, Firefox };

class BrowserSession {
public:
    virtual ~BrowserSession() = default;

    // The pages of the browser, for the window list and the fill.
    virtual BrowserBackend& backend() = 0;

    // Looks for the browser at `endpoint` (when empty: the profile in
    // `dataFolder`, then the usual places) and connects to it.
    virtual void start(const QString& endpoint, const QString& dataFolder) = 0;
    virtual bool isConnected() const = 0;
    // The kind of browser connected ("Chromium", "Firefox"); empty when
    // none is.
    virtual QString browserName() const { return {}; }

    // Starts a browser of the program's own (`choice`), on its profile in
    // `dataFolder`, and connects to it once it is up; `failed` gets the
    // reason in plain words when it cannot be started.
    virtual void launchOwnBrowser(const QString& dataFolder, BrowserChoice choice,
                                  std::function<void(const QString& reason)> failed) = 0;
};

} // namespace formfill

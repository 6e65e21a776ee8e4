// The browser as the form filling commands drive it: found and connected
// once per command, its pages for the window list and the fill, and a call
// into one page. Tests hand in pages of their own.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace formfill {
class BrowserBackend;
}

namespace cli {

class BrowserLink {
public:
    virtual ~BrowserLink() = default;

    virtual formfill::BrowserBackend& backend() = 0;
    // Looks for the browser at `endpoint` (empty: the usual places, the
    // profiles in `dataDir` first) and connects. `done` runs once: whether
    // the browser is ready, and if not the reason it cannot be reached (may
    // be empty).
    virtual void connect(const QString& endpoint, const QString& dataDir,
                         std::function<void(bool ready, const QString& reason)> done) = 0;
    // Firefox refused the connection: another program holds its one session.
    virtual bool sessionTaken() const = 0;
    // The kind of browser connected ("Chromium", "Firefox"), for the record
    // of submissions; empty when it is not known.
    virtual QString browserName() const { return {}; }
    // Calls `function` with `argument` in the page; `done` gets whether it
    // ran and its result text (the reason when it did not).
    virtual void callInPage(const QString& targetId, const QString& function,
                            const QString& argument,
                            std::function<void(bool ok, QString text)> done) = 0;
};

// The real browser: Chromium over the DevTools Protocol or Firefox over
// WebDriver BiDi, whichever answers.
std::unique_ptr<BrowserLink> connectableBrowser();

} // namespace cli

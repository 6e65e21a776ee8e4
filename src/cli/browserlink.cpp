#include "cli/browserlink.h"

#include "platform/browsers/anybrowser.h"

#include <QObject>

namespace cli {
namespace {

class AnyBrowserLink final : public BrowserLink {
public:
    formfill::BrowserBackend& backend() override { return m_browser; }

    void connect(const QString& endpoint, const QString& dataDir,
                 std::function<void(bool, const QString&)> done) override {
        auto once = std::make_shared<std::function<void(bool, const QString&)>>(std::move(done));
        auto answer = [once](bool ready, const QString& reason) {
            if (!*once)
                return;
            const auto call = std::move(*once);
            *once = nullptr;
            call(ready, reason);
        };
        QObject::connect(&m_browser, &browsers::AnyBrowser::ready, &m_browser,
                         [answer] { answer(true, QString()); });
        QObject::connect(&m_browser, &browsers::AnyBrowser::unreachable, &m_browser,
                         [answer](const QString& reason) { answer(false, reason); });
        m_browser.start(endpoint, dataDir);
    }

    bool sessionTaken() const override { return m_browser.sessionTaken(); }

    QString browserName() const override { return m_browser.browserName(); }

    void callInPage(const QString& targetId, const QString& function, const QString& argument,
                    std::function<void(bool, QString)> done) override {
        m_browser.callInPage(targetId, function, argument, std::move(done));
    }

private:
    browsers::AnyBrowser m_browser;
};

} // namespace

std::unique_ptr<BrowserLink> connectableBrowser() {
    return std::make_unique<AnyBrowserLink>();
}

} // namespace cli

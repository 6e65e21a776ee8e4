// What the window list and the fill need of a browser: its open pages as
// they come and go, a document for each, and a way to bring one to the
// front. The DevTools Protocol and WebDriver BiDi backends implement it,
// and the browser session over them; tests may too. The page list, the
// connected state and the end of each connection attempt are kept here, so
// that every backend reports them the same way; a backend over another one
// (the browser session) follows that one's pages through follow().
#pragma once

#include "platform/filldocument.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace formfill {

// One top-level page of the browser (a tab or a window of its own).
struct PageInfo {
    QString targetId;
    QString title;
    QString url;
};

class BrowserBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks the browser for the current titles and addresses (titles change
    // without notice); `pageChanged` follows for each page that changed,
    // then `done`.
    virtual void refreshPages(std::function<void()> done) = 0;
    // The document of a page; reading it attaches to the page only while it
    // is read or written.
    virtual std::shared_ptr<FillDocument> document(const QString& targetId) = 0;
    // Shows the page in its browser window and raises that window where the
    // platform allows; `done` runs when the browser has answered.
    virtual void activate(const QString& targetId, std::function<void()> done) = 0;
    // Connected, with the start-up list out. A backend made from memory
    // always is.
    virtual bool isConnected() const { return m_connected; }
    // A connection attempt is under way: `ready` or `unreachable` is still
    // to come.
    bool isAttempting() const { return m_attempting; }
    // The last attempt was turned down by the browser (its user said no):
    // asking again by itself would nag.
    bool wasRefused() const { return m_refused; }
    // Ends the connection, and the browser's session over it; no retries
    // follow. Returns at once: `stopped` follows when the browser has let
    // go (at the next turn of the event loop when nothing was open).
    virtual void stop();

    // The pages, in the browser's order, then in the order they opened.
    QList<PageInfo> pages() const { return m_pages; }

signals:
    // Connected: the start-up pages were announced (`pageAdded`).
    void ready();
    // No browser could be reached, or it refused; in plain words. Every
    // attempt ends in `ready` or in this, once; a backend never tries again
    // by itself (the browser session decides when to).
    void unreachable(const QString& reason);
    // A page the browser showed when the connection was made (in the
    // browser's order), or one that opened later.
    void pageAdded(const formfill::PageInfo& page);
    void pageChanged(const formfill::PageInfo& page);
    // The page closed, or its browser quit.
    void pageRemoved(const QString& targetId);
    // The connection to the browser was lost after `ready`: every page is
    // gone.
    void connectionLost();
    // What stop() began is done: the session is ended and the connection
    // closed, so that the program may leave and another take the browser.
    void stopped();

protected:
    // A backend over a connection is unconnected until its first `ready`.
    void markUnconnected() { m_connected = false; }
    // A connection attempt begins; it ends in one of the two below.
    void beginAttempt();
    // The start-up list is complete: announces its pages, then `ready`.
    void announceReady();
    // The attempt under way failed (nothing is said when none is).
    void announceUnreachable(const QString& reason, bool refused = false);
    // The attempt under way is given up without a word (a stop).
    void abandonAttempt();
    // The connection ended: when it was connected, the pages go and
    // `connectionLost` follows.
    void announceLost();
    // Takes `source`'s pages, `ready` and `connectionLost` as this backend's
    // own while `source` is the one followed (setFollowed).
    void follow(BrowserBackend* source);
    void setFollowed(BrowserBackend* source) { m_followed = source; }
    BrowserBackend* followed() const { return m_followed; }

    // While the start-up list is gathered, the list changes quietly;
    // finishListing then announces every page in order.
    void beginListing();
    void finishListing();
    // The start-up list was given up; nothing is announced.
    void abandonListing() { m_listing = false; }
    bool isListing() const { return m_listing; }
    // Adds `page`, or updates the page of its id.
    void notePage(const PageInfo& page);
    // Updates the page of `page`'s id when it is known.
    void changePage(const PageInfo& page);
    void forgetPage(const QString& targetId);
    // Forgets every page without a word (the caller says why).
    void clearPages() { m_pages.clear(); }
    const PageInfo* findPage(const QString& targetId) const;
    QList<PageInfo>& pageList() { return m_pages; }

private:
    QList<PageInfo> m_pages;
    BrowserBackend* m_followed = nullptr;
    bool m_listing = false;
    bool m_connected = true;
    bool m_attempting = false;
    bool m_refused = false;
};

} // namespace formfill

/*
 * Keeps a backend's page list and connection state and turns their changes into signals. An
 * attempt runs from beginAttempt to announceReady, announceUnreachable or abandonAttempt. Between
 * beginListing and finishListing, page changes update m_pages silently, and finishListing then
 * emits pageAdded once for each page. follow mirrors another backend's page and connection signals
 * for as long as m_followed points at that source.
 */
#include "platform/browserbackend.h"

#include <QTimer>

namespace formfill {

void BrowserBackend::stop() {
    // Deferred to the event loop, so stopped is emitted after stop returns, never inside the
    // caller's call.
    QTimer::singleShot(0, this, [this] { emit stopped(); });
}

void BrowserBackend::beginAttempt() {
    m_attempting = true;
    m_refused = false;
}

void BrowserBackend::announceReady() {
    m_attempting = false;
    m_connected = true;
    finishListing();
    emit ready();
}

void BrowserBackend::announceUnreachable(const QString& reason, bool refused) {
    abandonListing();
    // The listing is dropped even when no attempt is running; unreachable is emitted at most once
    // per attempt, and later calls are ignored.
    if (!m_attempting)
        return;
    m_attempting = false;
    m_refused = refused;
    emit unreachable(reason);
}

void BrowserBackend::abandonAttempt() {
    abandonListing();
    m_attempting = false;
}

void BrowserBackend::announceLost() {
    const bool wasConnected = m_connected;
    m_connected = false;
    clearPages();
    // connectionLost is emitted only when a connection had been announced; the page list is
    // cleared either way.
    if (wasConnected)
        emit connectionLost();
}

void BrowserBackend::follow(BrowserBackend* source) {
    // m_followed is checked at each signal rather than at connect time, so switching the followed
    // source needs no disconnect.
    connect(source, &BrowserBackend::pageAdded, this, [this, source](const PageInfo& page) {
        if (m_followed == source)
            notePage(page);
    });
    connect(source, &BrowserBackend::pageChanged, this, [this, source](const PageInfo& page) {
        if (m_followed == source)
            changePage(page);
    });
    connect(source, &BrowserBackend::pageRemoved, this, [this, source](const QString& id) {
        if (m_followed == source)
            forgetPage(id);
    });
    connect(source, &BrowserBackend::ready, this, [this, source] {
        if (m_followed == source)
            announceReady();
    });
    connect(source, &BrowserBackend::connectionLost, this, [this, source] {
        if (m_followed == source)
            announceLost();
    });
}

void BrowserBackend::beginListing() {
    m_listing = true;
    // Pages are gathered afresh; the flag holds back per-page signals until finishListing
    // announces them all.
    m_pages.clear();
}

void BrowserBackend::finishListing() {
    m_listing = false;
    for (const PageInfo& page : std::as_const(m_pages))
        emit pageAdded(page);
}

// The pointer points into m_pages and goes stale once the list changes.
const PageInfo* BrowserBackend::findPage(const QString& targetId) const {
    for (const PageInfo& p : m_pages)
        if (p.targetId == targetId)
            return &p;
    return nullptr;
}

void BrowserBackend::changePage(const PageInfo& page) {
    for (PageInfo& p : m_pages) {
        if (p.targetId != page.targetId)
            continue;
        // Only a changed title or URL counts; an unknown id is ignored.
        if (p.title != page.title || p.url != page.url) {
            p = page;
            if (!m_listing)
                emit pageChanged(page);
        }
        return;
    }
}

void BrowserBackend::notePage(const PageInfo& page) {
    // A known id is treated as a change, so the same id never enters the list twice.
    if (findPage(page.targetId))
        return changePage(page);
    m_pages.append(page);
    if (!m_listing)
        emit pageAdded(page);
}

void BrowserBackend::forgetPage(const QString& targetId) {
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].targetId == targetId) {
            m_pages.removeAt(i);
            if (!m_listing)
                emit pageRemoved(targetId);
            return;
        }
}

} // namespace formfill

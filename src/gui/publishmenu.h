// The Publish menu of the main window: the Listings dialog and the winget,
// AppStream and Scoop exports of the shown record. The exports are the
// core's; this asks where to write, downloads the installers whose SHA-256
// is not known yet, and shows what was missing, broken or proposed.
#pragma once

#include "core/publish/publishresult.h"
#include "core/records/productrecord.h"

#include <QObject>
#include <functional>
#include <optional>

class Dialogs;
class Downloader;
class QMenu;
class QWidget;
class SubmissionLog;

class PublishMenu final : public QObject {
    Q_OBJECT

public:
    struct Sources {
        // The shown record with the editor's texts; nothing when there is none.
        std::function<std::optional<ProductRecord>()> record;
        // The record of submissions that keeps the facts; null when it
        // cannot be opened.
        std::function<SubmissionLog*()> log;
        std::function<QString()> dataFolder;
    };

    PublishMenu(Dialogs& dialogs, Downloader* downloader, Sources sources, QWidget* window);

    QMenu* menu() const { return m_menu; }

    void editListings();
    using Exporter = PublishResult (*)(const ProductRecord&, const ListingFacts&);
    void exportListing(Exporter exporter);

private:
    void finish(const PublishResult& result);
    void tell(const QString& title, const QString& text, bool warning);

    Dialogs& m_dialogs;
    Downloader* m_downloader;
    Sources m_sources;
    QWidget* m_window;
    QMenu* m_menu;
    bool m_downloading = false;
};

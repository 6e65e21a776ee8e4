// The window of Misc > "Check download" and "Check hosted PAD file": a
// progress bar with Cancel while the check runs, then its report. The
// checks themselves are core operations; this window only shows them.
#pragma once

#include "core/records/productrecord.h"
#include "core/validation/hostedpadcheck.h"
#include "core/validation/releasecheck.h"

#include <QDialog>
#include <functional>

class Dialogs;
class Downloader;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class ReleaseCheckWindow final : public QDialog {
    Q_OBJECT

public:
    ReleaseCheckWindow(Downloader& downloader, Dialogs& dialogs, QWidget* parent = nullptr);

    // Downloads the record's D/L URLs. When the first file came whole and
    // its size differs from the size field, asks whether to store it and
    // hands the digits to `storeSize` on Yes.
    void checkDownload(const ProductRecord& record, std::function<void(const QString&)> storeSize);
    // Compares the file at the record's PAD URL with the record's own.
    void checkHostedPad(const ProductRecord& record, const QString& padmapUrl);

    bool isRunning() const { return m_running; }
    QString reportText() const;

private:
    void begin(const QString& caption);
    void end(const QString& report);

    Downloader& m_downloader;
    Dialogs& m_dialogs;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPlainTextEdit* m_report;
    QPushButton* m_cancel;
    QPushButton* m_close;
    bool m_running = false;
};

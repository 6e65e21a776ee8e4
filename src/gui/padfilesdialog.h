// The PAD Files dialog: import a PAD file, export the current product as
// one, and (once it is built) validate the product's details. Created for
// one use by the main window's "PAD" button.
#pragma once

#include "core/exchange/exchangeflows.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class PadFilesDialog;
}

class PadFilesDialog final : public QDialog {
    Q_OBJECT

public:
    // `host` and the callback must outlive the dialog.
    PadFilesDialog(ExchangeHost& host, QString padmapUrl,
                   std::function<void(const EditorTexts&)> showImported,
                   std::function<void()> validate = {}, QWidget* parent = nullptr);
    ~PadFilesDialog() override;

    // The "Import PAD file" button; the dialog closes with OK after a
    // successful import.
    void importPad();
    // The "Export PAD file" button; the dialog stays open whatever happens.
    void exportPad();

private:
    std::unique_ptr<Ui::PadFilesDialog> ui;
    ExchangeHost& m_host;
    QString m_padmapUrl;
    std::function<void(const EditorTexts&)> m_showImported;
};

// The whole work of the main window's "PAD" button: shows the dialog
// modally, centred on `parent`, and after a successful import tells the
// user "PAD file has been successfully imported.". Returns the dialog's
// result.
int showPadFilesDialog(QWidget* parent, ExchangeHost& host, const QString& padmapUrl,
                       std::function<void(const EditorTexts&)> showImported,
                       std::function<void()> validate = {});

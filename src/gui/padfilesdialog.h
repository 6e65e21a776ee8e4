// The PAD Files dialog: import a PAD file, export the current product as
// one, and (once it is built) validate the product's details. Created for
// one use by the main window's "PAD" button.
#pragma once

#include "gui/workflowcontroller.h"

#include <QDialog>
#include <functional>
#include <memory>

class Dialogs;

namespace Ui {
class PadFilesDialog;
}

class PadFilesDialog final : public QDialog {
    Q_OBJECT

public:
    // `workflows` asks the questions and does the work; it must outlive
    // the dialog.
    PadFilesDialog(WorkflowController& workflows, QString padmapUrl,
                   std::function<void()> validate = {}, QWidget* parent = nullptr);
    ~PadFilesDialog() override;

    // The "Import PAD file" button; the dialog closes with OK after a
    // successful import.
    void importPad();
    // The "Export PAD file" button; the dialog stays open whatever happens.
    void exportPad();

private:
    std::unique_ptr<Ui::PadFilesDialog> ui;
    WorkflowController& m_workflows;
    QString m_padmapUrl;
};

// The whole work of the main window's "PAD" button: shows the dialog
// modally, centred on `parent`, and after a successful import tells the
// user "PAD file has been successfully imported.". Returns the dialog's
// result.
int showPadFilesDialog(QWidget* parent, WorkflowController& workflows, Dialogs& dialogs,
                       const QString& padmapUrl, std::function<void()> validate = {});

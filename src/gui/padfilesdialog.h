// The PAD Files dialog: import a PAD file, export the current product as
// one in the PAD version chosen here, keep the product's PublisherID and
// AppID, and validate the product's details. Created for one use by the
// main window's "PAD" button.
#pragma once

#include "gui/workflowcontroller.h"

#include <QDialog>
#include <functional>
#include <memory>

class Dialogs;
class QComboBox;
class QLineEdit;

// What the dialog's export uses besides the record: the PAD version (as
// the PadVersion setting names it) and the product's identity.
struct PadExportChoice {
    QString padVersion = QStringLiteral("3.11");
    PadIdentity identity;
};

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

    // The version box and the two identity boxes.
    void setExportChoice(const PadExportChoice& choice);
    PadExportChoice exportChoice() const;

private:
    std::unique_ptr<Ui::PadFilesDialog> ui;
    WorkflowController& m_workflows;
    QString m_padmapUrl;
    QComboBox* m_versionBox = nullptr;
    QLineEdit* m_publisherIdEdit = nullptr;
    QLineEdit* m_appIdEdit = nullptr;
};

// The whole work of the main window's "PAD" button: shows the dialog
// modally, centred on `parent`, and after a successful import tells the
// user "PAD file has been successfully imported.". `choice` comes in as the
// dialog starts and goes out as the user left it. Returns the dialog's
// result.
int showPadFilesDialog(QWidget* parent, WorkflowController& workflows, Dialogs& dialogs,
                       const QString& padmapUrl, PadExportChoice& choice,
                       std::function<void()> validate = {});
// The same with the dialog's own first choice (3.11, no IDs).
int showPadFilesDialog(QWidget* parent, WorkflowController& workflows, Dialogs& dialogs,
                       const QString& padmapUrl, std::function<void()> validate = {});

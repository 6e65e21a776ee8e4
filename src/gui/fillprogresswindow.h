// The form fill progress window: windows open, selected and processed,
// fields filled, what else the user should know of the fill (a message a
// page showed ...), a progress bar and Close. It stays above other windows
// without taking the focus from the browser or the main window.
#pragma once

#include "gui/workflowcontroller.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class FillProgressWindow final : public QDialog, public FillProgressView {
    Q_OBJECT

public:
    explicit FillProgressWindow(QWidget* parent = nullptr);

    // Shows the window for a new run: `listed` windows open, `selected` to
    // fill, nothing processed or filled yet, Close disabled.
    void startRun(int listed, int selected) override;
    void setWindowsProcessed(int processed) override;
    void setFieldsFilled(int filled) override;
    void setFieldsRefused(int refused) override;
    void setFieldsLeftAlone(int leftAlone) override;
    // Shown below the counts, one line each, until the next run.
    void addNote(const QString& note) override;
    // The run has ended: Close enabled, the caption says so.
    void finishRun() override;
    // The wait pointer over every window of the program.
    void setBusy(bool busy) override;
    void whenClosed(std::function<void()> closed) override;

signals:
    void closed();
    // "Learn from this page": the user corrected the page and wants it
    // learned once the window has closed.
    void learnRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_listedCountLabel;
    QLabel* m_selectedCountLabel;
    QLabel* m_processedCountLabel;
    QLabel* m_filledCountLabel;
    QLabel* m_refusedCountLabel;
    QLabel* m_leftAloneCountLabel = nullptr;
    QLabel* m_notesLabel;
    QProgressBar* m_progressBar;
    QPushButton* m_closeButton;
    QPushButton* m_learnButton;
};

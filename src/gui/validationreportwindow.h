// The validation report window, and the Validate command that ends in it:
// the checks run while the window stays responsive, then either the report
// or the "No problems detected" message is shown.
#pragma once

#include "core/validation/productvalidation.h"

#include <QDialog>

class Dialogs;
class QPlainTextEdit;
class UrlChecker;

class ValidationReportWindow final : public QDialog {
    Q_OBJECT

public:
    explicit ValidationReportWindow(QWidget* parent = nullptr);

    // Replaces the shown text; CR LF line ends become line breaks.
    void setReport(const QString& text);
    QString report() const;
    // Centres the window on its screen; showing it does so too.
    void centreOnScreen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_reportText;
};

// Runs "Validate product details" for the main window and the PAD Files
// dialog. One run at a time: a request while a run is going is ignored.
class ProductValidation final : public QObject {
    Q_OBJECT

public:
    // Without a checker no address is requested. `window` is the parent of
    // the report window; it and `dialogs` must outlive this object.
    ProductValidation(UrlChecker* checker, Dialogs& dialogs, QWidget* window);
    ~ProductValidation() override;

    // Starts validating `texts` (the editor's texts, unsaved edits
    // included) and returns at once; the busy cursor shows until the
    // checks are done. False, doing nothing, while a run is going.
    // With `rules` the report has its PAD rules section too.
    bool validate(const EditorTexts& texts, const std::optional<PadRuleCheck>& rules = {});
    bool isRunning() const { return m_running; }

    // The report window, made on first use and kept with the last report.
    ValidationReportWindow& reportWindow();

signals:
    // After the message or the report window has been closed.
    void finished();

private:
    void showResult(const ValidationReport& report);

    UrlChecker* m_checker;
    Dialogs& m_dialogs;
    QWidget* m_window;
    ValidationReportWindow* m_reportWindow = nullptr;
    bool m_running = false;
    bool m_busyCursor = false;
};

// The Submissions window: for the shown product, the last version sent to
// each site, when, and how the fill went; sites behind the product's
// version are marked. Double-clicking a row opens its page; the list can be
// saved as CSV.
#pragma once

#include "core/history/submissionlog.h"

#include <QDialog>

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;
class Shell;

class SubmissionsWindow final : public QDialog {
    Q_OBJECT

public:
    SubmissionsWindow(Dialogs& dialogs, Shell& shell, QWidget* parent = nullptr);

    // Shows the sites of `productName` against `currentVersion`, with the
    // fields taught on each site's forms from `log` (none: no column filled).
    void showSites(const QString& productName, const QString& currentVersion,
                   const QList<SubmissionLog::Site>& sites, SubmissionLog* log = nullptr);
    const QList<SubmissionLog::Site>& sites() const { return m_sites; }
    QString summary() const;

    // Asks for a file name and writes the list as CSV; false when
    // cancelled or not written (the user was told why).
    bool exportCsv();
    // Opens the page of row `row`, as a link label would.
    void openRow(int row);
    // Forgets what was taught on the site of row `row`, after asking.
    void forgetTaught(int row);

private:
    Dialogs& m_dialogs;
    Shell& m_shell;
    QString m_productName;
    QList<SubmissionLog::Site> m_sites;
    SubmissionLog* m_log = nullptr;
    QString m_currentVersion;
    QPushButton* m_forgetButton;
    QLabel* m_summary;
    QTableWidget* m_table;
};

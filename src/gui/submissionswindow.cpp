#include "gui/submissionswindow.h"

#include "core/links/linkclick.h"
#include "core/messages.h"
#include "core/shellhelpers.h"
#include "platform/dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column {
    SiteColumn,
    VersionColumn,
    DateColumn,
    FilledColumn,
    RefusedColumn,
    LeftAloneColumn,
    TaughtColumn,
    AddressColumn,
    ColumnCount
};

} // namespace

SubmissionsWindow::SubmissionsWindow(Dialogs& dialogs, Shell& shell, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_shell(shell) {
    setObjectName(QStringLiteral("submissionsWindow"));
    setWindowTitle(QStringLiteral("Submissions"));
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("submissionsSummary"));
    m_summary->setWordWrap(true);
    m_table = new QTableWidget(0, ColumnCount);
    m_table->setObjectName(QStringLiteral("submissionsTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Site"), QStringLiteral("Version"),
                                        QStringLiteral("Sent"), QStringLiteral("Filled"),
                                        QStringLiteral("Refused"), QStringLiteral("Left alone"),
                                        QStringLiteral("Taught"), QStringLiteral("Address")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setToolTip(QStringLiteral("Double-click a site to open its page"));
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openRow(row); });

    auto* buttons = new QDialogButtonBox;
    auto* exportButton =
        buttons->addButton(QStringLiteral("&Export to CSV"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("exportSubmissionsButton"));
    m_forgetButton = buttons->addButton(QStringLiteral("&Forget what was taught here"),
                                        QDialogButtonBox::ActionRole);
    m_forgetButton->setObjectName(QStringLiteral("forgetTaughtButton"));
    m_forgetButton->setEnabled(false);
    connect(m_forgetButton, &QPushButton::clicked, this,
            [this] { forgetTaught(m_table->currentRow()); });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) {
        const QTableWidgetItem* taught = m_table->item(row, TaughtColumn);
        m_forgetButton->setEnabled(taught && taught->text() != QLatin1String("0"));
    });
    auto* closeButton = buttons->addButton(QDialogButtonBox::Close);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(860, 360);
}

void SubmissionsWindow::showSites(const QString& productName, const QString& currentVersion,
                                  const QList<SubmissionLog::Site>& sites, SubmissionLog* log) {
    m_productName = productName;
    m_currentVersion = currentVersion;
    m_sites = sites;
    m_log = log;
    m_forgetButton->setEnabled(false);
    setWindowTitle(QStringLiteral("Submissions of %1").arg(productName));
    m_summary->setText(submissionsSummary(sites, currentVersion));
    m_table->setRowCount(int(sites.size()));
    for (int row = 0; row < sites.size(); ++row) {
        const SubmissionLog::Site& s = sites[row];
        const QStringList cells{s.host,
                                s.outdated ? QStringLiteral("%1 (older)").arg(s.version)
                                           : s.version,
                                s.when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                QString::number(s.filled),
                                QString::number(s.refused),
                                QString::number(s.leftAlone),
                                QString::number(log ? log->taught(s.host).size() : 0),
                                s.address};
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column >= FilledColumn && column <= TaughtColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column == AddressColumn)
                item->setToolTip(s.title.isEmpty() ? s.address : s.title);
            if (s.outdated) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
}

QString SubmissionsWindow::summary() const {
    return m_summary->text();
}

bool SubmissionsWindow::exportCsv() {
    FileDialogRequest request;
    request.caption = QStringLiteral("Export submissions");
    QString name = m_productName.isEmpty() ? QStringLiteral("submissions") : m_productName;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    request.proposedPath =
        joinPath(userDocumentsFolder(), name + QStringLiteral(" submissions.csv"));
    request.filter = QStringLiteral("CSV files (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    const QString path = m_dialogs.saveFileName(request);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(submissionsCsv(m_sites)) < 0 ||
        !file.commit()) {
        showMessage(m_dialogs, QStringLiteral("Cannot write %1: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

void SubmissionsWindow::openRow(int row) {
    if (row < 0 || row >= m_sites.size())
        return;
    const QString address = m_sites[row].address;
    performLinkClick(linkClickTarget(address, QString(), QString()), address, m_shell, m_dialogs);
}

void SubmissionsWindow::forgetTaught(int row) {
    if (!m_log || row < 0 || row >= m_sites.size())
        return;
    const QString host = m_sites[row].host;
    const qsizetype taught = m_log->taught(host).size();
    if (taught == 0 ||
        !confirmYesNo(m_dialogs, QStringLiteral("Forget the %1 field(s) taught on the forms of %2?")
                                     .arg(taught)
                                     .arg(host)))
        return;
    if (m_log->forgetHost(host) < 0)
        showMessage(m_dialogs, QStringLiteral("Nothing was forgotten: %1").arg(m_log->lastError()));
    showSites(m_productName, m_currentVersion, m_sites, m_log);
}

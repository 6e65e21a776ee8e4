#include "gui/windowselectiondialog.h"

#include "core/formfill/browserwindowlist.h"
#include "platform/clipboard.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Long lines can be scrolled this far.
constexpr int HorizontalExtent = 1400;
} // namespace

WindowSelectionDialog::WindowSelectionDialog(formfill::BrowserWindowList& windows,
                                             Clipboard& clipboard, QWidget* parent)
    : QDialog(parent)
    , m_windows(windows)
    , m_clipboard(clipboard) {
    setObjectName(QStringLiteral("WindowSelectionDialog"));
    setWindowTitle(QStringLiteral("Select Submission Forms to Fill"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* above = new QLabel(QStringLiteral("Browser windows currently open:"));
    m_windowList = new QListWidget;
    m_windowList->setObjectName(QStringLiteral("windowList"));
    m_windowList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_windowList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_windowList->setMinimumSize(560, 180);
    above->setBuddy(m_windowList);
    auto* below = new QLabel(QStringLiteral("To select more than one, Ctrl-left click "));

    auto* okButton = new QPushButton(QStringLiteral("&Ok"));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* selectAllButton = new QPushButton(QStringLiteral("&Select All"));
    selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    auto* copyAddressButton = new QPushButton(QStringLiteral("Copy &URL"));
    copyAddressButton->setObjectName(QStringLiteral("copyAddressButton"));
    copyAddressButton->setToolTip(QStringLiteral("Copy URL to clipboard"));
    for (QPushButton* b : {cancelButton, selectAllButton, copyAddressButton})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAllButton);
    buttons->addWidget(copyAddressButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(above);
    layout->addWidget(m_windowList, 1);
    layout->addWidget(below);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &WindowSelectionDialog::acceptSelection);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(selectAllButton, &QPushButton::clicked, this, &WindowSelectionDialog::selectAll);
    connect(copyAddressButton, &QPushButton::clicked, this,
            &WindowSelectionDialog::copySelectedAddress);
    // A window that opens or closes while the dialog is shown is listed at once.
    auto rebuild = [this] {
        if (isVisible())
            rebuildList();
    };
    connect(&m_windows, &formfill::BrowserWindowList::registered, this, rebuild);
    connect(&m_windows, &formfill::BrowserWindowList::revoked, this, rebuild);
}

void WindowSelectionDialog::rebuildList() {
    m_windowList->clear();
    m_addresses.clear();
    const QStringList lines = m_windows.selectionLines();
    const int height = QFontMetrics(m_windowList->font()).height() + 4;
    for (int i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines[i], m_windowList);
        item->setSizeHint(QSize(HorizontalExtent, height));
        m_addresses << m_windows.at(i).handle.page.url;
    }
    if (m_windowList->count() > 0) {
        m_windowList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        m_windowList->setFocus();
    }
}

QList<int> WindowSelectionDialog::selectedPositions() const {
    QList<int> rows;
    for (int i = 0; i < m_windowList->count(); ++i)
        if (m_windowList->item(i)->isSelected())
            rows << i;
    return rows;
}

int WindowSelectionDialog::lineCount() const {
    return m_windowList->count();
}

void WindowSelectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_result = -1;
        m_okPressed = false;
        rebuildList();
    }
}

bool WindowSelectionDialog::event(QEvent* event) {
    // Coming back to the dialog from another window lists the windows anew.
    if (event->type() == QEvent::WindowActivate && isVisible() && m_seenActivation)
        rebuildList();
    if (event->type() == QEvent::WindowActivate)
        m_seenActivation = true;
    if (event->type() == QEvent::Hide)
        m_seenActivation = false;
    return QDialog::event(event);
}

void WindowSelectionDialog::acceptSelection() {
    m_okPressed = true;
    accept();
}

void WindowSelectionDialog::done(int r) {
    m_result = (m_okPressed && r == QDialog::Accepted) ? m_windowList->currentRow() : -1;
    m_okPressed = false;
    QDialog::done(r);
}

std::optional<WindowChoice> WindowSelectionDialog::chooseWindows() {
    exec();
    if (selectResult() < 0)
        return std::nullopt;
    return WindowChoice{selectedPositions(), lineCount()};
}

void WindowSelectionDialog::selectAll() {
    m_windowList->selectAll();
}

void WindowSelectionDialog::copySelectedAddress() {
    const QList<int> rows = selectedPositions();
    if (!rows.isEmpty() && rows.first() < m_addresses.size())
        m_clipboard.setText(m_addresses[rows.first()]);
}

#include "gui/fillprogresswindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

FillProgressWindow::FillProgressWindow(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FillProgressWindow"));
    setWindowTitle(QStringLiteral("Form Fill Progress"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);

    auto* grid = new QGridLayout;
    auto addRow = [&](int row, const QString& caption, const char* captionName,
                      const char* valueName) {
        auto* c = new QLabel(caption);
        if (captionName)
            c->setObjectName(QString::fromLatin1(captionName));
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* v = new QLabel(QStringLiteral("0"));
        v->setObjectName(QString::fromLatin1(valueName));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setMinimumWidth(60);
        grid->addWidget(c, row, 0);
        grid->addWidget(v, row, 1);
        return v;
    };
    m_listedCountLabel =
        addRow(0, QStringLiteral("Total browser windows open:"), nullptr, "listedCountLabel");
    m_selectedCountLabel =
        addRow(1, QStringLiteral("Windows selected:"), nullptr, "selectedCountLabel");
    m_processedCountLabel = addRow(2, QStringLiteral("Windows processed:"), "processedCaptionLabel",
                                   "processedCountLabel");
    m_filledCountLabel =
        addRow(3, QStringLiteral("Total fields filled:"), "filledCaptionLabel", "filledCountLabel");
    m_refusedCountLabel = addRow(4, QStringLiteral("Fields the pages refused:"),
                                 "refusedCaptionLabel", "refusedCountLabel");
    m_leftAloneCountLabel = addRow(5, QStringLiteral("Fields left alone for a reason:"),
                                   "leftAloneCaptionLabel", "leftAloneCountLabel");
    grid->setColumnStretch(0, 1);
    m_notesLabel = new QLabel;
    m_notesLabel->setObjectName(QStringLiteral("notesLabel"));
    m_notesLabel->setTextFormat(Qt::PlainText);
    m_notesLabel->setWordWrap(true);
    m_notesLabel->setMaximumWidth(420);
    m_notesLabel->hide();

    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setTextVisible(false);
    m_closeButton = new QPushButton(QStringLiteral("&Close"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    m_learnButton = new QPushButton(QStringLiteral("&Learn from this page"));
    m_learnButton->setObjectName(QStringLiteral("learnButton"));
    m_learnButton->setToolTip(
        QStringLiteral("After correcting the page by hand: remember which field holds which value "
                       "for the next fill of this form"));
    m_learnButton->setAutoDefault(false);
    connect(m_learnButton, &QPushButton::clicked, this, [this] {
        emit learnRequested();
        close();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_learnButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_notesLabel);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FillProgressWindow::startRun(int listed, int selected) {
    m_closeButton->setEnabled(false);
    m_learnButton->setEnabled(false);
    m_processedCountLabel->setText(QStringLiteral("0"));
    m_filledCountLabel->setText(QStringLiteral("0"));
    m_refusedCountLabel->setText(QStringLiteral("0"));
    m_leftAloneCountLabel->setText(QStringLiteral("0"));
    m_notesLabel->clear();
    m_notesLabel->hide();
    m_progressBar->setMaximum(std::max(selected, 1)); // a maximum of 0 would draw a busy bar
    m_progressBar->setValue(0);
    m_listedCountLabel->setNum(listed);
    m_selectedCountLabel->setNum(selected);
    setWindowTitle(QStringLiteral("Form Fill Progress"));
    show();
    adjustSize();
    if (const QScreen* s = screen() ? screen() : QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    raise();
}

void FillProgressWindow::setWindowsProcessed(int processed) {
    m_processedCountLabel->setNum(processed);
    m_progressBar->setValue(processed);
}

void FillProgressWindow::setFieldsFilled(int filled) {
    m_filledCountLabel->setNum(filled);
    m_filledCountLabel->repaint();
}

void FillProgressWindow::setFieldsRefused(int refused) {
    m_refusedCountLabel->setNum(refused);
    m_refusedCountLabel->repaint();
}

void FillProgressWindow::setFieldsLeftAlone(int leftAlone) {
    m_leftAloneCountLabel->setNum(leftAlone);
    m_leftAloneCountLabel->repaint();
}

void FillProgressWindow::addNote(const QString& note) {
    const QString shown = m_notesLabel->text();
    m_notesLabel->setText(shown.isEmpty() ? note : shown + QLatin1Char('\n') + note);
    m_notesLabel->show();
    adjustSize();
}

void FillProgressWindow::finishRun() {
    m_closeButton->setEnabled(true);
    m_learnButton->setEnabled(true);
    setWindowTitle(QStringLiteral("Form Fill Progress - Done!"));
}

void FillProgressWindow::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void FillProgressWindow::whenClosed(std::function<void()> closed) {
    if (!isVisible()) {
        closed();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &FillProgressWindow::closed, this, [connection, closed] {
        disconnect(*connection);
        closed();
    });
}

void FillProgressWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    emit closed();
}

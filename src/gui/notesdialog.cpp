#include "gui/notesdialog.h"

#include "core/messages.h"
#include "core/notes/notesplace.h"
#include "core/notes/notestext.h"
#include "core/notes/wordclick.h"
#include "core/settings.h"
#include "gui/classicfonts.h"
#include "gui/finddialog.h"
#include "gui/fonts.h"
#include "gui/plaintext.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

NotesEditor::NotesEditor(QWidget* parent)
    : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        m_changePosition = position;
        m_changeAdded = added;
    });
    connect(this, &QPlainTextEdit::textChanged, this, &NotesEditor::keepWithinLimit);
}

void NotesEditor::keepWithinLimit() {
    if (m_cutting)
        return;
    const QString text = toPlainText();
    const int cut = notesOverflow(text, m_changePosition, m_changeAdded);
    if (cut == 0)
        return;
    m_cutting = true;
    const int end = m_changePosition + m_changeAdded;
    QTextCursor cursor(document());
    cursor.setPosition(end - cut);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // One undo step with the insertion it shortens.
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_cutting = false;
}

void NotesEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    const QString text = toPlainText();
    const WordSpan word = wordAt(text, cursorForPosition(event->position().toPoint()).position());
    QTextCursor cursor = textCursor();
    cursor.setPosition(word.start);
    cursor.setPosition(word.end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    emit wordDoubleClicked(text.mid(word.start, word.end - word.start));
}

NotesDialog::NotesDialog(NotesServices services, QWidget* parent)
    : QDialog(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("notesDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    m_editor = new NotesEditor;
    m_editor->setObjectName(QStringLiteral("notesEdit"));
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setTabChangesFocus(true);
    QFont editorFont = tahomaFont(12);
    applyLongTextFont(editorFont);
    m_editor->setFont(editorFont);
    QPalette editorPalette = m_editor->palette();
    editorPalette.setColor(QPalette::Text, Qt::black);
    m_editor->setPalette(editorPalette);

    auto* okButton = new QPushButton(QStringLiteral("&Ok"));
    okButton->setObjectName(QStringLiteral("okButton"));
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {okButton, cancelButton}) {
        b->setFont(msSansSerifFont(13, FontStyle::Bold));
        b->setAutoDefault(false);
    }

    auto* statusBar = new QStatusBar;
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFont(msSansSerifPointFont(8));
    m_gauge = new QLabel;
    m_gauge->setObjectName(QStringLiteral("gaugeLabel"));
    statusBar->addWidget(m_gauge, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(6);
    body->addWidget(m_editor, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    layout->addWidget(statusBar);

    applyWindowFont(this);
    setMinimumSize(300, 200);
    resize(480, 360);

    m_findDialog = new FindDialog(this);
    connect(m_findDialog, &FindDialog::findNextRequested, this, &NotesDialog::findNext);

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_edited && m_editor->document()->isModified())
            m_edited = true;
        updateGauge();
    });
    connect(m_editor, &NotesEditor::wordDoubleClicked, this, [this](const QString& word) {
        doubleClickWord(word, m_services.clipboard, m_services.dialogs, m_services.shell);
    });
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &NotesDialog::openFindDialog);

    updateGauge();
}

void NotesDialog::showNotes(const QString& recordNotes, const QString& productName) {
    m_editor->clear();
    m_editor->setPlainText(notesForEditor(recordNotes));
    m_editor->document()->setModified(false);
    m_edited = false;
    m_keptNotes.reset();
    setWindowTitle(QStringLiteral("Notes for \"%1\"").arg(productName));
    updateGauge();
    m_editor->setFocus();
}

QString NotesDialog::gaugeText() const {
    return m_gauge->text();
}

void NotesDialog::updateGauge() {
    m_gauge->setText(notesFullText(plainTextOf(*m_editor)));
}

void NotesDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    updateGauge();
}

void NotesDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateGauge();
}

void NotesDialog::openFindDialog() {
    m_search.reset();
    const QRect frame = frameGeometry();
    m_findDialog->move(frame.x() + frame.width(), frame.y());
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void NotesDialog::findNext(const QString& sought, bool matchCase) {
    const NotesSearch::Result result =
        m_search.findNext(plainTextOf(*m_editor), sought, matchCase, m_services.dialogs);
    switch (result.outcome) {
    case NotesSearch::Outcome::Found: {
        QTextCursor cursor = m_editor->textCursor();
        cursor.setPosition(result.start);
        cursor.setPosition(result.start + result.length, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
        m_editor->ensureCursorVisible();
        m_editor->setFocus();
        return;
    }
    case NotesSearch::Outcome::NotFound:
        return;
    case NotesSearch::Outcome::Closed:
        m_findDialog->hide();
        return;
    }
}

void NotesDialog::done(int result) {
    if (result == QDialog::Accepted) {
        m_keptNotes = notesForRecord(plainTextOf(*m_editor));
        m_editor->document()->setModified(false);
    } else if (m_editor->document()->isModified()) {
        if (confirmYesNo(m_services.dialogs,
                         QStringLiteral("Notes have been changed.  Keep changes?")))
            m_keptNotes = notesForRecord(plainTextOf(*m_editor));
    }
    m_closedGeometry = QRect(pos(), frameGeometry().size());
    m_findDialog->hide();
    QDialog::done(result);
}

NotesOutcome editNotes(QWidget* mainWindow, const QString& recordNotes, const QString& productName,
                       Settings& settings, NotesServices services) {
    NotesDialog dialog(services, mainWindow);
    QPoint place = dialog.pos();
    if (mainWindow)
        place = notesBesideMainWindow(mainWindow->pos(), mainWindow->frameGeometry().size(),
                                      dialog.size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    dialog.move(notesWindowPlace(place, settings.notesX, settings.notesY, screenSize));
    dialog.showNotes(recordNotes, productName);
    dialog.exec();
    const QRect closed = dialog.closedGeometry();
    settings.notesX = closed.x();
    settings.notesY = closed.y();
    settings.notesWidth = closed.width();
    settings.notesHeight = closed.height();
    return {dialog.keptNotes(), dialog.edited()};
}

#include "gui/validationreportwindow.h"

#include "core/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ValidationReportWindow::ValidationReportWindow(QWidget* parent)
    : QDialog(parent)
    , m_reportText(new QPlainTextEdit) {
    setObjectName(QStringLiteral("validationReportWindow"));
    setWindowTitle(QStringLiteral("Product details valdiation report"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_reportText->setObjectName(QStringLiteral("reportText"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    m_reportText->setFont(font);
    QPalette palette = m_reportText->palette();
    palette.setColor(QPalette::Text, Qt::black);
    m_reportText->setPalette(palette);
    m_reportText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_reportText->setTabChangesFocus(true);
    m_reportText->setFixedSize(560, 320);

    auto* okButton = new QPushButton(QStringLiteral("&Ok"));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_reportText);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    okButton->setFocus();
}

void ValidationReportWindow::setReport(const QString& text) {
    m_reportText->clear();
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_reportText->setPlainText(lines);
}

QString ValidationReportWindow::report() const {
    return m_reportText->toPlainText();
}

void ValidationReportWindow::centreOnScreen() {
    adjustSize();
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
}

void ValidationReportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The final size is known only now.
    centreOnScreen();
}

ProductValidation::ProductValidation(UrlChecker* checker, Dialogs& dialogs, QWidget* window)
    : QObject(window)
    , m_checker(checker)
    , m_dialogs(dialogs)
    , m_window(window) {}

ProductValidation::~ProductValidation() {
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

ValidationReportWindow& ProductValidation::reportWindow() {
    if (!m_reportWindow)
        m_reportWindow = new ValidationReportWindow(m_window);
    return *m_reportWindow;
}

bool ProductValidation::validate(const EditorTexts& texts,
                                 const std::optional<PadRuleCheck>& rules) {
    if (m_running)
        return false;
    m_running = true;
    m_busyCursor = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    validateProductDetails(
        texts, m_checker, this, [this](const ValidationReport& report) { showResult(report); },
        rules);
    return true;
}

void ProductValidation::showResult(const ValidationReport& report) {
    m_busyCursor = false;
    QApplication::restoreOverrideCursor();
    if (!report.hasProblems()) {
        QString text = noProblemsText();
        if (!report.notes.isEmpty())
            text += QStringLiteral("\n\n") +
                    QString(report.notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        showMessage(m_dialogs, noProblemsTitle(), text);
    } else {
        ValidationReportWindow& window = reportWindow();
        window.setReport(report.text());
        window.exec();
    }
    m_running = false;
    emit finished();
}

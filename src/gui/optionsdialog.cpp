#include "gui/optionsdialog.h"

#include "core/messages.h"
#include "core/records/editorcommands.h"
#include "core/shellhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

OptionsDialog::OptionsDialog(Settings& settings, Shell& shell, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_shell(shell)
    , m_dialogs(dialogs) {
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    m_copyOnClickCheck =
        new QCheckBox(QStringLiteral("Copy text to clipboard when clicked-on by the mouse."));
    named(m_copyOnClickCheck, "copyOnClickCheck");
    auto* ctrlKeyNoteLabel = new QLabel(QStringLiteral("(Can override by holding down Ctrl key)"));
    named(ctrlKeyNoteLabel, "ctrlKeyNoteLabel");
    m_popUpHintsCheck = new QCheckBox(QStringLiteral("Show pop-up hints"));
    named(m_popUpHintsCheck, "popUpHintsCheck");
    m_stayOnTopCheck = new QCheckBox(QStringLiteral("Stay on top"));
    named(m_stayOnTopCheck, "stayOnTopCheck");

    auto* padmapUrlLabel = new QLabel(QStringLiteral("Padmap URL:"));
    named(padmapUrlLabel, "padmapUrlLabel");
    m_padmapUrlEdit = new QLineEdit;
    named(m_padmapUrlEdit, "padmapUrlEdit");
    const QString padmapHint =
        QStringLiteral("A text file containing a list of PAD file URLs on the same server");
    m_padmapUrlEdit->setToolTip(padmapHint);
    padmapUrlLabel->setToolTip(padmapHint);
    padmapUrlLabel->setBuddy(m_padmapUrlEdit);
    auto* openPadmapButton = new QPushButton(QStringLiteral("X"));
    named(openPadmapButton, "openPadmapButton");
    openPadmapButton->setToolTip(QStringLiteral("Open URL"));
    openPadmapButton->setFixedWidth(28);
    openPadmapButton->setAutoDefault(false);

    auto* formFillingGroup = new QGroupBox(QStringLiteral("Form filling"));
    named(formFillingGroup, "formFillingGroup");
    m_showProgressCheck =
        new QCheckBox(QStringLiteral("Show form fill progress and results summary"));
    named(m_showProgressCheck, "showProgressCheck");
    m_skipAfterPadFileCheck =
        new QCheckBox(QStringLiteral("If PAD file field filled first, then skip the rest"));
    named(m_skipAfterPadFileCheck, "skipAfterPadFileCheck");
    m_padWarningsCheck = new QCheckBox(QStringLiteral("Show warning when fields skipped"));
    named(m_padWarningsCheck, "padWarningsCheck");
    auto* fillBrowserLabel = new QLabel(QStringLiteral("Browser to open for form filling:"));
    named(fillBrowserLabel, "fillBrowserLabel");
    m_fillBrowserCombo = new QComboBox;
    named(m_fillBrowserCombo, "fillBrowserCombo");
    // The item data is the stored settings value.
    m_fillBrowserCombo->addItem(QStringLiteral("Chromium, Chrome or Edge; else Firefox"),
                                QStringLiteral("Automatic"));
    m_fillBrowserCombo->addItem(QStringLiteral("Chromium, Chrome or Edge"),
                                QStringLiteral("Chromium"));
    m_fillBrowserCombo->addItem(QStringLiteral("Firefox"), QStringLiteral("Firefox"));
    fillBrowserLabel->setBuddy(m_fillBrowserCombo);
    auto* recognitionLabel = new QLabel(QStringLiteral("Recognise form fields by"));
    named(recognitionLabel, "recognitionLabel");
    m_recognitionCombo = new QComboBox;
    named(m_recognitionCombo, "recognitionCombo");
    m_recognitionCombo->addItem(QStringLiteral("Smart: labels, captions and names"),
                                QStringLiteral("Smart"));
    m_recognitionCombo->addItem(QStringLiteral("Names: field names only"), QStringLiteral("Names"));
    const QString recognitionHint =
        QStringLiteral("Smart reads each field's label, caption, hint and choices; Names reads "
                       "only the field's name and type");
    m_recognitionCombo->setToolTip(recognitionHint);
    recognitionLabel->setToolTip(recognitionHint);
    recognitionLabel->setBuddy(m_recognitionCombo);
    m_useTaughtCheck = new QCheckBox(QStringLiteral("Fields taught on a site come first"));
    named(m_useTaughtCheck, "useTaughtCheck");
    m_useTaughtCheck->setToolTip(
        QStringLiteral("Smart recognition always puts what you taught a form first; this also "
                       "lets recognition by names use it"));

    auto* okButton = new QPushButton(QStringLiteral("&Ok"));
    named(okButton, "okButton");
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    named(cancelButton, "cancelButton");
    cancelButton->setAutoDefault(false);

    auto* group = new QVBoxLayout(formFillingGroup);
    group->addWidget(m_showProgressCheck);
    group->addWidget(m_skipAfterPadFileCheck);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(24);
    indented->addWidget(m_padWarningsCheck);
    group->addLayout(indented);
    auto* choices = new QGridLayout;
    choices->addWidget(fillBrowserLabel, 0, 0);
    choices->addWidget(m_fillBrowserCombo, 0, 1);
    choices->addWidget(recognitionLabel, 1, 0);
    choices->addWidget(m_recognitionCombo, 1, 1);
    choices->addWidget(m_useTaughtCheck, 2, 1);
    choices->setColumnStretch(1, 1);
    group->addLayout(choices);

    auto* padmap = new QHBoxLayout;
    padmap->addWidget(padmapUrlLabel);
    padmap->addWidget(m_padmapUrlEdit, 1);
    padmap->addWidget(openPadmapButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_copyOnClickCheck);
    auto* note = new QHBoxLayout;
    note->addSpacing(24);
    note->addWidget(ctrlKeyNoteLabel);
    layout->addLayout(note);
    layout->addWidget(m_popUpHintsCheck);
    layout->addWidget(m_stayOnTopCheck);
    layout->addSpacing(6);
    layout->addLayout(padmap);
    layout->addSpacing(6);
    layout->addWidget(formFillingGroup);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    m_padmapUrlEdit->setMinimumWidth(320);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_stayOnTopCheck, &QCheckBox::clicked, this, &OptionsDialog::onStayOnTopToggled);
    connect(m_skipAfterPadFileCheck, &QCheckBox::clicked, this,
            &OptionsDialog::updatePadWarningsEnabled);
    connect(openPadmapButton, &QPushButton::clicked, this, &OptionsDialog::openPadmapUrl);
    connect(okButton, &QPushButton::clicked, this, &OptionsDialog::acceptSettings);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void OptionsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        showSettings();
}

void OptionsDialog::showSettings() {
    m_copyOnClickCheck->setChecked(m_settings.clickCopy);
    m_popUpHintsCheck->setChecked(m_settings.popUpHints);
    m_skipAfterPadFileCheck->setChecked(m_settings.skipAfterPadFile);
    m_padWarningsCheck->setChecked(m_settings.padWarnings);
    m_stayOnTopCheck->setChecked(m_settings.stayOnTop);
    m_showProgressCheck->setChecked(m_settings.showFillProgress);
    m_padWarningsCheck->setEnabled(m_skipAfterPadFileCheck->isChecked());
    m_padmapUrlEdit->setText(m_settings.padmapUrl);
    m_fillBrowserCombo->setCurrentIndex(
        std::max(0, m_fillBrowserCombo->findData(m_settings.fillBrowser)));
    m_recognitionCombo->setCurrentIndex(
        std::max(0, m_recognitionCombo->findData(m_settings.fieldRecognition)));
    m_useTaughtCheck->setChecked(m_settings.useTaughtFields);
}

void OptionsDialog::updatePadWarningsEnabled() {
    m_padWarningsCheck->setEnabled(m_skipAfterPadFileCheck->isChecked());
}

void OptionsDialog::onStayOnTopToggled() {
    m_settings.stayOnTop = m_stayOnTopCheck->isChecked();
    emit stayOnTopChanged();
}

void OptionsDialog::acceptSettings() {
    m_settings.clickCopy = m_copyOnClickCheck->isChecked();
    m_settings.popUpHints = m_popUpHintsCheck->isChecked();
    m_settings.skipAfterPadFile = m_skipAfterPadFileCheck->isChecked();
    m_settings.padWarnings = m_padWarningsCheck->isChecked();
    m_settings.showFillProgress = m_showProgressCheck->isChecked();
    m_settings.padmapUrl = trimmedPadmapUrl(m_padmapUrlEdit->text());
    m_settings.fillBrowser = m_fillBrowserCombo->currentData().toString();
    m_settings.fieldRecognition = m_recognitionCombo->currentData().toString();
    m_settings.useTaughtFields = m_useTaughtCheck->isChecked();
    accept();
}

void OptionsDialog::openPadmapUrl() {
    const QString address = trimmedPadmapUrl(m_padmapUrlEdit->text());
    if (!isPadmapTextFile(address)) {
        showMessage(m_dialogs, QStringLiteral("Must be a URL to a .TXT file"));
        return;
    }
    // Only a web address is opened, as with the editor's link labels: a
    // local file or another scheme would be run by the desktop.
    const LinkAction action = linkTarget(address);
    if (action.kind == LinkAction::Open)
        openSilently(m_shell, action.url);
    else
        showMessage(m_dialogs, notWebAddressMessage(address));
}

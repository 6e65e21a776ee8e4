// The options dialog: the on/off settings, the PADmap address, the
// browser to open for form filling and how form fields are recognised. It keeps
// nothing of its own; it shows the settings each time it opens and writes
// them back on Ok.
#pragma once

#include "core/settings.h"

#include <QDialog>

class Dialogs;
class Shell;
class QCheckBox;
class QComboBox;
class QLineEdit;

class OptionsDialog final : public QDialog {
    Q_OBJECT

public:
    OptionsDialog(Settings& settings, Shell& shell, Dialogs& dialogs, QWidget* parent = nullptr);

signals:
    // "Stay on top" changed; it applies at once, before Ok or Cancel.
    void stayOnTopChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();
    void acceptSettings();
    void onStayOnTopToggled();
    void updatePadWarningsEnabled();
    void openPadmapUrl();

    Settings& m_settings;
    Shell& m_shell;
    Dialogs& m_dialogs;
    QCheckBox* m_copyOnClickCheck;
    QCheckBox* m_popUpHintsCheck;
    QCheckBox* m_stayOnTopCheck;
    QCheckBox* m_showProgressCheck;
    QCheckBox* m_skipAfterPadFileCheck;
    QCheckBox* m_padWarningsCheck;
    QCheckBox* m_useTaughtCheck;
    QLineEdit* m_padmapUrlEdit;
    QComboBox* m_fillBrowserCombo;
    QComboBox* m_recognitionCombo;
};

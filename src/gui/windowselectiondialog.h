// The window selection dialog: the tracked browser windows, one line each,
// from which the user picks the ones to fill.
#pragma once

#include "gui/workflowcontroller.h"

#include <QDialog>
#include <QStringList>

class Clipboard;
class QListWidget;

namespace formfill {
class BrowserWindowList;
}

class WindowSelectionDialog final : public QDialog, public WindowChooser {
    Q_OBJECT

public:
    WindowSelectionDialog(formfill::BrowserWindowList& windows, Clipboard& clipboard,
                          QWidget* parent = nullptr);

    // -1 when the dialog was cancelled or closed; otherwise the focused list
    // position when Ok was pressed.
    int selectResult() const { return m_result; }
    // The selected list positions, ascending; list position i is window
    // position i as of the last rebuild.
    QList<int> selectedPositions() const;
    int lineCount() const;

    // Rebuilds the list from the window list; only the first line is then
    // selected and focused.
    void rebuildList();

    // Shows the dialog modally and returns the windows chosen with Ok.
    std::optional<WindowChoice> chooseWindows() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void done(int r) override;

private:
    void acceptSelection();
    void selectAll();
    void copySelectedAddress();

    formfill::BrowserWindowList& m_windows;
    Clipboard& m_clipboard;
    QListWidget* m_windowList;
    QStringList m_addresses; // of the lines, as listed
    int m_result = -1;
    bool m_okPressed = false;
    bool m_seenActivation = false;
};

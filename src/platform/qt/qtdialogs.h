// Dialogs drawn with Qt message boxes and file dialogs.
#pragma once

#include "platform/dialogs.h"

class QWidget;

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr)
        : m_parent(parent) {}
    // Changes which window later dialogs are modal over. The widget is not owned.
    void setParent(QWidget* parent) { m_parent = parent; }

    DialogButton ask(const DialogRequest& request) override;
    QString saveFileName(const FileDialogRequest& request) override;
    QString openFileName(const FileDialogRequest& request) override;

private:
    // Not owned and may be null. Null makes the dialogs top-level windows.
    QWidget* m_parent;
};

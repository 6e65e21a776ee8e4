// Shell open through the desktop's URL handlers.
#pragma once

#include "platform/shell.h"

class QtShell final : public Shell {
public:
    ShellResult open(const QString& target) override;
};

// True when `target` starts with a URL scheme of two or more letters (a
// one-letter "scheme" is a Windows drive).
bool hasUrlScheme(const QString& target);

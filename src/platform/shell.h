// Shell open: hands a file, folder, web address or mailto: link to the
// desktop's default handler.
#pragma once

#include <QString>

// How a shell open ended: Ok, or what went wrong.
enum class ShellResult {
    Ok,
    Failed, // nothing more precise is known
    FileNotFound,
    PathNotFound,
    NotEnoughMemory,
    BadFormat,
    AssociationIncomplete,
    NoAssociation,
};

class Shell {
public:
    virtual ~Shell() = default;
    // Opens `target`: a text with a scheme as that URL, anything else as a
    // local path.
    virtual ShellResult open(const QString& target) = 0;
};

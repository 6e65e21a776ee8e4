// Shell open: hands a file, folder, web address or mailto: link to the
// desktop's default handler.
#pragma once

#include <QString>

// Results follow the classic shell convention: above 32 is success; the
// values below name the failure.
namespace ShellResult {
inline constexpr int Ok = 33;
inline constexpr int OutOfResources = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int BadFormat = 11;
inline constexpr int AssociationIncomplete = 27;
inline constexpr int NoAssociation = 31;
} // namespace ShellResult

class Shell {
public:
    virtual ~Shell() = default;
    // Opens `target`: a text with a scheme as that URL, anything else as a
    // local path. Returns a ShellResult value.
    virtual int open(const QString& target) = 0;
};

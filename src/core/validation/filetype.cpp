#include "core/validation/filetype.h"

#include <array>

namespace {

struct Magic {
    qsizetype offset;
    QByteArrayView bytes;
    const char* description;
};

using namespace Qt::StringLiterals;

// First match wins: the longer, more telling signatures come first.
const std::array<Magic, 17> Magics{{
    {0,
     "\x7F"
     "ELF",
     nullptr}, // ELF: AppImage or not, below
    {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "Windows Installer package (MSI)"},
    {0, "MZ", "Windows program or installer (EXE)"},
    {0, "PK\x03\x04", "ZIP archive"},
    {0, "PK\x05\x06", "ZIP archive (empty)"},
    {0, "7z\xBC\xAF\x27\x1C", "7-Zip archive"},
    {0, "Rar!\x1A\x07", "RAR archive"},
    {0, "!<arch>\ndebian-binary", "Debian package"},
    {0, "!<arch>\n", "ar archive"},
    {0, "\xED\xAB\xEE\xDB", "RPM package"},
    {0, "\x1F\x8B", "gzip archive (for example .tar.gz)"},
    {0, "BZh", "bzip2 archive"},
    {0,
     "\xFD"
     "7zXZ\x00",
     "xz archive"},
    {0, "xar!", "macOS installer package (PKG)"},
    {0, "MSCF", "Windows cabinet (CAB)"},
    {0, "%PDF-", "PDF document"},
    {257, "ustar", "tar archive"},
}};

bool hasAt(const QByteArray& data, qsizetype offset, QByteArrayView bytes) {
    return data.size() >= offset + bytes.size() &&
           QByteArrayView(data).sliced(offset, bytes.size()) == bytes;
}

} // namespace

bool looksLikeWebPage(const QByteArray& head) {
    QByteArray start = head.left(512).trimmed().toLower();
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3).trimmed();
    return start.startsWith("<!doctype html") || start.startsWith("<html") ||
           start.startsWith("<head") || (start.startsWith("<?xml") && start.contains("<html"));
}

QString describeFileType(const QByteArray& head, const QByteArray& tail) {
    if (head.isEmpty())
        return QStringLiteral("empty");
    // A disk image ends in a 512-byte trailer that starts with "koly".
    if (tail.size() >= 512 && tail.right(512).startsWith("koly"))
        return QStringLiteral("macOS disk image (DMG)");
    for (const Magic& m : Magics) {
        if (!hasAt(head, m.offset, m.bytes))
            continue;
        if (m.description)
            return QString::fromLatin1(m.description);
        // Byte 8 to 10 of an AppImage's ELF header: "AI" and its type.
        if (hasAt(head, 8, "AI\x02"))
            return QStringLiteral("AppImage (Linux)");
        if (hasAt(head, 8, "AI\x01"))
            return QStringLiteral("AppImage, old type 1 (Linux)");
        return QStringLiteral("ELF program (Linux)");
    }
    if (looksLikeWebPage(head))
        return QStringLiteral("web page (HTML), not a program file");
    // zlib's first byte, with a check value that makes the pair a multiple
    // of 31: the start of some compressed disk images.
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x78 &&
        ((static_cast<unsigned char>(head[0]) << 8) | static_cast<unsigned char>(head[1])) % 31 ==
            0)
        return QStringLiteral("zlib-compressed data (perhaps a compressed disk image)");
    return QStringLiteral("unknown (first bytes %1)")
        .arg(QString::fromLatin1(head.left(8).toHex(' ')).toUpper());
}

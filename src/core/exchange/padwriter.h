// The PAD file writer: one product record as a PAD 3.11 or 4.0 file, line
// by line in a fixed order and indentation, in the Windows-1252 code page (which the
// XML declaration names) with CR LF line ends.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

class ProductRecord;
class QIODevice;

// The editor identification and the two fixed web addresses of the file.
inline constexpr const char* PadEditorName = "PADGen 3.1.1.45";
inline constexpr const char* PadEditorURL = "http://www.padgen.org";
inline constexpr const char* PadmapDescriptionURL = "http://www.padmaps.org/padmap.htm";

// "&", "<" and ">" as entity references, so that every value is XML text.
QString escapePadText(const QString& text);

// True when the PADmap section is written: a non-empty address that holds
// ".TXT" in any letter case.
bool padmapEnabled(const QString& padmapUrl);

// Writes lines to a device at an indentation that the caller moves. Write
// failures do not stop the writer; ok() tells whether every line arrived.
class PadWriter {
public:
    explicit PadWriter(QIODevice& device)
        : m_device(device) {}

    // One plain line: the indentation, `text` as it stands, CR LF. Control
    // characters XML does not allow (all but tab, CR and LF) are left out.
    void writeLine(const QString& text);
    // One value element: the value trimmed and escaped, or the empty form.
    void writeElement(const QString& name, const QString& value);

    void indent() { m_indent += 2; }
    void outdent() { m_indent -= 2; }
    bool ok() const { return m_ok; }

private:
    QIODevice& m_device;
    int m_indent = 0;
    bool m_ok = true;
};

// The two versions of the format the writer knows. 3.11 is written exactly
// as it always was; 4.0 adds the elements that version brings and writes
// each value the way its rules want where the record allows.
enum class PadVersion { V311, V40 };

// "3.11" or "4.0".
QString padVersionName(PadVersion version);
// The version a name stands for ("3.11", "4.0", "4"); nothing for others.
std::optional<PadVersion> padVersionFromName(const QString& name);

// The product identity a PAD repository hands out (PublisherID, AppID),
// written by a 4.0 file only; empty when the user has none.
struct PadIdentity {
    QString publisherId;
    QString appId;
};

// The values a 4.0 file writes where the record's own text does not fit
// that version's lists: the program type, the install support and the
// operating system names in the lists' spellings, descriptions on one
// line. A text with no counterpart stays as it is.
QString padProgramType40(const QString& programType);
QString padInstallSupport40(const QString& installSupport);
QString padOsSupport40(const QString& platforms);
QString singleLine(const QString& text);

// Writes the whole PAD file of `record` to `device`; with a PADmap address
// (see padmapEnabled) the PADmap section too. True when every line was
// written.
bool writePad(const ProductRecord& record, const QString& padmapUrl, QIODevice& device,
              const QLocale& locale = QLocale(), PadVersion version = PadVersion::V311,
              const PadIdentity& identity = {});

// One product: the raw 11041-byte record image of programs.dat and the one
// table of field descriptors through which every reader and writer reaches
// its fields. A new field is one row here; the window's editor table says
// how it is shown.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

enum class Field {
    CompanyName,
    Phone,
    Author,
    Email,
    Address1,
    Address2,
    CompanyURL,
    ProductName,
    Version,
    ShortDesc,
    Requirements,
    Category,
    ScreenshotURL,
    IconURL,
    LongDesc,
    FileSize,
    FileDate,
    ProgramType,
    Price,
    ProductURL,
    DownloadURL1,
    DownloadURL2,
    Platforms,
    Keywords,
    InstallSupport,
    Limitations,
    SubmitType,
    Notes,
    PadURL,
    OrderURL,
    City,
    State,
    Zip,
    Country,
};

inline constexpr int FieldCount = 34;

enum class StorageKind {
    Counted,        // length byte, then `capacity` bytes
    ZeroTerminated, // `size` bytes, text up to the first zero byte
    Date,           // 8-byte little-endian double, days since 1899-12-30
};

struct FieldDescriptor {
    Field field;
    const char* name; // the field's name, also its JSON key
    int offset;       // from the start of the record
    int size;         // bytes the field occupies
    StorageKind kind;
    int capacity;     // counted texts: the most bytes the field can hold
    int storedAtMost; // the most bytes the editor stores
    bool inEditor;    // whether the record editor shows the field
};

extern const std::array<FieldDescriptor, FieldCount> FieldTable;

inline const FieldDescriptor& descriptor(Field f) {
    return FieldTable[static_cast<size_t>(f)];
}

// The two areas that belong to no field and travel with the record.
struct ReservedArea {
    int offset;
    int size;
};
inline constexpr std::array<ReservedArea, 2> ReservedAreas{{{7289, 5}, {10941, 100}}};

// The eleven fields that new records take from the company defaults.
inline constexpr std::array<Field, 11> CompanyFields{
    Field::CompanyName, Field::Phone,    Field::Author,    Field::Email,
    Field::Address1,    Field::Address2, Field::City,      Field::State,
    Field::Zip,         Field::Country,  Field::CompanyURL};

// Counted texts are cut to 255 bytes before their own limit applies.
inline constexpr int CountedPreCut = 255;

class ProductRecord {
public:
    static constexpr int Size = 11041;

    ProductRecord() { bytes.fill(0); }

    // The field's stored bytes (for texts, without the length byte or the
    // terminating zero).
    QByteArray raw(Field f) const;
    // Stores `value` cut to the field's limit: counted texts to 255 bytes and
    // then to their stored-at-most length, zero-terminated texts to their
    // area less one byte.
    void setRaw(Field f, QByteArray value);

    // The field as Unicode text, converted from the code page.
    QString text(Field f) const;
    // Stores Unicode text converted to the code page, cut as setRaw does.
    void setText(Field f, const QString& value);

    // The file date as the day count of the record.
    double fileDate() const;
    void setFileDate(double days);

    std::array<std::uint8_t, Size> bytes;
};

static_assert(sizeof(ProductRecord) == ProductRecord::Size, "the record must stay a packed image");

// `value` as field `f` gives it back once stored: in the code page (a
// character it cannot hold becomes "?") and cut to the field's limit.
QString storedText(Field f, const QString& value);

// The day count of the record format: days since 1899-12-30, the fraction
// being the time of day on the local clock. The calendar day is the whole
// part alone, so these work on plain dates and times of day and never on a
// moment in a time zone. A count outside the years 1 to 9999 (or not a
// number) reads as day zero at midnight.
QDate dayCountToDate(double days);
QTime dayCountToTime(double days);
// A date and time of day as a day count; an invalid date gives zero.
double dateToDayCount(QDate date, QTime time = QTime(0, 0));
// A moment as the local clock shows it (for "now").
double dateTimeToDayCount(const QDateTime& dateTime);

#include "core/records/productrecord.h"

#include "core/records/codepage.h"

#include <cmath>
#include <cstring>

using SK = StorageKind;

// clang-format off
const std::array<FieldDescriptor, FieldCount> FieldTable{{
    {Field::CompanyName,    "CompanyName",    0,     201,  SK::Counted,        200,  200,  true},
    {Field::Phone,          "Phone",          201,   201,  SK::Counted,        200,  200,  true},
    {Field::Author,         "Author",         402,   101,  SK::Counted,        100,  100,  true},
    {Field::Email,          "Email",          503,   101,  SK::Counted,        100,  100,  true},
    {Field::Address1,       "Address1",       604,   101,  SK::Counted,        100,  100,  true},
    {Field::Address2,       "Address2",       705,   251,  SK::Counted,        250,  250,  true},
    {Field::CompanyURL,     "CompanyURL",     956,   201,  SK::Counted,        200,  200,  true},
    {Field::ProductName,    "ProductName",    1157,  201,  SK::Counted,        200,  200,  true},
    {Field::Version,        "Version",        1358,  7,    SK::Counted,        6,    6,    true},
    {Field::ShortDesc,      "ShortDesc",      1365,  251,  SK::Counted,        250,  250,  true},
    {Field::Requirements,   "Requirements",   1616,  101,  SK::Counted,        100,  100,  true},
    {Field::Category,       "Category",       1717,  151,  SK::Counted,        150,  150,  true},
    {Field::ScreenshotURL,  "ScreenshotURL",  1868,  201,  SK::Counted,        200,  200,  true},
    {Field::IconURL,        "IconURL",        2069,  201,  SK::Counted,        200,  200,  true},
    {Field::LongDesc,       "LongDesc",       2270,  5000, SK::ZeroTerminated, 5000, 4999, true},
    {Field::FileSize,       "FileSize",       7270,  11,   SK::Counted,        10,   10,   true},
    {Field::FileDate,       "FileDate",       7281,  8,    SK::Date,           8,    8,    true},
    {Field::ProgramType,    "ProgramType",    7294,  31,   SK::Counted,        30,   30,   true},
    {Field::Price,          "Price",          7325,  11,   SK::Counted,        10,   10,   true},
    {Field::ProductURL,     "ProductURL",     7336,  201,  SK::Counted,        200,  200,  true},
    {Field::DownloadURL1,   "DownloadURL1",   7537,  201,  SK::Counted,        200,  200,  true},
    {Field::DownloadURL2,   "DownloadURL2",   7738,  201,  SK::Counted,        200,  200,  true},
    {Field::Platforms,      "Platforms",      7939,  101,  SK::Counted,        100,  100,  true},
    {Field::Keywords,       "Keywords",       8040,  201,  SK::Counted,        200,  200,  true},
    {Field::InstallSupport, "InstallSupport", 8241,  100,  SK::Counted,        99,   99,   true},
    {Field::Limitations,    "Limitations",    8341,  200,  SK::Counted,        199,  199,  true},
    {Field::SubmitType,     "SubmitType",     8541,  100,  SK::Counted,        99,   99,   true},
    {Field::Notes,          "Notes",          8641,  1600, SK::ZeroTerminated, 1600, 1599, false},
    {Field::PadURL,         "PadURL",         10241, 200,  SK::Counted,        199,  199,  true},
    {Field::OrderURL,       "OrderURL",       10441, 200,  SK::Counted,        199,  199,  true},
    {Field::City,           "City",           10641, 100,  SK::Counted,        99,   99,   true},
    {Field::State,          "State",          10741, 50,   SK::Counted,        49,   49,   true},
    {Field::Zip,            "Zip",            10791, 50,   SK::Counted,        49,   49,   true},
    {Field::Country,        "Country",        10841, 100,  SK::Counted,        99,   99,   true},
}};
// clang-format on

QByteArray ProductRecord::raw(Field f) const {
    const FieldDescriptor& d = descriptor(f);
    const auto* start = reinterpret_cast<const char*>(bytes.data()) + d.offset;
    switch (d.kind) {
    case SK::Counted: {
        const int length = std::min<int>(static_cast<unsigned char>(start[0]), d.capacity);
        return QByteArray(start + 1, length);
    }
    case SK::ZeroTerminated: {
        const void* zero = std::memchr(start, 0, static_cast<size_t>(d.size));
        const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - start) : d.size;
        return QByteArray(start, length);
    }
    case SK::Date:
        return QByteArray(start, d.size);
    }
    return {};
}

void ProductRecord::setRaw(Field f, QByteArray value) {
    const FieldDescriptor& d = descriptor(f);
    auto* start = reinterpret_cast<char*>(bytes.data()) + d.offset;
    switch (d.kind) {
    case SK::Counted:
        value.truncate(CountedPreCut);
        value.truncate(d.storedAtMost);
        start[0] = static_cast<char>(value.size());
        std::memcpy(start + 1, value.constData(), static_cast<size_t>(value.size()));
        std::memset(start + 1 + value.size(), 0, static_cast<size_t>(d.capacity - value.size()));
        return;
    case SK::ZeroTerminated:
        value.truncate(d.storedAtMost);
        std::memcpy(start, value.constData(), static_cast<size_t>(value.size()));
        std::memset(start + value.size(), 0, static_cast<size_t>(d.size - value.size()));
        return;
    case SK::Date:
        if (value.size() == d.size)
            std::memcpy(start, value.constData(), static_cast<size_t>(d.size));
        return;
    }
}

QString ProductRecord::text(Field f) const {
    return fromAnsi(raw(f));
}

void ProductRecord::setText(Field f, const QString& value) {
    setRaw(f, toAnsi(value));
}

QString storedText(Field f, const QString& value) {
    ProductRecord record;
    record.setText(f, value);
    return record.text(f);
}

double ProductRecord::fileDate() const {
    const FieldDescriptor& d = descriptor(Field::FileDate);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[static_cast<size_t>(d.offset + i)];
    double days;
    std::memcpy(&days, &bits, sizeof days);
    return days;
}

void ProductRecord::setFileDate(double days) {
    const FieldDescriptor& d = descriptor(Field::FileDate);
    std::uint64_t bits;
    std::memcpy(&bits, &days, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<size_t>(d.offset + i)] = static_cast<std::uint8_t>(bits & 0xff);
        bits >>= 8;
    }
}

namespace {
const QDate dayZero(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
// The days of the years 1 to 9999, counted from day zero.
constexpr double firstDay = -693593.0; // 1 January 1
constexpr double lastDay = 2958465.0;  // 31 December 9999

bool inRange(double days) {
    return std::isfinite(days) && days > firstDay - 1.0 && days < lastDay + 1.0;
}
} // namespace

// The whole part names the day: no clock or time zone is involved, so a day
// that starts inside a daylight-saving gap is still that day.
QDate dayCountToDate(double days) {
    if (!inRange(days))
        return dayZero;
    return dayZero.addDays(static_cast<qint64>(std::trunc(days)));
}

// Before day zero the whole part counts back and the fraction is still the
// time of day.
QTime dayCountToTime(double days) {
    if (!inRange(days))
        return QTime(0, 0);
    const double fraction = std::fabs(days - std::trunc(days));
    const auto ms = static_cast<int>(std::llround(fraction * msPerDay));
    return QTime(0, 0).addMSecs(std::min(ms, 86399999));
}

double dateToDayCount(QDate date, QTime time) {
    if (!date.isValid())
        return 0;
    const auto whole = static_cast<double>(dayZero.daysTo(date));
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / msPerDay : 0.0;
    return whole >= 0 ? whole + fraction : whole - fraction;
}

double dateTimeToDayCount(const QDateTime& dateTime) {
    const QDateTime local = dateTime.toLocalTime();
    return dateToDayCount(local.date(), local.time());
}

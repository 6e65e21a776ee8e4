// The texts of the main window's editor controls as one plain value, and the
// conversions between it and a record. The window only moves these texts in
// and out of its controls.
#pragma once

#include "core/records/productrecord.h"

#include <QString>
#include <array>

class Dialogs;

struct EditorTexts {
    // Indexed by Field. FileDate and Notes have no text here; LongDesc
    // holds the memo's text with "\n" line breaks.
    std::array<QString, FieldCount> texts;
    // The date the date control holds, as a day count; 0 is "no date".
    double fileDate = 0;

    QString& operator[](Field f) { return texts[static_cast<size_t>(f)]; }
    const QString& operator[](Field f) const { return texts[static_cast<size_t>(f)]; }
};

// The most characters of platform names the record keeps.
inline constexpr int PlatformsLimit = 100;

QString tooManyPlatformsMessage();

// A record's fields as the controls show them.
EditorTexts recordToEditorTexts(const ProductRecord& record);

// Whether the platforms text is longer than the record keeps.
bool platformsTooLong(const EditorTexts& texts);

// Stores the controls' texts into `record` with the storing limits of each
// field. The notes and the reserved areas are left as they are.
void storeEditorTexts(const EditorTexts& texts, ProductRecord& record);
// The same, warning first while the platforms text is too long.
void storeEditorTexts(const EditorTexts& texts, ProductRecord& record, Dialogs& dialogs);

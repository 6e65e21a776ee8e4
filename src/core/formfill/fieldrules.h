// Recognition of web form elements: which product value belongs in an
// input, text area or selection list, decided from its tag, NAME and TYPE
// alone by one fixed chain of keyword rules.
#pragma once

#include "core/records/editortexts.h"

#include <QString>

namespace formfill {

enum class FieldKind {
    None,
    PadFile,
    ProductName,
    Version,
    FileSize,
    CompanyHomePage,
    ProductHomePage,
    Download,
    ShortDesc,
    LongDesc,
    Screenshot,
    Price,
    Order,
    Requirements,
    Author,
    CompanyName,
    ContactName,
    Email,
    FileDate,
    Keywords,
    Limitations,
    Icon,
    Platforms,
    Phone,
    LicenceType,
    SubmitType,
    // Kinds only the smart recognition gives.
    Category,
    DownloadURL2,
    Address,
    Address2,
    City,
    State,
    Zip,
    Country,
    AuthorFirstName, // the author's first name, where a form splits the name
    AuthorLastName,
    DateDay, // one part of a date asked in separate fields
    DateMonth,
    DateYear,
    SizeUnit, // a list of size units beside a size field
};

// The kind's name as written in code ("PadFile"), for listings and tests.
const char* fieldKindName(FieldKind kind);

// What the rules see of one element; every text already normalised with
// asciiUpper.
struct FormField {
    QString tag;
    QString name;
    QString type;
};

// Upper-cases the ASCII letters a to z and nothing else; nothing is trimmed.
QString asciiUpper(const QString& text);

// The 24 field rules. `name` and `type` are normalised texts; only isOrderField
// looks at `type`.
bool isPadFileField(const QString& name, const QString& type);
bool isProductNameField(const QString& name, const QString& type);
bool isVersionField(const QString& name, const QString& type);
bool isFileSizeField(const QString& name, const QString& type);
bool isCompanyHomePageField(const QString& name, const QString& type);
bool isProductHomePageField(const QString& name, const QString& type);
bool isDownloadField(const QString& name, const QString& type);
bool isShortDescField(const QString& name, const QString& type);
bool isLongDescField(const QString& name, const QString& type);
bool isScreenshotField(const QString& name, const QString& type);
bool isPriceField(const QString& name, const QString& type);
bool isOrderField(const QString& name, const QString& type);
bool isRequirementsField(const QString& name, const QString& type);
bool isAuthorField(const QString& name, const QString& type);
bool isCompanyNameField(const QString& name, const QString& type);
bool isContactNameField(const QString& name, const QString& type);
bool isEmailField(const QString& name, const QString& type);
bool isFileDateField(const QString& name, const QString& type);
bool isKeywordsField(const QString& name, const QString& type);
bool isLimitationsField(const QString& name, const QString& type);
bool isIconField(const QString& name, const QString& type);
bool isPlatformsField(const QString& name, const QString& type);
bool isPhoneField(const QString& name, const QString& type);
bool isLicenceTypeField(const QString& name, const QString& type);

// The kind of one element by the precedence list of its tag ("INPUT",
// "TEXTAREA" or "SELECT"; any other tag is None). The caller has already
// left out inputs and text areas that are not text edits.
FieldKind classifyField(const FormField& field, bool padUrlEmpty);

// The text written into an element of `kind` with tag `tag`: the editor's
// text for the kind's field. `texts[Field::FileDate]` must hold the date
// control's text (see fileDateText). A text area recognised as a download
// field gets both download URLs on two lines when the second is set.
QString fieldValue(FieldKind kind, const QString& tag, const EditorTexts& texts);

// The date control's text for a day count: the date in `locale`'s short
// format, or empty text for 0 ("no date").
QString fileDateText(double days, const QLocale& locale);

// Every text the fill writes: the editor texts with the date control's text
// (in `locale`'s short format, empty for no date) put into FileDate. The
// window and the command line both fill through this.
EditorTexts fillTexts(EditorTexts texts, const QLocale& locale);

} // namespace formfill

#include "gui/editorfields.h"

#include "core/records/editorlists.h"

#include <array>

namespace {

using CK = ControlKind;
using P = EditorPanel;
using C = Companion;

// clang-format off
constexpr std::array<EditorField, 33> Fields{{
    // field                 control name            caption                   label hint                                         control hint          kind              link   panel        row col span above  companion             items
    {Field::CompanyName,    "companyNameEdit",      "Company name:",          nullptr,                                            nullptr,              CK::Line,         false, P::Company,  0, 0, 5, false, C::None,              nullptr},
    {Field::Phone,          "phoneEdit",            "Phone:",                 nullptr,                                            nullptr,              CK::Line,         false, P::Company,  1, 0, 5, false, C::None,              nullptr},
    {Field::Author,         "authorEdit",           "Author:",                nullptr,                                            nullptr,              CK::Line,         false, P::Company,  2, 0, 5, false, C::None,              nullptr},
    {Field::Email,          "emailEdit",            "Email:",                 nullptr,                                            nullptr,              CK::Line,         false, P::Company,  3, 0, 5, false, C::None,              nullptr},
    {Field::Address1,       "address1Edit",         "Addr1:",                 nullptr,                                            nullptr,              CK::Line,         false, P::Company,  4, 0, 5, false, C::None,              nullptr},
    {Field::Address2,       "address2Edit",         "Addr2:",                 nullptr,                                            nullptr,              CK::Line,         false, P::Company,  5, 0, 5, false, C::None,              nullptr},
    {Field::City,           "cityEdit",             "City:",                  nullptr,                                            nullptr,              CK::Line,         false, P::Company,  6, 0, 1, false, C::None,              nullptr},
    {Field::State,          "stateEdit",            "State:",                 "State or province",                                nullptr,              CK::Line,         false, P::Company,  6, 2, 1, false, C::None,              nullptr},
    {Field::Zip,            "zipEdit",              "Zip:",                   "ZIP or postal code",                               nullptr,              CK::Line,         false, P::Company,  6, 4, 1, false, C::None,              nullptr},
    {Field::Country,        "countryEdit",          "Cntry:",                 nullptr,                                            nullptr,              CK::Line,         false, P::Company,  7, 0, 5, false, C::None,              nullptr},
    {Field::CompanyURL,     "companyUrlEdit",       "Company Home Page URL:", "Open URL",                                         nullptr,              CK::Line,         true,  P::Company,  8, 0, 5, false, C::None,              nullptr},
    {Field::ProductName,    "productNameEdit",      "Product Name:",          nullptr,                                            nullptr,              CK::Line,         false, P::Product,  0, 0, 5, false, C::None,              nullptr},
    {Field::Version,        "versionEdit",          "Ver:",                   nullptr,                                            nullptr,              CK::Line,         false, P::Product,  1, 0, 1, false, C::None,              nullptr},
    {Field::FileSize,       "fileSizeEdit",         "Size:",                  "File size in bytes",                               nullptr,              CK::Line,         false, P::Product,  1, 2, 1, false, C::FetchSize,         nullptr},
    {Field::FileDate,       "fileDateEdit",         "File date:",             nullptr,                                            nullptr,              CK::Date,         false, P::Product,  1, 4, 1, false, C::None,              nullptr},
    {Field::ShortDesc,      "shortDescriptionEdit", "Short description:",     nullptr,                                            nullptr,              CK::Line,         false, P::Product,  2, 0, 5, false, C::None,              nullptr},
    {Field::SubmitType,     "submitTypeList",       "Submit type:",           nullptr,                                            nullptr,              CK::FixedList,    false, P::Product,  3, 0, 2, false, C::None,              submitTypeItems},
    {Field::LongDesc,       "longDescriptionEdit",  "Long description:",      nullptr,                                            nullptr,              CK::Memo,         false, P::Product,  4, 0, 6, true,  C::None,              nullptr},
    {Field::Limitations,    "limitationsEdit",      "Demo limitations:",      nullptr,                                            nullptr,              CK::Line,         false, P::Details,  0, 0, 3, false, C::None,              nullptr},
    {Field::ProductURL,     "productUrlEdit",       "Product homepage:",      "Open URL",                                         nullptr,              CK::Line,         true,  P::Details,  1, 0, 3, false, C::None,              nullptr},
    {Field::ProgramType,    "programTypeList",      "Type:",                  nullptr,                                            nullptr,              CK::EditableList, false, P::Details,  2, 0, 1, false, C::None,              programTypeItems},
    {Field::Price,          "priceEdit",            "Price:",                 nullptr,                                            nullptr,              CK::Line,         false, P::Details,  2, 2, 1, false, C::None,              nullptr},
    {Field::Platforms,      "platformsEdit",        "Platforms:",             nullptr,                                            nullptr,              CK::Line,         false, P::Details,  3, 0, 3, false, C::ChoosePlatforms,   nullptr},
    {Field::Requirements,   "requirementsEdit",     "Req's",                  nullptr,                                            nullptr,              CK::Line,         false, P::Details,  4, 0, 3, false, C::None,              nullptr},
    {Field::Category,       "categoryList",         "Categories",             nullptr,                                            nullptr,              CK::EditableList, false, P::Details,  5, 0, 3, false, C::None,              categoryItems},
    {Field::DownloadURL1,   "downloadUrl1Edit",     "D/L URL 1:",             "Open URL",                                         "Download URL No.1",  CK::Line,         true,  P::Details,  6, 0, 3, false, C::None,              nullptr},
    {Field::InstallSupport, "installSupportList",   "Install:",               nullptr,                                            nullptr,              CK::EditableList, false, P::Details,  7, 0, 3, false, C::None,              installItems},
    {Field::DownloadURL2,   "downloadUrl2Edit",     "D/L URL 2:",             "Open URL",                                         "Download URL No.2",  CK::Line,         true,  P::Details,  8, 0, 3, false, C::None,              nullptr},
    {Field::Keywords,       "keywordsEdit",         "Keywords:",              "Comma separated keywords",                         nullptr,              CK::Line,         false, P::Details,  9, 0, 3, false, C::None,              nullptr},
    {Field::ScreenshotURL,  "screenshotUrlEdit",    "Screenshot URL:",        "Up to 800 x 600 pixels. JPG or PNG - Open URL",    nullptr,              CK::Line,         true,  P::Details, 10, 0, 3, false, C::None,              nullptr},
    {Field::IconURL,        "iconUrlEdit",          "Program icon URL:",      "32 x 32 (jpg, png, gif) - Open URL",               nullptr,              CK::Line,         true,  P::Details, 11, 0, 3, false, C::None,              nullptr},
    {Field::PadURL,         "padUrlEdit",           "PAD file URL:",          "Open URL",                                         nullptr,              CK::Line,         true,  P::Details, 12, 0, 3, false, C::None,              nullptr},
    {Field::OrderURL,       "orderUrlEdit",         "Order form URL:",        "Open URL",                                         nullptr,              CK::Line,         true,  P::Details, 13, 0, 3, false, C::None,              nullptr},
}};
// clang-format on

} // namespace

std::span<const EditorField> editorFields() {
    return Fields;
}

const EditorField* editorField(Field field) {
    for (const EditorField& f : Fields)
        if (f.field == field)
            return &f;
    return nullptr;
}

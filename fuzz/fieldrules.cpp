// The field rules on any element: a tag (mostly one of the three the rules
// know), a NAME and a TYPE of any text, normalised as the walk normalises
// them, then every rule, the classification with and without a PAD address,
// and the value the fill would write.
#include "core/formfill/fieldrules.h"
#include "fuzzsupport.h"

#include <QLocale>
#include <fuzzer/FuzzedDataProvider.h>

using namespace formfill;

namespace {

using Rule = bool (*)(const QString&, const QString&);

constexpr Rule Rules[] = {
    isPadFileField,      isProductNameField,     isVersionField,
    isFileSizeField,     isCompanyHomePageField, isProductHomePageField,
    isDownloadField,     isShortDescField,       isLongDescField,
    isScreenshotField,   isPriceField,           isOrderField,
    isRequirementsField, isAuthorField,          isCompanyNameField,
    isContactNameField,  isEmailField,           isFileDateField,
    isKeywordsField,     isLimitationsField,     isIconField,
    isPlatformsField,    isPhoneField,           isLicenceTypeField,
};
static_assert(std::size(Rules) == 24);

QString textFrom(FuzzedDataProvider& provider) {
    const std::string bytes = provider.ConsumeRandomLengthString(256);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

const EditorTexts& sampleTexts() {
    static const EditorTexts texts = [] {
        EditorTexts t;
        for (const FieldDescriptor& d : FieldTable)
            t[d.field] = QString::fromLatin1(d.name) + QStringLiteral(" value");
        t[Field::LongDesc] = QStringLiteral("Line one\nLine two");
        t.fileDate = 45000.5;
        return fillTexts(t, QLocale(QLocale::English, QLocale::UnitedStates));
    }();
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    static const QString knownTags[] = {QStringLiteral("INPUT"), QStringLiteral("TEXTAREA"),
                                        QStringLiteral("SELECT")};
    const uint8_t tagChoice = provider.ConsumeIntegralInRange<uint8_t>(0, 3);
    const QString rawTag = tagChoice < 3 ? knownTags[tagChoice] : textFrom(provider);
    const QString rawName = textFrom(provider);
    const QString rawType = textFrom(provider);

    FormField field{asciiUpper(rawTag), asciiUpper(rawName), asciiUpper(rawType)};
    FUZZ_REQUIRE(field.name.size() == rawName.size() && field.type.size() == rawType.size());
    FUZZ_REQUIRE(asciiUpper(field.name) == field.name);

    for (Rule rule : Rules)
        (void)rule(field.name, field.type);

    const FieldKind withPad = classifyField(field, false);
    const FieldKind withoutPad = classifyField(field, true);
    const bool knownTag = field.tag == QLatin1String("INPUT") ||
                          field.tag == QLatin1String("TEXTAREA") ||
                          field.tag == QLatin1String("SELECT");
    if (!knownTag)
        FUZZ_REQUIRE(withPad == FieldKind::None && withoutPad == FieldKind::None);
    // Without a PAD address no element is taken for the PAD field.
    FUZZ_REQUIRE(withoutPad != FieldKind::PadFile);
    (void)fieldKindName(withPad);
    (void)fieldValue(withPad, field.tag, sampleTexts());
    (void)fieldValue(withoutPad, field.tag, sampleTexts());
    return 0;
}

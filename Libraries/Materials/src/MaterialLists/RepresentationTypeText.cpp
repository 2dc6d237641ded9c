/*
 * Turns a representation class and its spatial variation into the type name shown to the user. The
 * overloads form a chain: the QString one translates at once, the one taking a description unpacks
 * it, and the one taking a class picks the name from a table and returns it still untranslated.
 */
#include <Libraries/Materials/MaterialLists/RepresentationTypeText.h>

#include <Libraries/Materials/PropertyTreeView/Translate.h>

#include <lumf/resource/RepresentationDescription.h>

namespace Libraries::Materials::MaterialLists {

namespace {

constexpr const char* context = "Libraries::Materials::Descriptor::MaterialRepresentationTypeText";

// The three spellings of one class. Classes whose name does not depend on the variation repeat it,
// so the selection needs no special case.
struct TypeNames {
    const char* unstated;
    const char* varying;
    const char* uniform;
};

/// Indexed by the class code.
constexpr TypeNames typeNames[] = {
    { "(SV)BRDF", "SVBRDF", "BRDF" },
    { "EP-(SV)BRDF", "EP-SVBRDF", "EP-BRDF" },
    { "(SV)BSDF", "SVBSDF", "BSDF" },
    { "CPA", "CPA", "CPA" },
    { "CPA2", "CPA2", "CPA2" },
    { "FBTF", "FBTF", "FBTF" },
    { "Layered", "Layered", "Layered" },
    { "Volumetric", "Volumetric", "Volumetric" },
    { "Transmissive Layered", "Transmissive Layered", "Transmissive Layered" },
};

} // namespace

ov::LocalizableString makeRepresentationTypeText(
    const lumf::RepresentationClass& representationClass, const std::wstring& ownText,
    bool markDeprecated, bool spatiallyVarying, bool variationStated)
{
    // Also guards the table access below: a known class without its own row would read past the
    // end, so a new class code needs a row at its position.
    if (!representationClass.isKnownValue())
        return ov::LocalizableString(ownText);
    const TypeNames& names = typeNames[static_cast<std::size_t>(representationClass.value())];
    // For the second row this gives "EP-(SV)BRDF" if the variation is not stated, whatever
    // `spatiallyVarying` says, otherwise "EP-SVBRDF" or "EP-BRDF".
    const char* name = !variationStated ? names.unstated
        : spatiallyVarying              ? names.varying
                                        : names.uniform;
    const bool deprecated = representationClass == lumf::RepresentationClass::CarPaint
        || representationClass == lumf::RepresentationClass::Layered;
    if (markDeprecated && deprecated)
        return ov::LocalizableString(context, "%1% (Deprecated)")
            % ov::LocalizableString(context, name);
    return ov::LocalizableString(context, name);
}

ov::LocalizableString makeRepresentationTypeText(
    const lumf::resource::RepresentationDescription* description, bool markDeprecated,
    bool spatiallyVarying, bool variationStated)
{
    if (!description)
        return {};
    return makeRepresentationTypeText(description->getRepresentationClass(),
        description->getDescription(), markDeprecated, spatiallyVarying, variationStated);
}

QString getRepresentationTypeText(const lumf::resource::RepresentationDescription* description,
    bool markDeprecated, bool spatiallyVarying, bool variationStated)
{
    const ov::TranslatedString text
        = makeRepresentationTypeText(description, markDeprecated, spatiallyVarying, variationStated)
              .translated(&PropertyTreeView::translate);
    return QString::fromStdU16String(text.text());
}

} // namespace Libraries::Materials::MaterialLists

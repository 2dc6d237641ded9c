/*
 * Maps metadata property identifiers to their data types and gives names for type codes and
 * identifiers. The mapping is a table built at compile time by propertyTypes and indexed by the
 * identifier's value, so a lookup needs no search. Identifiers given no type hold a marker that
 * getMetaDataPropertyType turns into an empty result.
 */
#include <lumf/metadata/MetaDataTypes.h>

#include <array>

namespace lumf {

namespace {

// Negative, so it cannot be mistaken for a type code, as metaDataTypeName numbers its names from
// 0.
constexpr int noPropertyType = -1;

/// The data type of each identifier, by index.
constexpr std::array<int, MetaDataProperty::knownValueCount> propertyTypes()
{
    using P = EMetaDataPropertyBase;
    namespace T = MetaDataType;
    std::array<int, MetaDataProperty::knownValueCount> types {};
    // Without the fill, identifiers left out of the lists below would hold 0, which
    // metaDataTypeName reads as String.
    types.fill(noPropertyType);
    for (const P::value_type id : { P::DeviceType, P::DeviceModel, P::DeviceSerialNumber,
             P::DeviceRevision, P::DeviceSDKVersion, P::EncoderVersion,
             P::ProcessingSelectedSubstrate, P::MaterialName })
        types[id] = T::String;
    for (const P::value_type id : { P::CreationTimeStamp, P::ApprovalDate })
        types[id] = T::DateTime;
    for (const P::value_type id :
        { P::ProcessingFresnel, P::ProcessingMetallic, P::ProcessingDisplacement,
            P::ProcessingClearCoatRefraction, P::ProcessingFlakes, P::Approved })
        types[id] = T::Boolean;
    // The RGB components are integers, while the Lab components below are decimals.
    for (const P::value_type id :
        { P::MaterialDominantColorRgbD65_R, P::MaterialDominantColorRgbD65_G,
            P::MaterialDominantColorRgbD65_B, P::MaterialDominantColorRgbD50_R,
            P::MaterialDominantColorRgbD50_G, P::MaterialDominantColorRgbD50_B })
        types[id] = T::Integer;
    // Widths and heights are plain numbers here. Their units are separate identifiers, listed with
    // the enumerations.
    for (const P::value_type id : { P::ProcessingSampleThickness, P::MaterialDominantColorLabD65_L,
             P::MaterialDominantColorLabD65_a, P::MaterialDominantColorLabD65_b,
             P::MaterialDisplacementMaxValue, P::MaterialWidth, P::MaterialHeight,
             P::MaterialDiffuseMapWidth, P::MaterialDiffuseMapHeight, P::MaterialSpecularMapWidth,
             P::MaterialSpecularMapHeight, P::MaterialDisplacementMapWidth,
             P::MaterialDisplacementMapHeight, P::MaterialNormalMapWidth,
             P::MaterialNormalMapHeight, P::MaterialAlphaMapWidth, P::MaterialAlphaMapHeight,
             P::MaterialRoughnessMapWidth, P::MaterialRoughnessMapHeight })
        types[id] = T::Decimal;
    for (const P::value_type id :
        { P::ProcessingMaterialType, P::ProcessingMaterialClass, P::ProcessingBrdfModel,
            P::ProcessingDirectionality, P::ProcessingGloss, P::ProcessingSpeculars,
            P::ProcessingColorVariation, P::ProcessingTransparency, P::ProcessingFresnelVariation,
            P::ProcessingLumfCompatibility, P::ProcessingClearCoat, P::ProcessingCPAFormat,
            P::ProcessingSheen, P::MaterialDisplacementGeometricUnit, P::MaterialSizeGeometricUnit,
            P::MaterialDiffuseMapGeometricUnit, P::MaterialSpecularMapGeometricUnit,
            P::MaterialDisplacementMapGeometricUnit, P::MaterialNormalMapGeometricUnit,
            P::MaterialAlphaMapGeometricUnit, P::MaterialRoughnessMapGeometricUnit })
        types[id] = T::Enumeration;
    for (const P::value_type id : { P::MaterialDominantColorLabD65, P::MaterialDominantColorLabD50,
             P::MaterialDominantColorRgbD65, P::MaterialDominantColorRgbD50 })
        types[id] = T::DominantColor;
    return types;
}

// Being constexpr, the table is checked by the compiler: an identifier at or above knownValueCount
// in one of the lists would stop the build instead of writing out of bounds.
constexpr std::array<int, MetaDataProperty::knownValueCount> typeByIndex = propertyTypes();

} // namespace

std::wstring metaDataTypeName(int code)
{
    // The position is the type code, so the order must not change: 4 gives Decimal, while -1 and 7
    // give the question mark.
    static constexpr const wchar_t* names[] = { L"String", L"DateTime", L"Boolean", L"Integer",
        L"Decimal", L"Enumeration", L"Structure" };
    if (code < 0 || code >= int(std::size(names)))
        return L"?";
    return names[code];
}

// Gives no type in three cases: no identifier, a value that is not known, and a known identifier
// that no list in propertyTypes names.
std::optional<int> getMetaDataPropertyType(const std::optional<MetaDataProperty>& identifier)
{
    // Must come before the table is indexed, as the table has entries for known values only.
    if (!identifier || !identifier->isKnownValue())
        return std::nullopt;
    const int type = typeByIndex[std::size_t(identifier->value())];
    if (type == noPropertyType)
        return std::nullopt;
    return type;
}

std::vector<MetaDataProperty> allMetaDataProperties()
{
    std::vector<MetaDataProperty> identifiers;
    identifiers.reserve(MetaDataProperty::knownValueCount);
    for (const auto value : MetaDataProperty::allKnownValues())
        identifiers.emplace_back(value);
    return identifiers;
}

std::wstring metaDataPropertyName(const MetaDataProperty& identifier)
{
    return identifier.wstring();
}

} // namespace lumf

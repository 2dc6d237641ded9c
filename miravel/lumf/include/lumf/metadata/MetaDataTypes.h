/*
 * Defines the vocabulary of the metadata: integer codes for data types, and three enumerations for
 * property identifiers, material kinds and material classes. Each enumeration is a plain struct
 * that pairs an enum with a parallel array of texts, and `ov::SmartEnum` turns that struct into
 * the type other code uses. The functions at the end work on property identifiers, leading from an
 * identifier to its data type code or its name, while `metaDataTypeName` turns such a code into
 * text. The numeric order carries meaning throughout, so enumerators and texts must change
 * together.
 */
#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumf {

/// Data types of metadata properties. Code 7 is the type of the four
/// dominant-colour composites, which no property definition can have.
namespace MetaDataType {
// The codes are plain ints rather than an enum, so the compiler accepts any int where one is
// expected. That is why `metaDataTypeName` needs an answer for unknown codes.
inline constexpr int String = 0;
inline constexpr int DateTime = 1;
inline constexpr int Boolean = 2;
inline constexpr int Integer = 3;
inline constexpr int Decimal = 4;
inline constexpr int Enumeration = 5;
inline constexpr int Structure = 6;
// Lies outside the range that `metaDataTypeName` names, so this code gives "?" there although it
// is a valid result for an identifier.
inline constexpr int DominantColor = 7;
} // namespace MetaDataType

/// "String", "DateTime", "Boolean", "Integer", "Decimal", "Enumeration",
/// "Structure" for the codes 0 to 6; "?" for any other code.
std::wstring metaDataTypeName(int code);

/// The metadata property identifiers, in their stored index order.
struct EMetaDataPropertyBase {
    // The values are implicit and count from 0, so inserting, removing or moving an entry
    // renumbers everything after it and changes what stored indices mean. The fixed underlying
    // type lets a variable hold any 32-bit value, including ones that match no enumerator.
    enum value_type : std::int32_t {
        CreationTimeStamp,
        DeviceType,
        DeviceModel,
        DeviceSerialNumber,
        DeviceRevision,
        DeviceSDKVersion,
        EncoderVersion,
        ProcessingMaterialType,
        ProcessingMaterialClass,
        ProcessingBrdfModel,
        ProcessingDirectionality,
        ProcessingGloss,
        ProcessingSpeculars,
        ProcessingColorVariation,
        ProcessingTransparency,
        ProcessingSampleThickness,
        ProcessingFresnel,
        ProcessingFresnelVariation,
        ProcessingMetallic,
        ProcessingDisplacement,
        ProcessingLumfCompatibility,
        ProcessingClearCoat,
        ProcessingClearCoatRefraction,
        ProcessingFlakes,
        ProcessingCPAFormat,
        ProcessingSheen,
        ProcessingSelectedSubstrate,
        Approved,
        ApprovalDate,
        MaterialName,
        // Index 30, the composite; its components L, a and b follow as separate identifiers at 31
        // to 33.
        MaterialDominantColorLabD65,
        MaterialDominantColorLabD65_L,
        MaterialDominantColorLabD65_a,
        MaterialDominantColorLabD65_b,
        // Unlike the other three composites, this one has no component identifiers; the next
        // index, 35, already belongs to the RGB D65 group.
        MaterialDominantColorLabD50,
        MaterialDominantColorRgbD65,
        MaterialDominantColorRgbD65_R,
        MaterialDominantColorRgbD65_G,
        MaterialDominantColorRgbD65_B,
        MaterialDominantColorRgbD50,
        MaterialDominantColorRgbD50_R,
        MaterialDominantColorRgbD50_G,
        MaterialDominantColorRgbD50_B,
        // Index 43, not to be confused with `MaterialDisplacementMapGeometricUnit` at index 54,
        // whose name differs only by "Map".
        MaterialDisplacementGeometricUnit,
        MaterialDisplacementMaxValue,
        MaterialSizeGeometricUnit,
        MaterialWidth,
        MaterialHeight,
        MaterialDiffuseMapGeometricUnit,
        MaterialDiffuseMapWidth,
        MaterialDiffuseMapHeight,
        MaterialSpecularMapGeometricUnit,
        MaterialSpecularMapWidth,
        MaterialSpecularMapHeight,
        MaterialDisplacementMapGeometricUnit,
        MaterialDisplacementMapWidth,
        MaterialDisplacementMapHeight,
        MaterialNormalMapGeometricUnit,
        MaterialNormalMapWidth,
        MaterialNormalMapHeight,
        MaterialAlphaMapGeometricUnit,
        MaterialAlphaMapWidth,
        MaterialAlphaMapHeight,
        MaterialRoughnessMapGeometricUnit,
        MaterialRoughnessMapWidth,
        MaterialRoughnessMapHeight,
        // The last index, 66, which makes 67 identifiers. A new entry after it keeps the existing
        // indices, but needs a text at the same position and changes the count stated for
        // `allMetaDataProperties`.
        SubMaterialsList,
    };
    // Entry i is the spelling of enumerator i: `texts[30]` is "MaterialDominantColorLabD65". The
    // array takes its length from the initialiser, so a forgotten or swapped text still compiles
    // and shifts or mixes up the names.
    static constexpr const char* texts[] = { "CreationTimeStamp", "DeviceType", "DeviceModel",
        "DeviceSerialNumber", "DeviceRevision", "DeviceSDKVersion", "EncoderVersion",
        "ProcessingMaterialType", "ProcessingMaterialClass", "ProcessingBrdfModel",
        "ProcessingDirectionality", "ProcessingGloss", "ProcessingSpeculars",
        "ProcessingColorVariation", "ProcessingTransparency", "ProcessingSampleThickness",
        "ProcessingFresnel", "ProcessingFresnelVariation", "ProcessingMetallic",
        "ProcessingDisplacement", "ProcessingLumfCompatibility", "ProcessingClearCoat",
        "ProcessingClearCoatRefraction", "ProcessingFlakes", "ProcessingCPAFormat",
        "ProcessingSheen", "ProcessingSelectedSubstrate", "Approved", "ApprovalDate",
        "MaterialName", "MaterialDominantColorLabD65", "MaterialDominantColorLabD65_L",
        "MaterialDominantColorLabD65_a", "MaterialDominantColorLabD65_b",
        "MaterialDominantColorLabD50", "MaterialDominantColorRgbD65",
        "MaterialDominantColorRgbD65_R", "MaterialDominantColorRgbD65_G",
        "MaterialDominantColorRgbD65_B", "MaterialDominantColorRgbD50",
        "MaterialDominantColorRgbD50_R", "MaterialDominantColorRgbD50_G",
        "MaterialDominantColorRgbD50_B", "MaterialDisplacementGeometricUnit",
        "MaterialDisplacementMaxValue", "MaterialSizeGeometricUnit", "MaterialWidth",
        "MaterialHeight", "MaterialDiffuseMapGeometricUnit", "MaterialDiffuseMapWidth",
        "MaterialDiffuseMapHeight", "MaterialSpecularMapGeometricUnit", "MaterialSpecularMapWidth",
        "MaterialSpecularMapHeight", "MaterialDisplacementMapGeometricUnit",
        "MaterialDisplacementMapWidth", "MaterialDisplacementMapHeight",
        "MaterialNormalMapGeometricUnit", "MaterialNormalMapWidth", "MaterialNormalMapHeight",
        "MaterialAlphaMapGeometricUnit", "MaterialAlphaMapWidth", "MaterialAlphaMapHeight",
        "MaterialRoughnessMapGeometricUnit", "MaterialRoughnessMapWidth",
        "MaterialRoughnessMapHeight", "SubMaterialsList" };
};
using MetaDataProperty = ov::SmartEnum<EMetaDataPropertyBase>;

/// The kinds of material the metadata names.
struct EMaterialTypeBase {
    // These enumerators are unscoped, so the enclosing struct is what keeps `Carpaint` here (3)
    // apart from `Carpaint` of the material classes (0). The two numbers are not interchangeable.
    enum value_type : std::int32_t {
        SVBRDF,
        BRDF,
        PlanarBRDF,
        Carpaint,
        Translucent,
        Color,
        SVBSDF
    };
    // Same order as the enum, from "SVBRDF" at 0 to "SVBSDF" at 6.
    static constexpr const char* texts[]
        = { "SVBRDF", "BRDF", "PlanarBRDF", "Carpaint", "Translucent", "Color", "SVBSDF" };
};
using MaterialType = ov::SmartEnum<EMaterialTypeBase>;

/// The material classes the metadata names.
struct EMaterialClassBase {
    // `Other` is 8 and not the last value, so it cannot serve as an end marker: `TranslucentChip`
    // (9) and `ColoredCoating` (10) come after it.
    enum value_type : std::int32_t {
        Carpaint,
        Leather,
        Plastics,
        Metal,
        Textile,
        Alcantara,
        Carpet,
        Wood,
        Other,
        TranslucentChip,
        ColoredCoating,
    };
    // Eleven texts for the values 0 to 10, matched by position alone.
    static constexpr const char* texts[] = { "Carpaint", "Leather", "Plastics", "Metal", "Textile",
        "Alcantara", "Carpet", "Wood", "Other", "TranslucentChip", "ColoredCoating" };
};
using MaterialClass = ov::SmartEnum<EMaterialClassBase>;

/// The data type a property of that identifier must have; none for
/// "SubMaterialsList" (a list, not a property), for an unset or unknown
/// identifier and when none is given.
std::optional<int> getMetaDataPropertyType(const std::optional<MetaDataProperty>& identifier);

/// The 67 known identifiers in index order.
std::vector<MetaDataProperty> allMetaDataProperties();

/// The identifier's name; empty for the unset value.
std::wstring metaDataPropertyName(const MetaDataProperty& identifier);

} // namespace lumf

#pragma once

#include <lumf/resource/EnumNameTables.h>
#include <ov/base/SmartEnum.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// The fixed combinations of models that consumers of material files
/// implement.
struct RepresentationProfileKindBase {
    enum value_type : std::int32_t {
        LumfSvbrdfWard,
        LumfSvbrdfGGX,
        LumfEPSvbrdfGGX,
        LumfCarPaint2,
        LumfBtf,
        LumfVolumetric,
        LumfSvbsdfGGX,
        LumfSvbsdfGGXDirac,
        LumfSvbsdfGGXDiracNoRefract,
        LumfSvbsdfGGXDiracSimpleNoRefract,
        LumfLayering,
    };
    static constexpr const char* texts[] = {
        "LumfSvbrdfWard",
        "LumfSvbrdfGGX",
        "LumfEPSvbrdfGGX",
        "LumfCarPaint2",
        "LumfBtf",
        "LumfVolumetric",
        "LumfSvbsdfGGX",
        "LumfSvbsdfGGXDirac",
        "LumfSvbsdfGGXDiracNoRefract",
        "LumfSvbsdfGGXDiracSimpleNoRefract",
        "LumfLayering",
    };
};

/// How the clear coat over a profile's material transmits light.
struct ClearCoatKindBase {
    enum value_type : std::int32_t { CCNone, CCRefract, CCNoRefract, CCSimpleNoRefract };
    static constexpr const char* texts[]
        = { "CCNone", "CCRefract", "CCNoRefract", "CCSimpleNoRefract" };
};

extern template class ov::SmartEnum<RepresentationProfileKindBase>;
extern template class ov::SmartEnum<ClearCoatKindBase>;

namespace lumf {
class LumfBaseNode;
} // namespace lumf

namespace lumf::resource {

class LumfRepresentationItem;

using RepresentationProfileKind = ov::SmartEnum<RepresentationProfileKindBase>;
using ClearCoatKind = ov::SmartEnum<ClearCoatKindBase>;

/// The profile a representation item tree matches: which profile (unset for
/// none), its variant (0 for none), the kind of clear coat, and for a
/// layering the profiles of its two layers, bottom first. A plain value;
/// any thread.
struct RepresentationProfile {
    RepresentationProfileKind profile;
    std::int32_t variant = 0;
    ClearCoatKind clearCoat;
    std::vector<std::pair<RepresentationProfileKind, std::int32_t>> layers;

    /// The text shown for the profile: "Layered (<bottom> | <top>)" for a
    /// layering of two layers, else the profile's own text; empty without a
    /// profile.
    std::wstring getDisplayName() const;
};

/// The text shown for `profile`; empty when it is unset or unknown.
std::wstring getProfileDisplayText(const RepresentationProfileKind& profile);

/// The profile of `item`; an empty record when the item is not a valid
/// representation or matches none. Reads the tree only; nothing throws but
/// boost::bad_get for a parameter of another alternative.
RepresentationProfile determineRepresentationProfile(const LumfRepresentationItem& item);

/// The clear-coat kind of a coat with transmission variant `variant` over a
/// material of class `representationClass`; unset when no profile allows it.
ClearCoatKind getClearCoatKind(const RepresentationClass& representationClass, bool nonRefractive,
    const TransmissionVariant& variant);

/// @name Profile variants
/// The variant of one profile that `item` matches; 0 when it matches none.
/// @{
std::int32_t getSvbrdfWardProfileVariant(const LumfRepresentationItem& item);
std::int32_t getSvbrdfGGXProfileVariant(const LumfRepresentationItem& item);
std::int32_t getEPSvbrdfGGXProfileVariant(const LumfRepresentationItem& item);
std::int32_t getSvbsdfProfileVariant(const LumfRepresentationItem& item);
std::int32_t getVolumetricProfileVariant(
    const LumfRepresentationItem& item, const ClearCoatKind& clearCoat);
/// @}

} // namespace lumf::resource

namespace lumf {

/// The transmission variant a clear-coat node implies without a stored
/// "TransmissionVariant": none when its "NoRefraction" or else its
/// "UseSolidAngleCompression" reads true, else "NoSolidAngleCompression".
/// Reads the file under its locks; nothing throws but for allocation.
resource::TransmissionVariant getDefaultCoatTransmissionVariant(const LumfBaseNode& clearCoatNode);

} // namespace lumf

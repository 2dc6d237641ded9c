#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

/// What the values of a resource mean to the model that reads them; the text
/// is what a resource's "Type" dataset holds. Another stored text is kept as
/// an unknown value (10).
struct RepresentationParameterTypeBase {
    enum value_type : std::int32_t {
        Color,
        Normal,
        Lobe,
        Height,
        Alpha,
        AnisoRotation,
        Fresnel,
        ColorAlpha,
        IOR,
        SpecularAmount,
    };
    static constexpr const char* texts[] = {
        "Color",
        "Normal",
        "Lobe",
        "Height",
        "Alpha",
        "AnisoRotation",
        "Fresnel",
        "ColorAlpha",
        "IOR",
        "SpecularAmount",
    };
};

extern template class ov::SmartEnum<RepresentationParameterTypeBase>;

namespace lumf {

using RepresentationParameterType = ov::SmartEnum<RepresentationParameterTypeBase>;

} // namespace lumf

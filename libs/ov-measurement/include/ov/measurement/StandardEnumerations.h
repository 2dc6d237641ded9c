#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/SmartEnum.h>

#include <cstdint>

namespace ov::measurement {

/// The illumination condition of a measurement; M0 ... M3 are the
/// measurement conditions of ISO 13655.
struct OV_MEASUREMENT_EXPORT StandardIlluminationBase {
    enum value_type : std::int32_t {
        M0_Incandescent,
        M1_Daylight,
        M2_UVExcluded,
        M3_Polarized,
        Flash,
        LED,
        Ambient,
        Custom,
    };
    static constexpr const char* texts[] = {
        "M0_Incandescent",
        "M1_Daylight",
        "M2_UVExcluded",
        "M3_Polarized",
        "Flash",
        "LED",
        "Ambient",
        "Custom",
    };
};
using StandardIllumination = ov::SmartEnum<StandardIlluminationBase>;

/// The standard that a measurement geometry follows.
struct OV_MEASUREMENT_EXPORT StandardGeometryBase {
    enum value_type : std::int32_t {
        ASTM_D523_Gloss,
    };
    static constexpr const char* texts[] = {
        "ASTM_D523_Gloss",
    };
};
using StandardGeometry = ov::SmartEnum<StandardGeometryBase>;

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::StandardIlluminationBase>;
extern template class ov::SmartEnum<ov::measurement::StandardGeometryBase>;

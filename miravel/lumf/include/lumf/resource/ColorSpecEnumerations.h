#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

namespace lumf::resource {

/// The standard illuminants a colour specification may name. A name outside
/// the list is kept with the value 13.
struct CIEIlluminantBase {
    enum value_type : std::int32_t {
        A,
        D50,
        D55,
        D65,
        D75,
        E,
        FL1,
        FL2,
        FL4,
        FL7,
        FL8,
        FL11,
        FL12
    };
    static constexpr const char* texts[] = { "A", "D50", "D55", "D65", "D75", "E", "FL1", "FL2",
        "FL4", "FL7", "FL8", "FL11", "FL12" };
};
using Illuminant = ov::SmartEnum<CIEIlluminantBase>;

/// The standard observers. A name outside the list (value 3) stands for a
/// custom observer whose responses are given explicitly.
struct CIEObserverBase {
    enum value_type : std::int32_t { CIE1931_2Degree, CIE1960_10Degree, CIE2006 };
    static constexpr const char* texts[] = { "CIE1931_2Degree", "CIE1960_10Degree", "CIE2006" };
};
using CIEObserver = ov::SmartEnum<CIEObserverBase>;

/// How reflectance spectra are integrated under an illuminant. Only
/// "Default" is known; any other name gets the value 1.
struct TristimulusMethodBase {
    enum value_type : std::int32_t { Default };
    static constexpr const char* texts[] = { "Default" };
};
using TristimulusMethod = ov::SmartEnum<TristimulusMethodBase>;

/// Whether a colour specification describes spectra or colour values. A
/// name outside the list is kept with the value 2.
struct ColorSpecTypeBase {
    enum value_type : std::int32_t { Spectral, NonSpectral };
    static constexpr const char* texts[] = { "Spectral", "NonSpectral" };
};
using ColorSpecType = ov::SmartEnum<ColorSpecTypeBase>;

} // namespace lumf::resource

#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>

namespace MIRAVEL::multiflux::layersolver {

/// A channel number stored as a double in a geometry list, truncated to an integer. Values below
/// 1 or NaN give 0 and huge ones saturate, so the solvers' range checks refuse them instead of a
/// conversion that is undefined.
inline std::uint64_t channelNumber(double value)
{
    if (!(value >= 1.0)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647u;
    }
    return static_cast<std::uint64_t>(static_cast<std::int32_t>(value));
}

/// The incidence and detection channels of a geometry layer's geometry list (entries 1 and 2).
struct MeasurementChannels {
    std::uint64_t incidence;
    std::uint64_t detection;

    explicit MeasurementChannels(const MfMatrixList& geometryData)
        : incidence(channelNumber(geometryData[1](0, 0)))
        , detection(channelNumber(geometryData[2](0, 0)))
    {
    }
};

} // namespace MIRAVEL::multiflux::layersolver

#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

/// The kinds of representation the decoders tell apart. A stored name outside
/// the nine is kept as an unknown value carrying that name; an empty name is
/// the unset value.
struct RepresentationClassBase {
    enum value_type : std::int32_t {
        SVBRDF,
        EnergyPreservingSVBRDF,
        SVBSDF,
        CarPaint,
        CarPaint2,
        FactorizedBTF,
        Layered,
        Volumetric,
        TransmissiveLayered,
    };
    static constexpr const char* texts[] = {
        "SVBRDF",
        "EnergyPreservingSVBRDF",
        "SVBSDF",
        "CarPaint",
        "CarPaint2",
        "FactorizedBTF",
        "Layered",
        "Volumetric",
        "TransmissiveLayered",
    };
};

extern template class ov::SmartEnum<RepresentationClassBase>;

namespace lumf {

using RepresentationClass = ov::SmartEnum<RepresentationClassBase>;

} // namespace lumf

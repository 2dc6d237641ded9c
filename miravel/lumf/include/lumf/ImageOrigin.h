#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

/// Which image row is the top: the first stored row (TOP_LEFT) or the last
/// (BOTTOM_LEFT). Another stored text is kept as an unknown value (2).
struct EImageOriginBase {
    enum value_type : std::int32_t {
        TOP_LEFT,
        BOTTOM_LEFT,
    };
    static constexpr const char* texts[] = {
        "TOP_LEFT",
        "BOTTOM_LEFT",
    };
};

extern template class ov::SmartEnum<EImageOriginBase>;

namespace lumf {

using ImageOrigin = ov::SmartEnum<EImageOriginBase>;

} // namespace lumf

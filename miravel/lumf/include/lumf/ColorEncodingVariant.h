#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

/// How the colour channels of measured factorised data are encoded. Another
/// stored name is kept as an unknown value (1).
struct ColorEncodingVariantBase {
    enum value_type : std::int32_t {
        SqrtY,
    };
    static constexpr const char* texts[] = {
        "SqrtY",
    };
};

extern template class ov::SmartEnum<ColorEncodingVariantBase>;

namespace lumf {

using ColorEncodingVariant = ov::SmartEnum<ColorEncodingVariantBase>;

} // namespace lumf

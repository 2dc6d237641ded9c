#pragma once

// Tests of the coat's enumeration values, which may be unset.

namespace MIRAVEL::brdf::detail {

/// Whether `value` is set and holds `wanted`.
template <typename Enum, typename Value> bool isSetTo(const Enum& value, Value wanted)
{
    return value.isSet() && value == wanted;
}

} // namespace MIRAVEL::brdf::detail

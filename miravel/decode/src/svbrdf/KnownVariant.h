#pragma once

namespace MIRAVEL::brdf {

/// Whether the variant is set to a value this program knows and that value is
/// `expected`.
template <typename Enum> bool is(const Enum& value, typename Enum::value_type expected)
{
    return value.isSet() && !value.isSetButUnknown() && value == expected;
}

} // namespace MIRAVEL::brdf

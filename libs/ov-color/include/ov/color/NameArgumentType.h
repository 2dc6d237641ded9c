#pragma once

#include <cstddef>

namespace ov {
namespace detail {

/// A one-field wrapper that gives an argument a type of its own, so that
/// overloads taking a step and a count cannot be confused at the call site.
template <typename T, int N> struct name_argument_type {
    T value {};

    constexpr name_argument_type() = default;
    constexpr explicit name_argument_type(T v)
        : value(v)
    {
    }

    constexpr T get() const { return value; }
    friend constexpr bool operator==(const name_argument_type&, const name_argument_type&)
        = default;
};

} // namespace detail

/// A wavelength step, mean interval or required resolution in nanometres.
using WavelengthInterval = detail::name_argument_type<float, 0>;
/// A number of wavelengths.
using WavelengthCount = detail::name_argument_type<std::size_t, 0>;

} // namespace ov

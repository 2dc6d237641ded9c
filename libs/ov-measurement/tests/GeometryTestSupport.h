/*
 * Shared helpers for the geometry tests: common illuminations, a disc aperture given by diameter,
 * and a comparison and printer for matrices. The printer supplies the readable values in the
 * messages that the comparison builds on failure.
 */
#pragma once

#include <ov/base/NotNull.h>
#include <ov/color/MatrixT.h>
#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/StandardEnumerations.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace ov {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MatrixT.
template <typename T, std::size_t R, std::size_t C>
void PrintTo(const MatrixT<T, R, C>& m, std::ostream* os)
{
    *os << '(';
    for (std::size_t i = 0; i < R * C; ++i)
        *os << (i ? ", " : "") << m[i];
    *os << ')';
}

} // namespace ov

namespace ov::measurement::testing {

/// The standard illuminations the geometries of the tests are measured under.
inline const StandardIllumination m0(StandardIllumination::M0_Incandescent);
inline const StandardIllumination m1(StandardIllumination::M1_Daylight);
inline const StandardIllumination m2(StandardIllumination::M2_UVExcluded);
// An alias of m1, declared after it so that it binds to an initialised object.
inline const StandardIllumination& daylight = m1;

/// An unnamed disc aperture of the diameter.
inline geometry::AperturePtr disc(double diameterMM)
{
    // DiscAperture takes a radius: a diameter of 4 becomes 2.
    return ov::make_not_null_shared<geometry::DiscAperture>(diameterMM * 0.5, L"");
}

/// Element-wise comparison of two vectors within `tolerance`.
template <typename T, std::size_t R, std::size_t C>
::testing::AssertionResult near(
    const ov::MatrixT<T, R, C>& actual, const ov::MatrixT<T, R, C>& expected, double tolerance)
{
    // The negated <= makes a NaN component fail, which a plain > would let through. A difference
    // equal to the tolerance passes.
    for (std::size_t i = 0; i < R * C; ++i)
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                << ::testing::PrintToString(actual) << " differs from "
                << ::testing::PrintToString(expected) << " in component " << i << " by more than "
                << tolerance;
    return ::testing::AssertionSuccess();
}

} // namespace ov::measurement::testing

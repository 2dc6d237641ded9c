/*
 * Helpers shared by the tests of fixed-geometry descriptions. They open the geometry setter to
 * tests, check an exception together with its text, and compare geometries by address, since
 * different geometries can share a name. The checks return an AssertionResult, so they go inside
 * EXPECT_TRUE and explain their own failure.
 */
#pragma once

#include <ov/base/StringConversion.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/StandardEnumerations.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ov::measurement::testing {

/// A fixed-geometry description whose list a test sets as it likes.
class TestFixedDevice : public FixedGeometryDeviceDescription {
public:
    using FixedGeometryDeviceDescription::FixedGeometryDeviceDescription;
    using FixedGeometryDeviceDescription::setGeometries;
};

/// `call` throws an Exception whose text is exactly `message`.
template <typename Exception, typename Call>
::testing::AssertionResult throwsWithMessage(Call&& call, const std::string& message)
{
    try {
        // The handler for Exception has to come before the one for std::exception, which would
        // otherwise catch the expected error too. Anything not derived from std::exception passes
        // through to the caller.
        call();
    } catch (const Exception& error) {
        // The std::string operand makes this a comparison of text, not of pointers.
        if (error.what() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "threw \"" << error.what() << "\" instead of \"" << message << "\"";
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "threw another kind of exception: " << error.what();
    }
    return ::testing::AssertionFailure() << "threw nothing; expected \"" << message << "\"";
}

/// The names of the device's geometries, in list order.
inline std::vector<std::wstring> geometryNames(const FixedGeometryDeviceDescription& device)
{
    std::vector<std::wstring> names;
    for (const GeometryPtr& geometry : device.getGeometries())
        names.push_back(geometry->getName());
    return names;
}

/// The geometry's standard illumination; unset for a spectral one.
inline StandardIllumination standardIlluminationOf(const Geometry& geometry)
{
    // The local copy keeps the variant alive while get_if's pointer into it is in use.
    const Illumination illumination = geometry.getIllumination();
    const auto* standard = std::get_if<StandardIllumination>(&illumination);
    return standard ? *standard : StandardIllumination();
}

// Two overloads let sameGeometry mix plain shared pointers, which may be empty, with not_null
// ones, which need one more get().
template <typename T> const Geometry* geometryAddress(const std::shared_ptr<T>& pointer)
{
    return pointer.get();
}

template <typename T>
const Geometry* geometryAddress(const ov::not_null<std::shared_ptr<T>>& pointer)
{
    return pointer.get().get();
}

/// Both point to the very same geometry object (or both are empty).
template <typename A, typename B>::testing::AssertionResult sameGeometry(const A& a, const B& b)
{
    const Geometry* first = geometryAddress(a);
    const Geometry* second = geometryAddress(b);
    if (first == second)
        return ::testing::AssertionSuccess();
    // Prints the address beside the name, because two geometries of the same name would otherwise
    // read alike in the failure text.
    const auto describe = [](const Geometry* geometry) {
        return geometry ? ov::wstring_to_latin1_strict(geometry->getName()) + " at "
                + std::to_string(reinterpret_cast<std::uintptr_t>(geometry))
                        : std::string("none");
    };
    return ::testing::AssertionFailure() << describe(first) << " is not " << describe(second);
}

inline std::string latin1(const std::wstring& text)
{
    return ov::wstring_to_latin1_strict(text);
}

} // namespace ov::measurement::testing

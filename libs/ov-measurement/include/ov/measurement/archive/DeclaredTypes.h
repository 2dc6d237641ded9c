#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/serialization/PolymorphicPointers.h>
#include <ov/serialization/SerializationFwd.h>

#include <cstdint>

/// The size words of the declared-type form for the measurement classes.
/// A pointer whose object is exactly its declared class, and which no
/// strategy knows, is stored as the declared-type marker, this size and the
/// class's record; a reader creates the declared class only when the size
/// matches. The sizes are fixed numbers of the stream format. The abstract
/// classes can never be created that way; their sizes are listed so the
/// format is complete.
namespace ov::measurement {
class Sample;
class DeviceDescription;
} // namespace ov::measurement

namespace ov::serialization {

template <> struct DeclaredTypeSize<ov::measurement::Geometry> {
    static constexpr std::uint64_t value = 96;
};
template <> struct DeclaredTypeSize<ov::measurement::Sample> {
    static constexpr std::uint64_t value = 184;
};
template <> struct DeclaredTypeSize<ov::measurement::DeviceDescription> {
    static constexpr std::uint64_t value = 216;
};
template <> struct DeclaredTypeSize<ov::measurement::geometry::Aperture> {
    static constexpr std::uint64_t value = 8;
};
template <> struct DeclaredTypeSize<ov::measurement::geometry::RectangularAperture> {
    static constexpr std::uint64_t value = 72;
};
template <> struct DeclaredTypeSize<ov::measurement::geometry::SingleDirection> {
    static constexpr std::uint64_t value = 32;
};
template <> struct DeclaredTypeSize<ov::measurement::geometry::IdealDiffuseIllumination> {
    static constexpr std::uint64_t value = 56;
};
template <> struct DeclaredTypeSize<ov::measurement::geometry::IdealAnnularIllumination> {
    static constexpr std::uint64_t value = 16;
};

// The records that the declared-type form carries for the concrete classes
// above.
OV_MEASUREMENT_EXPORT Archiver& operator<<(
    Archiver& out, const ov::measurement::geometry::RectangularAperture& aperture);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(
    Unarchiver& in, ov::measurement::geometry::RectangularAperture& aperture);
OV_MEASUREMENT_EXPORT Archiver& operator<<(
    Archiver& out, const ov::measurement::geometry::SingleDirection& source);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(
    Unarchiver& in, ov::measurement::geometry::SingleDirection& source);
OV_MEASUREMENT_EXPORT Archiver& operator<<(
    Archiver& out, const ov::measurement::geometry::IdealDiffuseIllumination& source);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(
    Unarchiver& in, ov::measurement::geometry::IdealDiffuseIllumination& source);
OV_MEASUREMENT_EXPORT Archiver& operator<<(
    Archiver& out, const ov::measurement::geometry::IdealAnnularIllumination& source);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(
    Unarchiver& in, ov::measurement::geometry::IdealAnnularIllumination& source);

} // namespace ov::serialization

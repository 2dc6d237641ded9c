#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/MatrixT.h>
#include <ov/color/Spectrum.h>
#include <ov/image/ImageFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/measurement/SmartEnum.h>
#include <ov/measurement/metadata/PrincipalMetadata.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/PolymorphicPointers.h>
#include <ov/serialization/Unarchiver.h>
#include <ov/serialization/WireFormat.h>

#include <cstddef>
#include <cstdint>
#include <string>

/// The version each value record below is written with; its reader accepts
/// every version up to it (older layouts are noted where they differ).
namespace ov::measurement::archive::recordVersion {
inline constexpr std::int32_t floatVector = 1;
inline constexpr std::int32_t matrix = 1;
inline constexpr std::int32_t matrixElements = 0;
inline constexpr std::int32_t size = 1;
inline constexpr std::int32_t point = 1;
inline constexpr std::int32_t spectrum = 1;
inline constexpr std::int32_t enumeration = 2;
/// The enumeration layout that wrapped the text in a record of its own, and
/// that record's version.
inline constexpr std::int32_t enumerationWithTextRecord = 1;
inline constexpr std::int32_t enumerationText = 1;
inline constexpr std::int32_t timePoint = 0;
inline constexpr std::int32_t image = 1;
inline constexpr std::int32_t imageBase = 1;
inline constexpr std::int32_t imageDimensions = 1;
} // namespace ov::measurement::archive::recordVersion

/// Archive records of the value types that the measurement classes hold.
namespace ov::serialization {

namespace recordVersion = ov::measurement::archive::recordVersion;

/// Version 1: u64 rows, u64 columns (1), the raw float buffer. Reading takes
/// the first `rows` elements whatever the stored column count; throws
/// ArchiveSizeOverflow (a std::bad_alloc) when rows x columns does not fit a
/// signed 64-bit count.
OV_MEASUREMENT_EXPORT Archiver& operator<<(Archiver& out, const ov::VectorXf& vector);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(Unarchiver& in, ov::VectorXf& vector);

/// Eigen's matrices take any single constructor argument, a pass key
/// included, so a blank vector is built empty rather than from the key.
template <> struct ValueReader<ov::VectorXf> {
    static ov::VectorXf read(Unarchiver& in)
    {
        ov::VectorXf vector;
        in >> vector;
        return vector;
    }
};

/// Version 1 around version 0: the R x C elements column by column.
template <typename T, std::size_t R, std::size_t C>
requires wire::BulkElement<T> Archiver& operator<<(
    Archiver& out, const ov::MatrixT<T, R, C>& matrix)
{
    return out.writeRecord(recordVersion::matrix, [&] {
        out.writeRecord(recordVersion::matrixElements,
            [&] { out.writeBytes(matrix.data(), R * C * wire::sizeOf<T>()); });
    });
}

template <typename T, std::size_t R, std::size_t C>
requires wire::BulkElement<T> Unarchiver& operator>>(Unarchiver& in, ov::MatrixT<T, R, C>& matrix)
{
    return in.readRecord(recordVersion::matrix, [&](std::int32_t) {
        in.readRecord(recordVersion::matrixElements,
            [&](std::int32_t) { in.readBytes(matrix.data(), R * C * wire::sizeOf<T>()); });
    });
}

/// Version 1: width, height (8 bytes each).
template <typename T>
requires(wire::Primitive<T>&& wire::sizeOf<T>() == 8) Archiver& operator<<(
    Archiver& out, const ov::SizeT<T>& size)
{
    return out.writeRecord(recordVersion::size, [&] { out << size.width << size.height; });
}

template <typename T>
requires(wire::Primitive<T>&& wire::sizeOf<T>() == 8) Unarchiver& operator>>(
    Unarchiver& in, ov::SizeT<T>& size)
{
    return in.readRecord(
        recordVersion::size, [&](std::int32_t) { in >> size.width >> size.height; });
}

/// Version 1: x, y.
template <typename T>
requires(wire::Primitive<T>&& wire::sizeOf<T>() == 8) Archiver& operator<<(
    Archiver& out, const ov::PointT<T>& point)
{
    return out.writeRecord(recordVersion::point, [&] { out << point.x << point.y; });
}

template <typename T>
requires(wire::Primitive<T>&& wire::sizeOf<T>() == 8) Unarchiver& operator>>(
    Unarchiver& in, ov::PointT<T>& point)
{
    return in.readRecord(recordVersion::point, [&](std::int32_t) { in >> point.x >> point.y; });
}

/// Version 1: the wavelengths, then the values (float vector records).
OV_MEASUREMENT_EXPORT Archiver& operator<<(Archiver& out, const ov::Spectrum& spectrum);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(Unarchiver& in, ov::Spectrum& spectrum);

/// Version 2: the value's text; empty for an unset value. Version 1 wraps
/// the text in a record of its own. A text the enumeration does not list
/// reads as a set but unknown value that keeps the text.
template <typename Base> Archiver& operator<<(Archiver& out, const ov::SmartEnum<Base>& value)
{
    return out.writeRecord(recordVersion::enumeration, [&] { out << value.wstring(); });
}

template <typename Base> Unarchiver& operator>>(Unarchiver& in, ov::SmartEnum<Base>& value)
{
    return in.readRecord(recordVersion::enumeration, [&](std::int32_t storedVersion) {
        std::wstring text;
        if (storedVersion == recordVersion::enumerationWithTextRecord)
            in.readRecord(recordVersion::enumerationText, [&](std::int32_t) { in >> text; });
        else
            in >> text;
        value = ov::SmartEnum<Base>(text);
    });
}

/// The time points of the archive: a measurement's date and time, 100 ns
/// ticks since 1970-01-01 UTC.
using TimePoint = ov::measurement::metadata::DateTime;

/// Version 0: the i64 tick count.
OV_MEASUREMENT_EXPORT Archiver& operator<<(Archiver& out, const TimePoint& time);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(Unarchiver& in, TimePoint& time);

/// Version 1 around the image base (version 1) around the dimensions
/// (version 1: width and height as a size record, depth, channels), then the
/// pixels as a raw float buffer. Reading refuses dimensions whose element
/// count does not fit 64 bits with std::invalid_argument before anything is
/// allocated; an image without stored pixels reads as an empty image.
OV_MEASUREMENT_EXPORT Archiver& operator<<(Archiver& out, const ov::Image<float>& image);
OV_MEASUREMENT_EXPORT Unarchiver& operator>>(Unarchiver& in, ov::Image<float>& image);

/// No strategy registers images: a value image travels in the declared-type
/// form.
template <> struct DeclaredTypeSize<ov::Image<float>> {
    static constexpr std::uint64_t value = 48;
};

} // namespace ov::serialization

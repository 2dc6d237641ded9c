#pragma once

#include "archive/PartRecords.h"

#include <ov/measurement/BidirectionalGeometry.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/measurement/geometry/Aperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/NotNullPointers.h>

#include <cstdint>

/// Records of the base parts that the registered geometries are built of.
/// Pointer members are written in pointer form through the stream's
/// strategy; on reading each replaces the blank object's placeholder.
namespace ov::measurement::archive {

/// Version 1: the name and the illumination (variant of a standard
/// illumination and a spectrum).
template <> struct Record<Geometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const Geometry& geometry)
    {
        out.writeRecord(version, [&] { out << geometry.m_name << geometry.m_illumination; });
    }
    static void read(ov::serialization::Unarchiver& in, Geometry& geometry)
    {
        in.readRecord(
            version, [&](std::int32_t) { in >> geometry.m_name >> geometry.m_illumination; });
    }
};

/// Version 1: the Geometry part, the aperture.
template <> struct Record<SpotGeometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const SpotGeometry& geometry)
    {
        out.writeRecord(version, [&] {
            writeRecordOf<Geometry>(out, geometry);
            out << geometry.m_aperture;
        });
    }
    static void read(ov::serialization::Unarchiver& in, SpotGeometry& geometry)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<Geometry>(in, geometry);
            in >> geometry.m_aperture;
        });
    }
};

/// Version 1: the Geometry part, the size in pixels (width = columns, then
/// height = rows), the rectangular aperture of the whole image.
template <> struct Record<ImageGeometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const ImageGeometry& geometry)
    {
        out.writeRecord(version, [&] {
            writeRecordOf<Geometry>(out, geometry);
            out << geometry.m_sizePixel << geometry.m_imageAperture;
        });
    }
    static void read(ov::serialization::Unarchiver& in, ImageGeometry& geometry)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<Geometry>(in, geometry);
            in >> geometry.m_sizePixel >> geometry.m_imageAperture;
        });
    }
};

/// Version 1: the light (emitter), then the view (pickup).
template <> struct Record<BidirectionalGeometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const BidirectionalGeometry& geometry)
    {
        out.writeRecord(version, [&] { out << geometry.m_light << geometry.m_view; });
    }
    static void read(ov::serialization::Unarchiver& in, BidirectionalGeometry& geometry)
    {
        in.readRecord(version, [&](std::int32_t) { in >> geometry.m_light >> geometry.m_view; });
    }
};

/// The registered geometries made of two parts, A then B, with no field of
/// their own: version 1 around the two part records.
template <typename T, typename A, typename B> struct TwoPartRecord {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const T& geometry)
    {
        out.writeRecord(version, [&] {
            writeRecordOf<A>(out, geometry);
            writeRecordOf<B>(out, geometry);
        });
    }
    static void read(ov::serialization::Unarchiver& in, T& geometry)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<A>(in, geometry);
            readRecordOf<B>(in, geometry);
        });
    }
};

} // namespace ov::measurement::archive

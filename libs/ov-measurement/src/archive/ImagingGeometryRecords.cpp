/*
 * Archives the geometries that have an image part or an annular part, as versioned records. A
 * stream operator passes its object to writeRecordOf or readRecordOf, and these go to the Record
 * specialisation of the object's static type. Three of the composites only name their two base
 * parts for TwoPartRecord, while the diffuse one streams its base part and its two fields itself.
 * Reads mirror writes step by step, since the fields are told apart by position alone.
 */
#include "archive/GeometryPartRecords.h"
#include "archive/RecordOperators.h"

#include <ov/measurement/AnnularGeometry.h>
#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>

namespace ov::measurement::archive {

/// Version 1: the ring light (emitter), then the view (pickup).
template <> struct Record<AnnularGeometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const AnnularGeometry& geometry)
    {
        // The record of a base part: AnnularSpotGeometry and AnnularImageGeometry below both name
        // it as their first part, so a change to this order or version touches the files of both.
        out.writeRecord(version, [&] { out << geometry.m_ring << geometry.m_view; });
    }
    static void read(ov::serialization::Unarchiver& in, AnnularGeometry& geometry)
    {
        // The stored version is ignored, as there is one layout. A second layout would need a
        // branch on this argument, as the Measurement record has.
        in.readRecord(version, [&](std::int32_t) { in >> geometry.m_ring >> geometry.m_view; });
    }
};

template <>
struct Record<BidirectionalImageGeometry>
    : TwoPartRecord<BidirectionalImageGeometry, BidirectionalGeometry, ImageGeometry> {
};

// The order of the template arguments matters: the annular part is named first and the spot part
// second, as in the other two-part records here.
template <>
struct Record<AnnularSpotGeometry>
    : TwoPartRecord<AnnularSpotGeometry, AnnularGeometry, SpotGeometry> {
};

template <>
struct Record<AnnularImageGeometry>
    : TwoPartRecord<AnnularImageGeometry, AnnularGeometry, ImageGeometry> {
};

/// Version 1: the ImageGeometry part, the pickup, the emitter (the reverse
/// of the sphere geometry's order).
template <> struct Record<DiffuseOrthoImageGeometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const DiffuseOrthoImageGeometry& geometry)
    {
        out.writeRecord(version, [&] {
            // The base part is chosen by the explicit argument. A deduced T would be
            // DiffuseOrthoImageGeometry and lead straight back into this function.
            writeRecordOf<ImageGeometry>(out, geometry);
            out << geometry.m_view << geometry.m_emitter;
        });
    }
    static void read(ov::serialization::Unarchiver& in, DiffuseOrthoImageGeometry& geometry)
    {
        // Takes the view before the emitter, as the write above puts them. Copying the sphere
        // geometry's order here would read each field from the other's data.
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<ImageGeometry>(in, geometry);
            in >> geometry.m_view >> geometry.m_emitter;
        });
    }
};

} // namespace ov::measurement::archive

namespace ov::serialization {

using ov::measurement::AnnularImageGeometry;
using ov::measurement::AnnularSpotGeometry;
using ov::measurement::BidirectionalImageGeometry;
using ov::measurement::DiffuseOrthoImageGeometry;
using ov::measurement::archive::readRecordOf;
using ov::measurement::archive::writeRecordOf;

Archiver& operator<<(Archiver& out, const BidirectionalImageGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, BidirectionalImageGeometry& geometry)
{
    return readRecordOf(in, geometry);
}
Archiver& operator<<(Archiver& out, const DiffuseOrthoImageGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, DiffuseOrthoImageGeometry& geometry)
{
    return readRecordOf(in, geometry);
}
Archiver& operator<<(Archiver& out, const AnnularSpotGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, AnnularSpotGeometry& geometry)
{
    return readRecordOf(in, geometry);
}
Archiver& operator<<(Archiver& out, const AnnularImageGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, AnnularImageGeometry& geometry)
{
    return readRecordOf(in, geometry);
}

} // namespace ov::serialization

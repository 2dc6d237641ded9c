/*
 * Archives the bidirectional spot, gloss and sphere geometries as versioned records. Each stream
 * operator at the end hands its object to writeRecordOf or readRecordOf, which pick the matching
 * Record specialisation above. A specialisation either names two base parts for TwoPartRecord or
 * streams the parts and fields itself, and then its read must take them in the order in which its
 * write put them out.
 */
#include "archive/GeometryPartRecords.h"
#include "archive/RecordOperators.h"

#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>

namespace ov::measurement::archive {

template <>
struct Record<BidirectionalSpotGeometry>
    : TwoPartRecord<BidirectionalSpotGeometry, BidirectionalGeometry, SpotGeometry> {
};

// Names the same two parts as the bidirectional spot geometry, yet stays a class of its own: the
// strategy registers the two as indices 8 and 4.
template <>
struct Record<GlossGeometry> : TwoPartRecord<GlossGeometry, BidirectionalGeometry, SpotGeometry> {
};

/// Version 1: the SpotGeometry part, the emitter, the pickup.
template <> struct Record<SphereGeometry> {
    static constexpr std::int32_t version = 1;

    static void write(ov::serialization::Archiver& out, const SphereGeometry& geometry)
    {
        out.writeRecord(version, [&] {
            // The explicit SpotGeometry argument selects the base's record. Left to deduction, T
            // would be SphereGeometry and this write would call itself without end.
            writeRecordOf<SpotGeometry>(out, geometry);
            out << geometry.m_emitter << geometry.m_pickup;
        });
    }
    static void read(ov::serialization::Unarchiver& in, SphereGeometry& geometry)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<SpotGeometry>(in, geometry);
            in >> geometry.m_emitter >> geometry.m_pickup;
        });
    }
};

} // namespace ov::measurement::archive

namespace ov::serialization {

using ov::measurement::BidirectionalSpotGeometry;
using ov::measurement::GlossGeometry;
using ov::measurement::SphereGeometry;
using ov::measurement::archive::readRecordOf;
using ov::measurement::archive::writeRecordOf;

Archiver& operator<<(Archiver& out, const BidirectionalSpotGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, BidirectionalSpotGeometry& geometry)
{
    return readRecordOf(in, geometry);
}
Archiver& operator<<(Archiver& out, const GlossGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, GlossGeometry& geometry)
{
    return readRecordOf(in, geometry);
}
Archiver& operator<<(Archiver& out, const SphereGeometry& geometry)
{
    return writeRecordOf(out, geometry);
}
Unarchiver& operator>>(Unarchiver& in, SphereGeometry& geometry)
{
    return readRecordOf(in, geometry);
}

} // namespace ov::serialization

/*
 * Archives the three sample sources and the cone that a diffuse illumination may exclude. The
 * operators at the end lead through writeRecordOf and readRecordOf to the Record specialisations.
 * Each source's record begins with an empty base part and then holds its own fields, while the
 * cone, which is no sample source, has fields only. Reads take the same steps as writes, and the
 * diffuse illumination adds a check of the cone it has read.
 */
#include "archive/PartRecords.h"
#include "archive/RecordOperators.h"

#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/Exceptions.h>

#include <stdexcept>

namespace ov::serialization {
// The optional cone of a diffuse illumination: a blank cone, then its record.
Archiver& operator<<(
    Archiver& out, const ov::measurement::geometry::IdealDiffuseIllumination::DirectionCone& cone);
// Declared ahead of the records because IdealDiffuseIllumination's record streams the cone, while
// the definitions at the end of the file need Record<DirectionCone> first.
Unarchiver& operator>>(
    Unarchiver& in, ov::measurement::geometry::IdealDiffuseIllumination::DirectionCone& cone);
} // namespace ov::serialization

namespace ov::measurement::archive {

using geometry::IdealAnnularIllumination;
using geometry::IdealDiffuseIllumination;
using geometry::SingleDirection;
using ov::serialization::Archiver;
using ov::serialization::Unarchiver;
using DirectionCone = IdealDiffuseIllumination::DirectionCone;

template <> struct Record<SingleDirection> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const SingleDirection& source)
    {
        out.writeRecord(version, [&] {
            // The base part has no fields but still takes up a record of its own in the stream, so
            // it must be written here and read back in the same place. Without it, files already
            // written could not be read.
            writeEmptyPart(out);
            out << source.m_direction;
        });
    }
    static void read(Unarchiver& in, SingleDirection& source)
    {
        in.readRecord(version, [&](std::int32_t) {
            // Must come before the direction: it consumes the nested empty record that the write
            // put first.
            readEmptyPart(in);
            in >> source.m_direction;
        });
    }
};

/// The cone keeps the cosine of half its apex angle, and so does the record.
template <> struct Record<DirectionCone> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const DirectionCone& cone)
    {
        // A cone with an apex angle of 60 degrees is stored as the cosine of 30 degrees, about
        // 0.866. Storing the angle instead would give old files another meaning under the same
        // version.
        out.writeRecord(version, [&] { out << cone.m_centralDirection << cone.m_cosHalfApex; });
    }
    static void read(Unarchiver& in, DirectionCone& cone)
    {
        // The cosine goes straight back into the member with no conversion, so a stored cone does
        // not drift by rounding through an angle.
        in.readRecord(
            version, [&](std::int32_t) { in >> cone.m_centralDirection >> cone.m_cosHalfApex; });
    }
};

template <> struct Record<IdealDiffuseIllumination> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const IdealDiffuseIllumination& source)
    {
        out.writeRecord(version, [&] {
            writeEmptyPart(out);
            // The excluded cone is optional, so the body differs in length with and without one.
            // The hemisphere comes first in both cases.
            out << source.m_hemisphere << source.m_excludedCone;
        });
    }
    /// A cone read from a stream passes the check the constructor makes:
    /// one that leaves no direction to light from would make sampling run
    /// without end.
    static void read(Unarchiver& in, IdealDiffuseIllumination& source)
    {
        in.readRecord(version, [&](std::int32_t) {
            readEmptyPart(in);
            in >> source.m_hemisphere >> source.m_excludedCone;
        });
        // The check waits until the record is completely read. When it throws, the source already
        // holds the refused cone and must not be used.
        try {
            // Uses the same rule as construction, so a change to that rule also decides which
            // stored cones can still be read.
            IdealDiffuseIllumination::requireSampleableCone(source.m_excludedCone);
        } catch (const std::invalid_argument& error) {
            // Here the cone came from the stream: bad data, not a bad call.
            throw ov::serialization::ArchiveErrorOf<std::invalid_argument>(error.what());
        }
    }
};

/// The inclination is stored in radians, as the object holds it.
template <> struct Record<IdealAnnularIllumination> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const IdealAnnularIllumination& source)
    {
        // An inclination of 45 degrees goes out as about 0.785. No conversion takes place in
        // either direction, so the member and the file must keep the same unit.
        out.writeRecord(version, [&] {
            writeEmptyPart(out);
            out << source.m_inclinationRadians;
        });
    }
    static void read(Unarchiver& in, IdealAnnularIllumination& source)
    {
        in.readRecord(version, [&](std::int32_t) {
            readEmptyPart(in);
            in >> source.m_inclinationRadians;
        });
    }
};

} // namespace ov::measurement::archive

namespace ov::serialization {

using ov::measurement::archive::DirectionCone;
using ov::measurement::archive::readRecordOf;
using ov::measurement::archive::writeRecordOf;
using ov::measurement::geometry::IdealAnnularIllumination;
using ov::measurement::geometry::IdealDiffuseIllumination;
using ov::measurement::geometry::SingleDirection;

// The cone is not registered with the strategy and so has no type index. It is reached only as a
// field of the diffuse illumination's record here.
Archiver& operator<<(Archiver& out, const DirectionCone& cone)
{
    return writeRecordOf(out, cone);
}
// DirectionCone is an alias of the nested type, so this defines the operator declared at the top
// and adds no new overload.
Unarchiver& operator>>(Unarchiver& in, DirectionCone& cone)
{
    return readRecordOf(in, cone);
}

Archiver& operator<<(Archiver& out, const SingleDirection& source)
{
    return writeRecordOf(out, source);
}
Unarchiver& operator>>(Unarchiver& in, SingleDirection& source)
{
    return readRecordOf(in, source);
}
Archiver& operator<<(Archiver& out, const IdealDiffuseIllumination& source)
{
    return writeRecordOf(out, source);
}
// Can throw an archive error for a cone that was read correctly but leaves nothing to sample,
// unlike the other two source reads, which add no check of their own.
Unarchiver& operator>>(Unarchiver& in, IdealDiffuseIllumination& source)
{
    return readRecordOf(in, source);
}
Archiver& operator<<(Archiver& out, const IdealAnnularIllumination& source)
{
    return writeRecordOf(out, source);
}
Unarchiver& operator>>(Unarchiver& in, IdealAnnularIllumination& source)
{
    return readRecordOf(in, source);
}

} // namespace ov::serialization

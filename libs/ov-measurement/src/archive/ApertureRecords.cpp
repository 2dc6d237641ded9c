/*
 * Defines how disc and rectangular apertures are stored in an archive. The stream operators at the
 * end pass each aperture to the Record specialization of its type, which opens a versioned record,
 * handles an empty part and then the fields. Reading has to take the fields in exactly the order
 * in which they were written.
 */
#include "archive/PartRecords.h"
#include "archive/RecordOperators.h"

#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>

namespace ov::measurement::archive {

using geometry::DiscAperture;
using geometry::RectangularAperture;
using ov::serialization::Archiver;
using ov::serialization::Unarchiver;

template <> struct Record<DiscAperture> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const DiscAperture& aperture)
    {
        out.writeRecord(version, [&] {
            // The empty part holds no aperture data but still takes its place in the layout, so
            // read has to consume it before the radius.
            writeEmptyPart(out);
            out << aperture.m_radiusMM << aperture.m_name;
        });
    }
    static void read(Unarchiver& in, DiscAperture& aperture)
    {
        // The callback ignores the version it is given, as there is just one layout.
        in.readRecord(version, [&](std::int32_t) {
            readEmptyPart(in);
            in >> aperture.m_radiusMM >> aperture.m_name;
        });
    }
};

template <> struct Record<RectangularAperture> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const RectangularAperture& aperture)
    {
        out.writeRecord(version, [&] {
            writeEmptyPart(out);
            // Size comes before centre, then the name; read follows the same order.
            out << aperture.m_sizeMM << aperture.m_centerMM << aperture.m_name;
        });
    }
    static void read(Unarchiver& in, RectangularAperture& aperture)
    {
        in.readRecord(version, [&](std::int32_t) {
            readEmptyPart(in);
            in >> aperture.m_sizeMM >> aperture.m_centerMM >> aperture.m_name;
        });
    }
};

} // namespace ov::measurement::archive

namespace ov::serialization {

using ov::measurement::archive::readRecordOf;
using ov::measurement::archive::writeRecordOf;
using ov::measurement::geometry::DiscAperture;
using ov::measurement::geometry::RectangularAperture;

// These operators live in the namespace of Archiver and Unarchiver, so argument-dependent lookup
// finds them from other namespaces.
Archiver& operator<<(Archiver& out, const DiscAperture& aperture)
{
    return writeRecordOf(out, aperture);
}
Unarchiver& operator>>(Unarchiver& in, DiscAperture& aperture)
{
    return readRecordOf(in, aperture);
}
Archiver& operator<<(Archiver& out, const RectangularAperture& aperture)
{
    return writeRecordOf(out, aperture);
}
Unarchiver& operator>>(Unarchiver& in, RectangularAperture& aperture)
{
    return readRecordOf(in, aperture);
}

} // namespace ov::serialization

/*
 * Declares the stream operators that connect the registered classes to their records. The
 * archiving strategy identifies a class by its type index, and the operator chosen by the object's
 * static type then handles the record alone. The classes are only forward declared, so including
 * this header does not pull in their definitions. A write operator takes a const object, a read
 * operator fills an existing one, and both return the stream so that calls can be chained.
 */
#pragma once

#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/serialization/SerializationFwd.h>

namespace ov::measurement {
// Forward declarations are enough here because the operators take references. A source file that
// touches the members must include the full class header itself.
class ReflectanceSample;
class TransmittanceSample;
class GlossSample;
class Measurement;
// The seven geometries stand in the order of the strategy's GeometryClasses, where they have the
// indices 4 to 10. The order here has no effect on files; the order of that tuple does.
class BidirectionalSpotGeometry;
class BidirectionalImageGeometry;
class DiffuseOrthoImageGeometry;
class SphereGeometry;
class GlossGeometry;
class AnnularSpotGeometry;
class AnnularImageGeometry;
// The 21 device descriptions also follow their tuple, from index 16 here to index 36 for
// PolluxxDeviceDescription. A new class is registered in a new group after the last one, not
// inserted into this sequence.
class SingleAngleDeviceDescription;
class MultiAngleDeviceDescription;
class SphereDeviceDescription;
class MizarxDeviceDescription;
class VegaDeviceDescription;
class Altair5DeviceDescription;
class Altair9xDeviceDescription;
class Altair96DeviceDescription;
class Altair98DeviceDescription;
class Altair98UnofficialGeometriesDeviceDescription;
class RigelxDeviceDescription;
class Rigel6DeviceDescription;
class Rigel12DeviceDescription;
class LyraDeviceDescription;
class MirachXIDeviceDescription;
class QXJAlgolDeviceDescription;
class CapellaDeviceDescription;
// Stands after CapellaDeviceDescription, as in the tuple, where it has index 33. Moving it up to
// its namesakes there would shift the classes in between and make old files read as the wrong
// ones.
class Altair91DeviceDescription;
class Altair94DeviceDescription;
class Sirius2AlphaDeviceDescription;
class PolluxxDeviceDescription;
namespace geometry {
// The only class of the geometry namespace declared here. The strategy also registers
// RectangularAperture and three sample sources, which have no operators in this header.
class DiscAperture;
} // namespace geometry
} // namespace ov::measurement

/// The records of the classes that the strategy registers, beside those in
/// DeclaredTypes.h. The strategy writes the type index before them and
/// builds the blank object they are read into.
namespace ov::serialization {

// samples and measurements
Archiver& operator<<(Archiver& out, const ov::measurement::ReflectanceSample& sample);
// The record does not say which sample class wrote it: the three sample classes share one layout,
// a frame around the Sample record. Only the type index, 1 for this class, tells them apart.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::ReflectanceSample& sample);
Archiver& operator<<(Archiver& out, const ov::measurement::TransmittanceSample& sample);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::TransmittanceSample& sample);
Archiver& operator<<(Archiver& out, const ov::measurement::GlossSample& sample);
// Fails like the other sample reads when the stored Sample version is below 3 or the image does
// not fit its geometry and colour specification.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::GlossSample& sample);
// Writes the whole tree: the samples and the instrument go out within the measurement's own
// record.
Archiver& operator<<(Archiver& out, const ov::measurement::Measurement& measurement);
// Accepts both measurement layouts. From a version 1 record the metadata takes its name from the
// identifier and its date from the stream.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Measurement& measurement);

// geometries and apertures
Archiver& operator<<(Archiver& out, const ov::measurement::BidirectionalSpotGeometry& geometry);
// Fills the object in place, so its static type must be the class that was written. The strategy
// ensures this by building the blank object from the type index.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::BidirectionalSpotGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::BidirectionalImageGeometry& geometry);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::BidirectionalImageGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::DiffuseOrthoImageGeometry& geometry);
// Takes the image part, then the pickup, then the emitter. The sphere geometry's read below has
// emitter before pickup, so the two bodies are not interchangeable.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::DiffuseOrthoImageGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::SphereGeometry& geometry);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::SphereGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::GlossGeometry& geometry);
// Has its own overload although the gloss geometry names the same two parts as the bidirectional
// spot geometry, because the two are registered as separate classes.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::GlossGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::AnnularSpotGeometry& geometry);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::AnnularSpotGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::AnnularImageGeometry& geometry);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::AnnularImageGeometry& geometry);
Archiver& operator<<(Archiver& out, const ov::measurement::geometry::DiscAperture& aperture);
// The aperture has type index 11: three samples and seven geometries come before it, and it is
// first in its group.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::geometry::DiscAperture& aperture);

// device descriptions
Archiver& operator<<(Archiver& out, const ov::measurement::SingleAngleDeviceDescription& device);
// Each registered device class has its own pair of operators from here on, including the classes
// with a similar name, because each one has its own type index.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::SingleAngleDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::MultiAngleDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::MultiAngleDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::SphereDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::SphereDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::MizarxDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::MizarxDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::VegaDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::VegaDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Altair5DeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Altair5DeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Altair9xDeviceDescription& device);
// Separate from the overloads for Altair96 and Altair98 below: the indices are 22 for this class,
// 23 and 24 for those.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Altair9xDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Altair96DeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Altair96DeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Altair98DeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Altair98DeviceDescription& device);
Archiver& operator<<(
    Archiver& out, const ov::measurement::Altair98UnofficialGeometriesDeviceDescription& device);
// Has index 25, directly after Altair98DeviceDescription with 24, so the two remain distinct
// classes in a file.
Unarchiver& operator>>(
    Unarchiver& in, ov::measurement::Altair98UnofficialGeometriesDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::RigelxDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::RigelxDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Rigel6DeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Rigel6DeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Rigel12DeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Rigel12DeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::LyraDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::LyraDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::MirachXIDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::MirachXIDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::QXJAlgolDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::QXJAlgolDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::CapellaDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::CapellaDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Altair91DeviceDescription& device);
// Declared apart from the other Altair classes to match the order of registration, which places it
// after CapellaDeviceDescription.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Altair91DeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Altair94DeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Altair94DeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::Sirius2AlphaDeviceDescription& device);
Unarchiver& operator>>(Unarchiver& in, ov::measurement::Sirius2AlphaDeviceDescription& device);
Archiver& operator<<(Archiver& out, const ov::measurement::PolluxxDeviceDescription& device);
// The last device description, index 36. The measurement follows it as index 37, so one more class
// in this group would change the measurement's index.
Unarchiver& operator>>(Unarchiver& in, ov::measurement::PolluxxDeviceDescription& device);

} // namespace ov::serialization

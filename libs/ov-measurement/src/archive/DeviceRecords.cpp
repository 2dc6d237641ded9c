/*
 * Stores and restores device descriptions as nested records. A stream operator picks the Record
 * specialization by the static type of its argument, and each record calls that of its base class
 * until the DeviceDescription part is reached. On reading, the same nesting fills an existing
 * object, mostly through its setters. Two rules hold it together: read mirrors the order of write,
 * and the geometries are set before the preview geometry is read.
 */
#include "archive/DeviceDescriptionArchiveAccess.h"
#include "archive/PartRecords.h"
#include "archive/RecordOperators.h"

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/measurement/devices/Altair5DeviceDescription.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/CapellaDeviceDescription.h>
#include <ov/measurement/devices/LyraDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>
#include <ov/measurement/devices/PolluxxDeviceDescription.h>
#include <ov/measurement/devices/RigelxDeviceDescription.h>
#include <ov/measurement/devices/VegaDeviceDescription.h>
#include <ov/measurement/geometry/Aperture.h>
#include <ov/serialization/NotNullPointers.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

/// The records of the device descriptions: each class's frame holds the
/// frame of its base, down to the DeviceDescription part. Values are stored
/// straight into the blank object, so a description read back keeps exactly
/// the texts, geometries and radii of the stream.
namespace ov::measurement::archive {

using ov::serialization::Archiver;
using ov::serialization::Unarchiver;

/// Version 1: manufacturer, model, serial number, SDK version, firmware
/// version, calibration standard, then the preview geometry (a reference to
/// one of the description's own geometries, or the geometry itself). The
/// texts are the stored fields, whatever a subclass makes of them.
template <> struct Record<DeviceDescription> {
    // Each record carries its own version, so the layout of one class level is numbered apart from
    // those of its base and derived classes.
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const DeviceDescription& device)
    {
        out.writeRecord(version, [&] {
            // The qualified calls bypass virtual dispatch. A plain device.getModel() could run a
            // subclass override and store its text in place of the base field.
            out << device.DeviceDescription::getManufacturer()
                << device.DeviceDescription::getModel()
                << device.DeviceDescription::getSerialNumber()
                << device.DeviceDescription::getSDKVersion()
                << device.DeviceDescription::getFirmwareVersion()
                << device.DeviceDescription::getCalibrationStandard();
            // The preview is the last item of this part, after the six texts.
            DeviceDescriptionArchiveAccess::writePreviewGeometry(out, device);
        });
    }

    /// The preview is resolved against the geometries, which the
    /// fixed-geometry part has read before.
    static void read(Unarchiver& in, DeviceDescription& device)
    {
        // The version argument is unused, as there is just one layout to read.
        in.readRecord(version, [&](std::int32_t) {
            // Each call takes the next string from the stream. The calls below are separate
            // statements, which fixes their order; as arguments of a single function call they
            // could be evaluated in any order and mix up the texts.
            const auto text = [&in] {
                std::wstring value;
                in >> value;
                return value;
            };
            // The setters are qualified for the same reason as the getters in write: the stored
            // text goes to the base implementation, not through an override. Their order has to
            // match write.
            device.DeviceDescription::setManufacturer(text());
            device.DeviceDescription::setModel(text());
            device.DeviceDescription::setSerialNumber(text());
            device.DeviceDescription::setSDKVersion(text());
            device.DeviceDescription::setFirmwareVersion(text());
            device.DeviceDescription::setCalibrationStandard(text());
            DeviceDescriptionArchiveAccess::readPreviewGeometry(in, device);
        });
    }
};

/// Version 1: the geometries in list order, then the DeviceDescription
/// part.
template <> struct Record<FixedGeometryDeviceDescription> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const FixedGeometryDeviceDescription& device)
    {
        out.writeRecord(version, [&] {
            // The own field goes before the base part here, while the sphere, Capella and
            // instrument-type records put the base first. The preview at the end of the base part
            // may refer to one of these geometries.
            out << device.m_geometries;
            // The explicit template argument selects the base's record. Without it the type would
            // be deduced from device and this same record would be written again, without end.
            writeRecordOf<DeviceDescription>(out, device);
        });
    }
    static void read(Unarchiver& in, FixedGeometryDeviceDescription& device)
    {
        in.readRecord(version, [&](std::int32_t) {
            FixedGeometryDeviceDescription::GeometryList geometries;
            in >> geometries;
            // The list has to be in the device before the next call, because that call reads the
            // preview and looks it up among the device's geometries.
            device.setGeometries(std::move(geometries));
            readRecordOf<DeviceDescription>(in, device);
        });
    }
};

/// Classes that keep an instrument type: version 1 around the base's record,
/// then the type's enumeration record.
template <typename T, typename Base> struct FrameWithInstrumentType {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const T& device)
    {
        out.writeRecord(version, [&] {
            // The base's record is complete before the type is written, so the type is the last
            // item in this frame.
            writeRecordOf<Base>(out, device);
            out << device.getInstrumentType();
        });
    }
    static void read(Unarchiver& in, T& device)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<Base>(in, device);
            // The current type serves only to let auto deduce the enumeration, which differs
            // between the classes using this template. Its value is then replaced from the stream.
            auto type = device.getInstrumentType();
            in >> type;
            // This setter also takes the stream's unarchiving key, unlike the setters for the
            // texts and radii.
            device.setInstrumentType(type, in.getUnarchivingKey());
        });
    }
};

// Selects the fixed-geometry record as the base. The nesting is then single-angle frame,
// fixed-geometry frame with the geometries, and DeviceDescription frame with the texts and the
// preview.
template <>
struct Record<SingleAngleDeviceDescription>
    : FrameAroundBase<SingleAngleDeviceDescription, FixedGeometryDeviceDescription> {
};
// Has the same shape as the single-angle record but stays a type of its own, so that the
// multi-angle devices below can name it as their base.
template <>
struct Record<MultiAngleDeviceDescription>
    : FrameAroundBase<MultiAngleDeviceDescription, FixedGeometryDeviceDescription> {
};

/// Version 1: the fixed-geometry part, the sphere radius and the sphere
/// opening radius in millimetres.
template <> struct Record<SphereDeviceDescription> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const SphereDeviceDescription& device)
    {
        out.writeRecord(version, [&] {
            // The whole fixed-geometry record, with geometries, texts and preview, comes before
            // the two radii.
            writeRecordOf<FixedGeometryDeviceDescription>(out, device);
            out << device.getSphereRadiusMM() << device.getSphereOpeningRadiusMM();
        });
    }
    static void read(Unarchiver& in, SphereDeviceDescription& device)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<FixedGeometryDeviceDescription>(in, device);
            // Both radii are read into locals and then handed to the setters. They have the same
            // type, so swapping them in either read or write would compile and silently exchange
            // sphere and opening.
            double radius = 0.0;
            double openingRadius = 0.0;
            in >> radius >> openingRadius;
            device.setSphereRadiusMM(radius);
            device.setSphereOpeningRadiusMM(openingRadius);
        });
    }
};

// Mizarx and Polluxx name the sphere record as their base, so the radii lie inside that inner
// frame and need no handling here.
template <>
struct Record<MizarxDeviceDescription>
    : FrameAroundBase<MizarxDeviceDescription, SphereDeviceDescription> {
};
template <>
struct Record<PolluxxDeviceDescription>
    : FrameAroundBase<PolluxxDeviceDescription, SphereDeviceDescription> {
};

// Vega and Lyra name the single-angle record as their base, which brings in the geometries, texts
// and preview.
template <>
struct Record<VegaDeviceDescription>
    : FrameAroundBase<VegaDeviceDescription, SingleAngleDeviceDescription> {
};
template <>
struct Record<LyraDeviceDescription>
    : FrameAroundBase<LyraDeviceDescription, SingleAngleDeviceDescription> {
};

/// Version 1: the single-angle record, then the aperture (nullable).
template <> struct Record<CapellaDeviceDescription> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const CapellaDeviceDescription& device)
    {
        out.writeRecord(version, [&] {
            writeRecordOf<SingleAngleDeviceDescription>(out, device);
            // The aperture follows the single-angle record. It is written through its pointer, so
            // a device without an aperture can be stored as well.
            out << device.getAperture();
        });
    }
    static void read(Unarchiver& in, CapellaDeviceDescription& device)
    {
        in.readRecord(version, [&](std::int32_t) {
            readRecordOf<SingleAngleDeviceDescription>(in, device);
            // Starts as null and stays a shared pointer to a const aperture. Whatever the stream
            // holds, null included, is handed on to the setter.
            std::shared_ptr<const geometry::Aperture> aperture;
            in >> aperture;
            device.setAperture(std::move(aperture), in.getUnarchivingKey());
        });
    }
};

// The instrument type comes after the complete multi-angle record. A stream therefore holds, in
// order, the geometries, the six texts, the preview and the type.
template <>
struct Record<Altair5DeviceDescription>
    : FrameWithInstrumentType<Altair5DeviceDescription, MultiAngleDeviceDescription> {
};

// Serves as the shared base record of the five Altair9x variants below. Unlike Altair5 it uses the
// plain frame, so no instrument type is stored.
template <>
struct Record<Altair9xDeviceDescription>
    : FrameAroundBase<Altair9xDeviceDescription, MultiAngleDeviceDescription> {
};
// The variants each add a frame around the Altair9x frame. For Altair91 that gives five nested
// levels: Altair91, Altair9x, multi-angle, fixed geometry and DeviceDescription.
template <>
struct Record<Altair91DeviceDescription>
    : FrameAroundBase<Altair91DeviceDescription, Altair9xDeviceDescription> {
};
template <>
struct Record<Altair94DeviceDescription>
    : FrameAroundBase<Altair94DeviceDescription, Altair9xDeviceDescription> {
};
template <>
struct Record<Altair96DeviceDescription>
    : FrameAroundBase<Altair96DeviceDescription, Altair9xDeviceDescription> {
};
template <>
struct Record<Altair98DeviceDescription>
    : FrameAroundBase<Altair98DeviceDescription, Altair9xDeviceDescription> {
};
// Has Altair9x as its base, not Altair98, so its stream contains no Altair98 frame.
template <>
struct Record<Altair98UnofficialGeometriesDeviceDescription>
    : FrameAroundBase<Altair98UnofficialGeometriesDeviceDescription, Altair9xDeviceDescription> {
};

// Stores the instrument type at this level, so the devices derived from it below inherit the field
// through the base record and must not write it again.
template <>
struct Record<RigelxDeviceDescription>
    : FrameWithInstrumentType<RigelxDeviceDescription, MultiAngleDeviceDescription> {
};
// In a Rigel6 stream the instrument type closes the inner Rigelx frame, and the Rigel6 frame ends
// after it.
template <>
struct Record<Rigel6DeviceDescription>
    : FrameAroundBase<Rigel6DeviceDescription, RigelxDeviceDescription> {
};
template <>
struct Record<Rigel12DeviceDescription>
    : FrameAroundBase<Rigel12DeviceDescription, RigelxDeviceDescription> {
};
// The remaining devices also wrap the Rigelx record directly, whatever their names suggest, so a
// change to its layout affects their streams too.
template <>
struct Record<MirachXIDeviceDescription>
    : FrameAroundBase<MirachXIDeviceDescription, RigelxDeviceDescription> {
};
template <>
struct Record<QXJAlgolDeviceDescription>
    : FrameAroundBase<QXJAlgolDeviceDescription, RigelxDeviceDescription> {
};
template <>
struct Record<Sirius2AlphaDeviceDescription>
    : FrameAroundBase<Sirius2AlphaDeviceDescription, RigelxDeviceDescription> {
};

} // namespace ov::measurement::archive

namespace ov::serialization {

namespace m = ov::measurement;
using ov::measurement::archive::readRecordOf;
using ov::measurement::archive::writeRecordOf;

// clang-format off
Archiver& operator<<(Archiver& out, const m::SingleAngleDeviceDescription& device) { return writeRecordOf(out, device); }
// Each class with a record has such a pair of operators, except DeviceDescription and
// FixedGeometryDeviceDescription, which are stored only as base parts. The operators return the
// stream, so calls can be chained.
Unarchiver& operator>>(Unarchiver& in, m::SingleAngleDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::MultiAngleDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::MultiAngleDeviceDescription& device) { return readRecordOf(in, device); }
// The overload is chosen by the static type: a Mizarx device passed as a SphereDeviceDescription
// reference is written as a sphere record, without the Mizarx frame. Writer and reader have to use
// the same type.
Archiver& operator<<(Archiver& out, const m::SphereDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::SphereDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::MizarxDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::MizarxDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::VegaDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::VegaDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair5DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair5DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair9xDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair9xDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair96DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair96DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair98DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair98DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair98UnofficialGeometriesDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair98UnofficialGeometriesDeviceDescription& device) { return readRecordOf(in, device); }
// The same holds for this base: through a RigelxDeviceDescription reference, a Rigel12 device is
// stored without its outer frame.
Archiver& operator<<(Archiver& out, const m::RigelxDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::RigelxDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Rigel6DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Rigel6DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Rigel12DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Rigel12DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::LyraDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::LyraDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::MirachXIDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::MirachXIDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::QXJAlgolDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::QXJAlgolDeviceDescription& device) { return readRecordOf(in, device); }
// Leads to the hand-written Capella record, which adds the aperture to the single-angle data.
Archiver& operator<<(Archiver& out, const m::CapellaDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::CapellaDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair91DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair91DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Altair94DeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Altair94DeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::Sirius2AlphaDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::Sirius2AlphaDeviceDescription& device) { return readRecordOf(in, device); }
Archiver& operator<<(Archiver& out, const m::PolluxxDeviceDescription& device) { return writeRecordOf(out, device); }
Unarchiver& operator>>(Unarchiver& in, m::PolluxxDeviceDescription& device) { return readRecordOf(in, device); }
// clang-format on

} // namespace ov::serialization

#include <ov/measurement/archive/PolymorphicTypesSerialization.h>

#include "archive/RecordOperators.h"

#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/AnyMeasurement.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/devices/Altair5DeviceDescription.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/CapellaDeviceDescription.h>
#include <ov/measurement/devices/LyraDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>
#include <ov/measurement/devices/PolluxxDeviceDescription.h>
#include <ov/measurement/devices/RigelxDeviceDescription.h>
#include <ov/measurement/devices/VegaDeviceDescription.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/CombinedArchiving.h>
#include <ov/serialization/PolymorphicArchiving.h>

#include <memory>
#include <tuple>

namespace ov::measurement {

namespace {

using ov::serialization::PolymorphicArchiving;

// Stored files name each object's class by its type index. The combined
// strategy numbers each group after all the groups before it, so a class's
// index is the number of classes in earlier groups plus its place in its own
// group, plus one. Adding a class anywhere but at the end of the last group
// therefore shifts the index of every class after it, and old files would
// read as the wrong classes. Never reorder the groups or the classes within
// them; a new class of any base goes into a new group appended after the
// last one (a base may have several groups). The size of every group is
// checked here, and the tests pin the index of every class.
using SampleClasses = std::tuple<ReflectanceSample, TransmittanceSample, GlossSample>;
static_assert(std::tuple_size_v<SampleClasses> == 3, "samples are indices 1 to 3");

using GeometryClasses
    = std::tuple<BidirectionalSpotGeometry, BidirectionalImageGeometry, DiffuseOrthoImageGeometry,
        SphereGeometry, GlossGeometry, AnnularSpotGeometry, AnnularImageGeometry>;
static_assert(std::tuple_size_v<GeometryClasses> == 7, "geometries are indices 4 to 10");

using ApertureClasses = std::tuple<geometry::DiscAperture, geometry::RectangularAperture>;
static_assert(std::tuple_size_v<ApertureClasses> == 2, "apertures are indices 11 and 12");

using SampleSourceClasses = std::tuple<geometry::SingleDirection,
    geometry::IdealDiffuseIllumination, geometry::IdealAnnularIllumination>;
static_assert(std::tuple_size_v<SampleSourceClasses> == 3, "sample sources are indices 13 to 15");

using DeviceDescriptionClasses = std::tuple<SingleAngleDeviceDescription,
    MultiAngleDeviceDescription, SphereDeviceDescription, MizarxDeviceDescription,
    VegaDeviceDescription, Altair5DeviceDescription, Altair9xDeviceDescription,
    Altair96DeviceDescription, Altair98DeviceDescription,
    Altair98UnofficialGeometriesDeviceDescription, RigelxDeviceDescription, Rigel6DeviceDescription,
    Rigel12DeviceDescription, LyraDeviceDescription, MirachXIDeviceDescription,
    QXJAlgolDeviceDescription, CapellaDeviceDescription, Altair91DeviceDescription,
    Altair94DeviceDescription, Sirius2AlphaDeviceDescription, PolluxxDeviceDescription>;
static_assert(
    std::tuple_size_v<DeviceDescriptionClasses> == 21, "device descriptions are indices 16 to 36");

using MeasurementClasses = std::tuple<Measurement>;
static_assert(std::tuple_size_v<MeasurementClasses> == 1, "the measurement is index 37");

using SampleArchiving = PolymorphicArchiving<Sample, SampleClasses>;
using GeometryArchiving = PolymorphicArchiving<Geometry, GeometryClasses>;
using ApertureArchiving = PolymorphicArchiving<geometry::Aperture, ApertureClasses>;
using SampleSourceArchiving = PolymorphicArchiving<geometry::SampleSource, SampleSourceClasses>;
using DeviceDescriptionArchiving
    = PolymorphicArchiving<DeviceDescription, DeviceDescriptionClasses>;
using MeasurementArchiving = PolymorphicArchiving<AnyMeasurement, MeasurementClasses>;

} // namespace

std::shared_ptr<const ov::serialization::ArchivingStrategy>
PolymorphicTypesSerialization::getStrategy()
{
    // The groups in the order that numbers them (see above).
    return std::make_shared<ov::serialization::CombinedArchiving>(
        std::make_shared<SampleArchiving>(), std::make_shared<GeometryArchiving>(),
        std::make_shared<ApertureArchiving>(), std::make_shared<SampleSourceArchiving>(),
        std::make_shared<DeviceDescriptionArchiving>(), std::make_shared<MeasurementArchiving>());
}

} // namespace ov::measurement

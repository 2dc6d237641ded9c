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

// The order of the bases and of the classes within each is the numbering of
// the stream: never reorder, only append.
using SampleArchiving
    = PolymorphicArchiving<Sample, std::tuple<ReflectanceSample, TransmittanceSample, GlossSample>>;

using GeometryArchiving = PolymorphicArchiving<Geometry,
    std::tuple<BidirectionalSpotGeometry, BidirectionalImageGeometry, DiffuseOrthoImageGeometry,
        SphereGeometry, GlossGeometry, AnnularSpotGeometry, AnnularImageGeometry>>;

using ApertureArchiving = PolymorphicArchiving<geometry::Aperture,
    std::tuple<geometry::DiscAperture, geometry::RectangularAperture>>;

using SampleSourceArchiving = PolymorphicArchiving<geometry::SampleSource,
    std::tuple<geometry::SingleDirection, geometry::IdealDiffuseIllumination,
        geometry::IdealAnnularIllumination>>;

using DeviceDescriptionArchiving = PolymorphicArchiving<DeviceDescription,
    std::tuple<SingleAngleDeviceDescription, MultiAngleDeviceDescription, SphereDeviceDescription,
        MizarxDeviceDescription, VegaDeviceDescription, Altair5DeviceDescription,
        Altair9xDeviceDescription, Altair96DeviceDescription, Altair98DeviceDescription,
        Altair98UnofficialGeometriesDeviceDescription, RigelxDeviceDescription,
        Rigel6DeviceDescription, Rigel12DeviceDescription, LyraDeviceDescription,
        MirachXIDeviceDescription, QXJAlgolDeviceDescription, CapellaDeviceDescription,
        Altair91DeviceDescription, Altair94DeviceDescription, Sirius2AlphaDeviceDescription,
        PolluxxDeviceDescription>>;

using MeasurementArchiving = PolymorphicArchiving<AnyMeasurement, std::tuple<Measurement>>;

} // namespace

std::shared_ptr<const ov::serialization::ArchivingStrategy>
PolymorphicTypesSerialization::getStrategy()
{
    return std::make_shared<ov::serialization::CombinedArchiving>(
        std::make_shared<SampleArchiving>(), std::make_shared<GeometryArchiving>(),
        std::make_shared<ApertureArchiving>(), std::make_shared<SampleSourceArchiving>(),
        std::make_shared<DeviceDescriptionArchiving>(), std::make_shared<MeasurementArchiving>());
}

} // namespace ov::measurement

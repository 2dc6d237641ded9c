#pragma once

#include <miravel/tinctra/reader/Tinctra3.h>

#include <ov/measurement/Illumination.h>
#include <ov/measurement/MeasurementFwd.h>

#include <memory>
#include <vector>

namespace ov::measurement {
class FixedGeometryDeviceDescription;
}

// Gloss readings of version-3 objects as gloss samples, with the aperture
// and illumination borrowed from the object's colour samples and its
// instrument.

namespace MIRAVEL::tinctra {

/// One sample per gloss element in order; throws "gloss value does not have
/// geometry information" for a reading without a usable angle.
std::vector<ov::measurement::SamplePtr> readGlossSamples(const v3::Object& object,
    ov::measurement::FixedGeometryDeviceDescription& instrument,
    const ov::measurement::SampleList& samples);
std::shared_ptr<const ov::measurement::geometry::Aperture> commonSampleAperture(
    const ov::measurement::SampleList& samples);
ov::measurement::geometry::AperturePtr glossAperture(
    const ov::measurement::FixedGeometryDeviceDescription& instrument, double diameterMM);
ov::measurement::Illumination glossIllumination(
    const ov::measurement::FixedGeometryDeviceDescription& instrument);
ov::measurement::SamplePtr readGlossSample(const v3::GlossType& gloss,
    ov::measurement::FixedGeometryDeviceDescription& instrument,
    const std::shared_ptr<const ov::measurement::geometry::Aperture>& common);

} // namespace MIRAVEL::tinctra

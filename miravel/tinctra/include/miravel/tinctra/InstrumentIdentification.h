#pragma once

#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/MeasurementFwd.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Instruments named by free text in colour exchange files, recognised as
// the instrument classes of the measurement library. Nothing is cached;
// every result is a new description.

namespace MIRAVEL::tinctra {

/// The description of the instrument the model text names, or null. An
/// empty model or exactly "N/A" lets `countHint` (colour spaces of a
/// version-2 measurement) decide: 19 an Altair98, 22 or 44 an Altair98 with
/// its unofficial geometries.
std::shared_ptr<ov::measurement::DeviceDescription> identifyInstrument(const std::wstring& model,
    const std::wstring& serialNumber, std::optional<std::size_t> countHint);

/// An aperture a sphere instrument measures with: its name and diameter.
struct SphereAperture {
    std::wstring name;
    double diameterMM;
};

/// Per aperture in order: d/8 specular excluded, d/8 specular included and
/// total transmission, each with the unset illumination.
std::vector<ov::measurement::GeometryPtr> createSphereGeometries(
    const std::vector<SphereAperture>& apertures);

} // namespace MIRAVEL::tinctra

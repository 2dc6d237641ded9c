#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/geometry/Aperture.h>

namespace ov::measurement::serialization_detail {

/// The placeholder aperture of a blank spot geometry until the archive
/// reader gives it the real one: no name, diameter 0, the same as nothing,
/// no location and no surface samples.
class OV_MEASUREMENT_EXPORT UninitializedAperture final : public geometry::Aperture {
public:
    std::wstring getName() const override { return {}; }
    bool isSameAperture(const Aperture&) const override { return false; }
    double getDiameterMM() const override { return 0.0; }
    /// Throws std::out_of_range "not on aperture".
    using Aperture::getLocationMM;
    ov::MatrixT<double, 3, 1> getLocationMM(double u, double v) const override;

    using Aperture::getSurfaceSamples;
    /// Always empty.
    std::vector<SurfaceSample> getSurfaceSamples(
        std::size_t count, geometry::RandomEngine& engine) const override;
};

} // namespace ov::measurement::serialization_detail

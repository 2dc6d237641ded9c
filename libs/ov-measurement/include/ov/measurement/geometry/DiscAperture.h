#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/geometry/Aperture.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement::geometry {

/// A disc centred on the origin. Built from its radius: a disc of diameter
/// D mm is DiscAperture(D * 0.5, ...).
class OV_MEASUREMENT_EXPORT DiscAperture final : public Aperture {
public:
    /// An empty name becomes the diameter as "%.1f mm" (radius 4: "8.0 mm").
    DiscAperture(double radiusMM, const std::wstring& name);
    /// Empty name; the radius is left for the archive reader.
    explicit DiscAperture(const ov::serialization::UnarchivingKey&);

    std::wstring getName() const override { return m_name; }
    double getRadiusMM() const { return m_radiusMM; }
    double getDiameterMM() const override { return 2.0 * m_radiusMM; }
    /// Another disc whose diameter differs by less than 0.001 mm.
    bool isSameAperture(const Aperture& other) const override;
    /// (2u r - r, 2v r - r, 0): the disc's bounding square.
    using Aperture::getLocationMM;
    ov::MatrixT<double, 3, 1> getLocationMM(double u, double v) const override;

    using Aperture::getSurfaceSamples;
    /// Relative positions uniform over the disc inscribed in the unit square
    /// (centre (0.5, 0.5), radius 0.5); getLocationMM turns them into mm.
    std::vector<SurfaceSample> getSurfaceSamples(
        std::size_t count, RandomEngine& engine) const override;

private:
    friend struct ov::measurement::archive::Record<DiscAperture>;
    double m_radiusMM = 0.0;
    std::wstring m_name;
};

} // namespace ov::measurement::geometry

#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/Sample.h>

namespace ov::measurement {

/// A single specular gloss reading on a GlossGeometry. It stores radiance:
/// the gloss value times the gloss-to-radiance factor of the geometry, with
/// the system response as an integral colour specification.
///
/// The gloss queries throw std::bad_cast when the geometry is not a
/// GlossGeometry (a sample read from an archive may hold any geometry), and
/// std::runtime_error "invalid gloss geometry" when it is not specular.
class OV_MEASUREMENT_EXPORT GlossSample final : public Sample {
public:
    /// `radiance` is stored unchanged.
    GlossSample(float radiance, GlossGeometryPtr geometry, const ov::Spectrum& systemResponse);
    explicit GlossSample(const ov::serialization::UnarchivingKey& key);

    /// A sample for `glossValue` gloss units.
    static ov::not_null<std::shared_ptr<GlossSample>> fromGlossValue(
        float glossValue, GlossGeometryPtr geometry, const ov::Spectrum& systemResponse);

    const GlossGeometry& getGeometry() const;
    /// The stored value (channel 0 of the pixel at row 0, column 0).
    float getRadianceValue() const;
    float getGlossValue() const;

    /// Gloss units / 100: 100 gloss units preview as 1.
    ov::Image<float> getPreview() const override;
    ov::not_null<std::shared_ptr<Sample>> clone() const override;
};

} // namespace ov::measurement

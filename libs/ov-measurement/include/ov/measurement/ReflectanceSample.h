#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/Sample.h>

namespace ov::measurement {

/// A colour sample of a reflecting material. It stores radiance: the
/// reflectance factor times the ideal Lambertian radiant flux of the light
/// source of each pixel. The factories take reflectance factors; the getters
/// and the preview give them back.
class OV_MEASUREMENT_EXPORT ReflectanceSample final : public Sample {
public:
    using Sample::Sample;

    /// An image sample from reflectance factors, converted pixel by pixel
    /// under each pixel's light source.
    static ov::not_null<std::shared_ptr<ReflectanceSample>> fromReflectanceFactor(
        ov::Image<float> reflectanceFactors, ColorSpecification specification,
        ImageGeometryPtr geometry);
    /// A spectral spot sample from reflectance factors.
    static ov::not_null<std::shared_ptr<ReflectanceSample>> fromReflectanceFactor(
        const ov::Spectrum& reflectanceFactors, SpotGeometryPtr geometry);

    /// The value image as reflectance factors, under each pixel's source.
    ov::Image<float> getValueAsReflectanceFactor() const;
    /// One pixel as reflectance factors; range-checked as getValue.
    ov::RowVectorXf getValueAsReflectanceFactor(std::size_t row, std::size_t column) const;

    /// Reflectance factors under the geometry's one (or first) emitter, even
    /// where the emitter varies from pixel to pixel.
    ov::Image<float> getPreview() const override;
    ov::not_null<std::shared_ptr<Sample>> clone() const override;
};

} // namespace ov::measurement

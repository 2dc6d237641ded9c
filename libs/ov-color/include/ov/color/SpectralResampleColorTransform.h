#pragma once

#include <ov/color/ColorTransform.h>
#include <ov/color/Export.h>
#include <ov/color/SpectrumResampler.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov {

/// Resamples spectra from a source to a target wavelength set, then
/// optionally applies a matrix transform (the post-transform).
class OV_COLOR_EXPORT SpectralResampleColorTransform final : public ColorTransform {
public:
    /// An identity post-transform is dropped. Throws std::runtime_error
    /// "invalid post-transform" when the post-transform's inputs are not the
    /// target wavelengths.
    SpectralResampleColorTransform(const VectorXf& sourceWavelengths,
        const VectorXf& targetWavelengths, const MatrixColorTransformPtr& postTransform);
    /// A blank transform for the archive reader (empty sets, no post-transform).
    explicit SpectralResampleColorTransform(const serialization::UnarchivingKey&);

    const SpectrumResampler& getResampler() const { return resampler; }
    const MatrixColorTransformPtr& getPostTransform() const { return postTransform; }

    std::size_t getNumberOfInputChannels() const override;
    std::size_t getNumberOfOutputChannels() const override;
    void apply(StridedRange<const float*> input, StridedOpenRange<float*> output) const override;
    ColorTransformPtr makeInverse(const ColorTransformPtr& self) const override;
    ColorTransformPtr makeComposedWith(
        const ColorTransformPtr& self, const MatrixColorTransformPtr& next) const override;

    /// `first`, then `second`, resampling once. Empty when they do not fit.
    static ColorTransformPtr makeComposed(
        const std::shared_ptr<const SpectralResampleColorTransform>& first,
        const ColorTransformPtr& second);

private:
    SpectrumResampler resampler;
    MatrixColorTransformPtr postTransform;
    // Resampling is linear in the values, so with a post-transform the whole
    // chain is one matrix; applying it avoids a spline solve per element.
    MatrixColorTransformPtr fusedTransform;
};

} // namespace ov

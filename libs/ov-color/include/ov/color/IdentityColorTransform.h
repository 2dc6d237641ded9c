/*
 * Declares the matrix transform that stands for no change; its whole state is a channel count,
 * which serves as both input and output width.
 */
#pragma once

#include <ov/color/ColorTransform.h>
#include <ov/color/Export.h>

namespace ov::serialization {
// A reference parameter needs no full definition, so a declaration is enough here.
class UnarchivingKey;
}

namespace ov {

/// Copies N channels unchanged.
class OV_COLOR_EXPORT IdentityColorTransform final : public MatrixColorTransform {
public:
    explicit IdentityColorTransform(std::size_t numberOfChannels);
    /// A blank transform for the archive reader (channel count not yet set).
    explicit IdentityColorTransform(const serialization::UnarchivingKey&);

    std::size_t getNumberOfInputChannels() const override { return numberOfChannels; }
    std::size_t getNumberOfOutputChannels() const override { return numberOfChannels; }
    void apply(StridedRange<const float*> input, StridedOpenRange<float*> output) const override;
    bool getTrichromaticMatrix(ColorMatrix& matrix) const override;

    // Square, N x N, since the base class wants one row per input and one column per output.
    RowMajorMatrixXf getTransformMatrix() const override;
    MatrixColorTransformPtr makeMatrixInverse(const MatrixColorTransformPtr& self) const override;
    MatrixColorTransformPtr makeMatrixComposedWith(
        const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const override;

private:
    // Stays 0 unless a constructor sets it.
    std::size_t numberOfChannels = 0;
};

} // namespace ov

#pragma once

#include <ov/color/ColorTransform.h>
#include <ov/color/Export.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov {

/// Applies a matrix G of any size, one row per input channel and one column
/// per output channel: out[j] = Σi in[i] · G(i, j).
class OV_COLOR_EXPORT GenericMatrixColorTransform final : public MatrixColorTransform {
public:
    explicit GenericMatrixColorTransform(const RowMajorMatrixXf& matrix);
    /// A blank transform for the archive reader (empty matrix).
    explicit GenericMatrixColorTransform(const serialization::UnarchivingKey&);

    std::size_t getNumberOfInputChannels() const override;
    std::size_t getNumberOfOutputChannels() const override;
    void apply(StridedRange<const float*> input, StridedOpenRange<float*> output) const override;
    bool getTrichromaticMatrix(ColorMatrix& matrix) const override;

    RowMajorMatrixXf getTransformMatrix() const override { return matrix; }
    MatrixColorTransformPtr makeMatrixInverse(const MatrixColorTransformPtr& self) const override;
    MatrixColorTransformPtr makeMatrixComposedWith(
        const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const override;

    /// @name Factories (always a generic transform, whatever the size)
    /// @{
    /// `matrix`, then `post` (may be empty). Empty when post's inputs do not
    /// match the matrix's columns.
    static std::shared_ptr<const GenericMatrixColorTransform> makeFromSpectral(
        const RowMajorMatrixXf& matrix, const MatrixColorTransformPtr& post);
    /// `pre` (may be empty), then `matrix`. Empty when pre's outputs do not
    /// match the matrix's rows.
    static std::shared_ptr<const GenericMatrixColorTransform> makeToSpectral(
        const MatrixColorTransformPtr& pre, const RowMajorMatrixXf& matrix);
    /// @}

private:
    RowMajorMatrixXf matrix;
};

} // namespace ov

/*
 * Holds one 3 x 3 matrix in column-vector form behind an interface whose getTransformMatrix uses
 * row vectors, so code here must know which form a matrix has.
 */
#pragma once

#include <ov/color/ColorTransform.h>
#include <ov/color/Export.h>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov {

/// Applies a 3 x 3 matrix to column vectors: out = T · in.
class OV_COLOR_EXPORT TrichromaticColorTransform final : public MatrixColorTransform {
public:
    explicit TrichromaticColorTransform(const ColorMatrix& matrix);
    /// A blank transform for the archive reader (zero matrix).
    explicit TrichromaticColorTransform(const serialization::UnarchivingKey&);

    // The reference is valid only while this transform lives.
    const ColorMatrix& getMatrix() const { return matrix; }

    std::size_t getNumberOfInputChannels() const override { return 3; }
    std::size_t getNumberOfOutputChannels() const override { return 3; }
    void apply(StridedRange<const float*> input, StridedOpenRange<float*> output) const override;
    bool getTrichromaticMatrix(ColorMatrix& matrix) const override;

    // The transpose of the field: T(0, 1) = 2 adds twice input 1 to output 0, which in row-vector
    // form is the entry at row 1, column 0.
    RowMajorMatrixXf getTransformMatrix() const override;
    MatrixColorTransformPtr makeMatrixInverse(const MatrixColorTransformPtr& self) const override;
    MatrixColorTransformPtr makeMatrixComposedWith(
        const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const override;

private:
    ColorMatrix matrix;
};

} // namespace ov

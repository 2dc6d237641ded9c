/*
 * Applies a 3x3 matrix to strided three-channel pixels and derives inverses and compositions as
 * new transforms. apply checks the strides, counts the pixels of the input and hands both ranges
 * to a loop instantiated for their stride pair. The stored matrix multiplies column vectors, while
 * the generic form used for mixed compositions is its transpose and multiplies row vectors, so the
 * two products in makeMatrixComposedWith are written in opposite order yet mean the same.
 */
#include <ov/color/TrichromaticColorTransform.h>

#include <ov/color/GenericMatrixColorTransform.h>

#include "TransformSupport.h"

#include <cstddef>
#include <limits>

namespace ov {

using namespace transform_support;

namespace {

// Strides known at compile time (0: taken at run time) let the compiler
// unroll and vectorise the common pixel layouts.
template <std::size_t FixedInputStride, std::size_t FixedOutputStride>
void transformPixels(
    const ColorMatrix& T, const Input& input, const Output& output, std::size_t count)
{
    const std::size_t inputStride = FixedInputStride ? FixedInputStride : input.stride;
    const std::size_t outputStride = FixedOutputStride ? FixedOutputStride : output.stride;
    const float t00 = T(0, 0), t01 = T(0, 1), t02 = T(0, 2);
    const float t10 = T(1, 0), t11 = T(1, 1), t12 = T(1, 2);
    const float t20 = T(2, 0), t21 = T(2, 1), t22 = T(2, 2);
    const float* in = input.begin;
    float* out = output.begin;
    const auto n = static_cast<std::ptrdiff_t>(count);
    OV_COLOR_PARALLEL_FOR(mayRunInParallel(input, output, count))
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const float* p = in + k * inputStride;
        // All three inputs are read before the first write, since q may be the same pixel as p
        // when the transform runs in place.
        const float a = p[0], b = p[1], c = p[2];
        float* q = out + k * outputStride;
        q[0] = t00 * a + t01 * b + t02 * c;
        q[1] = t10 * a + t11 * b + t12 * c;
        q[2] = t20 * a + t21 * b + t22 * c;
    }
}

} // namespace

TrichromaticColorTransform::TrichromaticColorTransform(const ColorMatrix& m)
    : matrix(m)
{
}

TrichromaticColorTransform::TrichromaticColorTransform(const serialization::UnarchivingKey&)
{
}

void TrichromaticColorTransform::apply(
    StridedRange<const float*> input, StridedOpenRange<float*> output) const
{
    requireStrides(input, output, 3, 3);
    // The count comes from the input alone, so the output must have room for as many pixels. With
    // stride 4, 11 floats count as 2 pixels.
    const std::size_t count = elementCount(input);
    const auto layout = [&](std::size_t in, std::size_t out) {
        return input.stride == in && output.stride == out;
    };
    if (layout(3, 3))
        transformPixels<3, 3>(matrix, input, output, count);
    else if (layout(4, 4))
        transformPixels<4, 4>(matrix, input, output, count);
    else if (layout(4, 3))
        transformPixels<4, 3>(matrix, input, output, count);
    else if (layout(3, 4))
        transformPixels<3, 4>(matrix, input, output, count);
    else
        transformPixels<0, 0>(matrix, input, output, count);
}

bool TrichromaticColorTransform::getTrichromaticMatrix(ColorMatrix& m) const
{
    m = matrix;
    return true;
}

RowMajorMatrixXf TrichromaticColorTransform::getTransformMatrix() const
{
    RowMajorMatrixXf g(3, 3);
    // Transposed: row r holds what input channel r adds to each output.
    for (Eigen::Index r = 0; r < 3; ++r)
        for (Eigen::Index c = 0; c < 3; ++c)
            g(r, c) = matrix(c, r);
    return g;
}

MatrixColorTransformPtr TrichromaticColorTransform::makeMatrixInverse(
    const MatrixColorTransformPtr& self) const
{
    requireSelf(self.get(), this);
    // The bound is absolute: a uniform scale of 0.004 has determinant 6.4e-8 and gives null.
    if (std::abs(determinant(matrix)) <= std::numeric_limits<float>::epsilon())
        return nullptr;
    return std::make_shared<const TrichromaticColorTransform>(inverse(matrix));
}

MatrixColorTransformPtr TrichromaticColorTransform::makeMatrixComposedWith(
    const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const
{
    requireSelf(self.get(), this);
    if (!next)
        return nullptr;
    // A three-channel identity changes nothing, so the shared self is handed out without a new
    // object.
    if (next->isIdentityTransform())
        return next->getNumberOfInputChannels() == 3 ? self : nullptr;
    ColorMatrix U;
    // This transform acts first, so its matrix stands on the right.
    if (next->getTrichromaticMatrix(U))
        return std::make_shared<const TrichromaticColorTransform>(U * matrix);
    const RowMajorMatrixXf following = next->getTransformMatrix();
    // Rows are input channels here; 3x3 times 3xN gives 3xN.
    if (following.rows() != 3)
        return nullptr;
    return std::make_shared<const GenericMatrixColorTransform>(getTransformMatrix() * following);
}

} // namespace ov

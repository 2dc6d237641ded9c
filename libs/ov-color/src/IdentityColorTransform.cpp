/*
 * Passes elements through unchanged, copying only the channels and only when input and output are
 * not the same buffer. In the algebra of matrix transforms it is the neutral element: it is its
 * own inverse, and composing it with another transform yields that other object itself.
 */
#include <ov/color/IdentityColorTransform.h>

#include "TransformSupport.h"

#include <cstring>

namespace ov {

using namespace transform_support;

IdentityColorTransform::IdentityColorTransform(std::size_t channels)
    : numberOfChannels(channels)
{
}

IdentityColorTransform::IdentityColorTransform(const serialization::UnarchivingKey&)
{
}

void IdentityColorTransform::apply(
    StridedRange<const float*> input, StridedOpenRange<float*> output) const
{
    requireStrides(input, output, numberOfChannels, numberOfChannels);
    // In-place use with equal strides already holds the result.
    if (input.begin == output.begin && input.stride == output.stride)
        return;
    const std::size_t count = elementCount(input);
    const std::size_t n = numberOfChannels;
    // Densely packed elements on both sides form one contiguous run, so a single move does the
    // work of the loop below, whatever the overlap.
    if (input.stride == n && output.stride == n) {
        std::memmove(output.begin, input.begin, count * n * sizeof(float));
        return;
    }
    // Only the channels are moved; with 3 channels and a stride of 4, the fourth float of each
    // output element keeps its value. memmove permits an element to overlap its own destination.
    for (std::size_t k = 0; k < count; ++k)
        std::memmove(
            output.begin + k * output.stride, input.begin + k * input.stride, n * sizeof(float));
}

bool IdentityColorTransform::getTrichromaticMatrix(ColorMatrix& matrix) const
{
    if (numberOfChannels != 3)
        return false;
    matrix = ColorMatrix::identity();
    return true;
}

RowMajorMatrixXf IdentityColorTransform::getTransformMatrix() const
{
    const auto n = static_cast<Eigen::Index>(numberOfChannels);
    return RowMajorMatrixXf::Identity(n, n);
}

MatrixColorTransformPtr IdentityColorTransform::makeMatrixInverse(
    const MatrixColorTransformPtr& self) const
{
    requireSelf(self.get(), this);
    return self;
}

// Returns next unchanged if it takes this transform's channel count; a null next or a different
// count gives null.
MatrixColorTransformPtr IdentityColorTransform::makeMatrixComposedWith(
    const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const
{
    requireSelf(self.get(), this);
    if (next && next->getNumberOfInputChannels() == numberOfChannels)
        return next;
    return nullptr;
}

} // namespace ov

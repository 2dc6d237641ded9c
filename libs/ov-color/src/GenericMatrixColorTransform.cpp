#include <ov/color/GenericMatrixColorTransform.h>

#include "TransformSupport.h"

#include <Eigen/LU>

#include <algorithm>

namespace ov {

using namespace transform_support;

namespace {

using StridedRows = Eigen::Map<const RowMajorMatrixXf, Eigen::Unaligned, Eigen::OuterStride<>>;
using StridedOutputRows = Eigen::Map<RowMajorMatrixXf, Eigen::Unaligned, Eigen::OuterStride<>>;

// Elements are transformed in blocks through a temporary, so that a block is
// read completely before any of it is written (input and output may share a
// buffer) and the product runs as one small matrix multiplication.
constexpr std::size_t blockSize = 256;

void transformBlock(const RowMajorMatrixXf& G, const Input& input, const Output& output, std::size_t first,
                    std::size_t count, RowMajorMatrixXf& scratch) {
    const auto rows = static_cast<Eigen::Index>(count);
    const StridedRows in(input.begin + first * input.stride, rows, G.rows(),
                         Eigen::OuterStride<>(static_cast<Eigen::Index>(input.stride)));
    scratch.resize(rows, G.cols());
    scratch.noalias() = in * G;
    StridedOutputRows(output.begin + first * output.stride, rows, G.cols(),
                      Eigen::OuterStride<>(static_cast<Eigen::Index>(output.stride))) = scratch;
}

} // namespace

GenericMatrixColorTransform::GenericMatrixColorTransform(const RowMajorMatrixXf& m) : matrix(m) {}

GenericMatrixColorTransform::GenericMatrixColorTransform(const serialization::UnarchivingKey&) {}

std::size_t GenericMatrixColorTransform::getNumberOfInputChannels() const {
    return static_cast<std::size_t>(matrix.rows());
}

std::size_t GenericMatrixColorTransform::getNumberOfOutputChannels() const {
    return static_cast<std::size_t>(matrix.cols());
}

void GenericMatrixColorTransform::apply(StridedRange<const float*> input, StridedOpenRange<float*> output) const {
    requireStrides(input, output, getNumberOfInputChannels(), getNumberOfOutputChannels());
    const std::size_t count = elementCount(input);
    if (count == 0 || matrix.cols() == 0)
        return;
    const auto blocks = static_cast<std::ptrdiff_t>((count + blockSize - 1) / blockSize);
    const bool parallel = mayRunInParallel(input, output, count);
    if (!parallel) {
        RowMajorMatrixXf scratch;
        for (std::ptrdiff_t b = 0; b < blocks; ++b) {
            const std::size_t first = std::size_t(b) * blockSize;
            transformBlock(matrix, input, output, first, std::min(blockSize, count - first), scratch);
        }
        return;
    }
    OV_COLOR_PARALLEL_FOR(true)
    for (std::ptrdiff_t b = 0; b < blocks; ++b) {
        thread_local RowMajorMatrixXf scratch;
        const std::size_t first = std::size_t(b) * blockSize;
        transformBlock(matrix, input, output, first, std::min(blockSize, count - first), scratch);
    }
}

bool GenericMatrixColorTransform::getTrichromaticMatrix(ColorMatrix& m) const {
    if (matrix.rows() != 3 || matrix.cols() != 3)
        return false;
    for (Eigen::Index r = 0; r < 3; ++r)
        for (Eigen::Index c = 0; c < 3; ++c)
            m(std::size_t(r), std::size_t(c)) = matrix(c, r);
    return true;
}

MatrixColorTransformPtr GenericMatrixColorTransform::makeMatrixInverse(const MatrixColorTransformPtr&) const {
    if (matrix.rows() != matrix.cols() || matrix.rows() == 0)
        return nullptr;
    // Eigen's default threshold counts a pivot as zero at or below
    // min(rows, cols) * epsilon * the largest pivot.
    const Eigen::FullPivLU<Eigen::MatrixXf> lu(matrix);
    if (!lu.isInvertible())
        return nullptr;
    return std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf(lu.inverse()));
}

MatrixColorTransformPtr GenericMatrixColorTransform::makeMatrixComposedWith(const MatrixColorTransformPtr& self,
                                                                            const MatrixColorTransformPtr& next) const {
    if (!next)
        return nullptr;
    if (next->isIdentityTransform())
        return next->getNumberOfInputChannels() == getNumberOfOutputChannels() ? self : nullptr;
    const RowMajorMatrixXf following = next->getTransformMatrix();
    if (following.rows() != matrix.cols())
        return nullptr;
    return std::make_shared<const GenericMatrixColorTransform>(matrix * following);
}

std::shared_ptr<const GenericMatrixColorTransform> GenericMatrixColorTransform::makeFromSpectral(
    const RowMajorMatrixXf& m, const MatrixColorTransformPtr& post) {
    if (post && post->getNumberOfInputChannels() != static_cast<std::size_t>(m.cols()))
        return nullptr;
    if (!post || post->isIdentityTransform())
        return std::make_shared<const GenericMatrixColorTransform>(m);
    return std::make_shared<const GenericMatrixColorTransform>(m * post->getTransformMatrix());
}

std::shared_ptr<const GenericMatrixColorTransform> GenericMatrixColorTransform::makeToSpectral(
    const MatrixColorTransformPtr& pre, const RowMajorMatrixXf& m) {
    if (pre && pre->getNumberOfOutputChannels() != static_cast<std::size_t>(m.rows()))
        return nullptr;
    if (!pre || pre->isIdentityTransform())
        return std::make_shared<const GenericMatrixColorTransform>(m);
    return std::make_shared<const GenericMatrixColorTransform>(pre->getTransformMatrix() * m);
}

} // namespace ov

/*
 * Applies a matrix of any size to strided float elements, treating each element as a row vector
 * multiplied from the left: rows are input channels, columns are output channels. One to four
 * outputs take a hand-written SIMD path over a column-wise copy of the matrix, more outputs take
 * block-wise Eigen products, and both may spread over threads. Because of the row vector
 * convention, composing transforms multiplies their matrices in the order in which they are
 * applied. Factories and composition return null when channel counts do not fit.
 */
#include <ov/color/GenericMatrixColorTransform.h>

#include "TransformSupport.h"

#include <Eigen/LU>

#include <algorithm>
#include <vector>

namespace ov {

using namespace transform_support;

namespace {

using StridedRows = Eigen::Map<const RowMajorMatrixXf, Eigen::Unaligned, Eigen::OuterStride<>>;
using StridedOutputRows = Eigen::Map<RowMajorMatrixXf, Eigen::Unaligned, Eigen::OuterStride<>>;

// Few outputs (spectra or RGB to XYZ): each output is a dot product of the
// element's inputs with one column of the matrix, four inputs per SIMD
// register, two elements at a time so that independent additions overlap.
// An element is read completely before it is written, so input and output
// may share a buffer.
using Float4 = float __attribute__((vector_size(16)));

// The copy allows any float address; dereferencing a Float4 pointer would require 16-byte
// alignment, which strided elements do not have in general.
inline Float4 load4(const float* p)
{
    Float4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline float horizontalSum(Float4 v)
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// The matrix by columns: `chunks` registers of four inputs per output, then
// the remaining inputs one by one.
struct ColumnWeights {
    // 31 inputs, for example, make 7 chunks and leave 3 inputs for the tail.
    std::size_t inputs, outputs, chunks;
    std::vector<Float4> vectors; // [output][chunk]
    std::vector<float> tail; // [output][input - 4 * chunks]

    explicit ColumnWeights(const RowMajorMatrixXf& G)
        : inputs(std::size_t(G.rows()))
        , outputs(std::size_t(G.cols()))
        , chunks(inputs / 4)
        , vectors(outputs * chunks)
        , tail(outputs * (inputs - 4 * chunks))
    {
        const std::size_t rest = inputs - 4 * chunks;
        for (std::size_t j = 0; j < outputs; ++j) {
            // Each column is laid out contiguously here, whereas in the row-major source its
            // entries lie a whole row apart.
            for (std::size_t c = 0; c < chunks; ++c)
                for (std::size_t l = 0; l < 4; ++l)
                    vectors[j * chunks + c][l] = G(Eigen::Index(4 * c + l), Eigen::Index(j));
            for (std::size_t t = 0; t < rest; ++t)
                tail[j * rest + t] = G(Eigen::Index(4 * chunks + t), Eigen::Index(j));
        }
    }
};

// Transforms Group neighbouring elements starting at index first. Outputs must equal w.outputs; it
// is a template parameter so that the inner loops and local arrays have a fixed size.
template <std::size_t Outputs, std::size_t Group>
void transformGroup(
    const ColumnWeights& w, const Input& input, const Output& output, std::size_t first)
{
    const float* in[Group];
    for (std::size_t e = 0; e < Group; ++e)
        in[e] = input.begin + (first + e) * input.stride;
    Float4 sums[Group][Outputs] = {};
    for (std::size_t c = 0; c < w.chunks; ++c) {
        Float4 values[Group];
        for (std::size_t e = 0; e < Group; ++e)
            values[e] = load4(in[e] + 4 * c);
        for (std::size_t j = 0; j < Outputs; ++j) {
            const Float4 column = w.vectors[j * w.chunks + c];
            // The four lanes gather separate partial sums; they are only added together once all
            // chunks are done.
            for (std::size_t e = 0; e < Group; ++e)
                sums[e][j] += values[e] * column;
        }
    }
    const std::size_t rest = w.inputs - 4 * w.chunks;
    // Results wait here until the whole group has been read. Writing them directly would overwrite
    // inputs still needed when both ranges share a buffer.
    float results[Group][Outputs];
    for (std::size_t e = 0; e < Group; ++e)
        for (std::size_t j = 0; j < Outputs; ++j) {
            float sum = horizontalSum(sums[e][j]);
            for (std::size_t t = 0; t < rest; ++t)
                sum += in[e][4 * w.chunks + t] * w.tail[j * rest + t];
            results[e][j] = sum;
        }
    for (std::size_t e = 0; e < Group; ++e) {
        float* out = output.begin + (first + e) * output.stride;
        for (std::size_t j = 0; j < Outputs; ++j)
            out[j] = results[e][j];
    }
}

// Elements go in pairs, and the loop after the parallel one takes the element left over by an odd
// count: 7 elements are three pairs and then element 6 alone. The weights are built once and only
// read by the threads.
template <std::size_t Outputs>
void transformFewOutputs(const RowMajorMatrixXf& G, const Input& input, const Output& output,
    std::size_t count, bool parallel)
{
    constexpr std::size_t group = 2;
    const ColumnWeights weights(G);
    const auto groups = static_cast<std::ptrdiff_t>(count / group);
    OV_COLOR_PARALLEL_FOR(parallel)
    for (std::ptrdiff_t g = 0; g < groups; ++g)
        transformGroup<Outputs, group>(weights, input, output, std::size_t(g) * group);
    for (std::size_t k = std::size_t(groups) * group; k < count; ++k)
        transformGroup<Outputs, 1>(weights, input, output, k);
}

// Many outputs: blocks of elements through a temporary, each block one small
// matrix product; a block is read completely before any of it is written.
constexpr std::size_t blockSize = 256;

void transformBlock(const RowMajorMatrixXf& G, const Input& input, const Output& output,
    std::size_t first, std::size_t count, RowMajorMatrixXf& scratch)
{
    const auto rows = static_cast<Eigen::Index>(count);
    // The outer stride is the distance between elements in floats, so channels beyond the matrix's
    // inputs are skipped without copying.
    const StridedRows in(input.begin + first * input.stride, rows, G.rows(),
        Eigen::OuterStride<>(static_cast<Eigen::Index>(input.stride)));
    scratch.resize(rows, G.cols());
    // noalias lets Eigen write straight into scratch, which is allowed because scratch overlaps
    // neither the input nor the matrix.
    scratch.noalias() = in * G;
    StridedOutputRows(output.begin + first * output.stride, rows, G.cols(),
        Eigen::OuterStride<>(static_cast<Eigen::Index>(output.stride)))
        = scratch;
}

void transformManyOutputs(const RowMajorMatrixXf& G, const Input& input, const Output& output,
    std::size_t count, bool parallel)
{
    // Rounds up so that a partial last block is counted: 600 elements give 3 blocks of 256, 256
    // and 88.
    const auto blocks = static_cast<std::ptrdiff_t>((count + blockSize - 1) / blockSize);
    OV_COLOR_PARALLEL_FOR(parallel)
    for (std::ptrdiff_t b = 0; b < blocks; ++b) {
        // One temporary per thread, kept between blocks and calls, so threads never share it and
        // blocks of equal size need no new allocation.
        thread_local RowMajorMatrixXf scratch;
        const std::size_t first = std::size_t(b) * blockSize;
        transformBlock(G, input, output, first, std::min(blockSize, count - first), scratch);
    }
}

} // namespace

GenericMatrixColorTransform::GenericMatrixColorTransform(const RowMajorMatrixXf& m)
    : matrix(m)
{
}

GenericMatrixColorTransform::GenericMatrixColorTransform(const serialization::UnarchivingKey&)
{
}

std::size_t GenericMatrixColorTransform::getNumberOfInputChannels() const
{
    return static_cast<std::size_t>(matrix.rows());
}

std::size_t GenericMatrixColorTransform::getNumberOfOutputChannels() const
{
    return static_cast<std::size_t>(matrix.cols());
}

void GenericMatrixColorTransform::apply(
    StridedRange<const float*> input, StridedOpenRange<float*> output) const
{
    requireStrides(input, output, getNumberOfInputChannels(), getNumberOfOutputChannels());
    const std::size_t count = elementCount(input);
    // A matrix without columns has nothing to write and would otherwise fall into the default case
    // below.
    if (count == 0 || matrix.cols() == 0)
        return;
    const bool parallel = mayRunInParallel(input, output, count);
    // The column count is turned into a compile-time constant for the SIMD path.
    switch (matrix.cols()) {
    case 1:
        transformFewOutputs<1>(matrix, input, output, count, parallel);
        break;
    case 2:
        transformFewOutputs<2>(matrix, input, output, count, parallel);
        break;
    case 3:
        transformFewOutputs<3>(matrix, input, output, count, parallel);
        break;
    case 4:
        transformFewOutputs<4>(matrix, input, output, count, parallel);
        break;
    default:
        transformManyOutputs(matrix, input, output, count, parallel);
    }
}

bool GenericMatrixColorTransform::getTrichromaticMatrix(ColorMatrix& m) const
{
    if (matrix.rows() != 3 || matrix.cols() != 3)
        return false;
    // Indices are swapped because ColorMatrix multiplies a column vector, while the stored matrix
    // is multiplied by a row vector.
    for (Eigen::Index r = 0; r < 3; ++r)
        for (Eigen::Index c = 0; c < 3; ++c)
            m(std::size_t(r), std::size_t(c)) = matrix(c, r);
    return true;
}

// Null means that there is no inverse: the matrix is not square, is empty, or is singular within
// the threshold of the decomposition.
MatrixColorTransformPtr GenericMatrixColorTransform::makeMatrixInverse(
    const MatrixColorTransformPtr& self) const
{
    requireSelf(self.get(), this);
    if (matrix.rows() != matrix.cols() || matrix.rows() == 0)
        return nullptr;
    // Eigen's default threshold counts a pivot as zero at or below
    // min(rows, cols) * epsilon * the largest pivot.
    const Eigen::FullPivLU<Eigen::MatrixXf> lu(matrix);
    if (!lu.isInvertible())
        return nullptr;
    return std::make_shared<const GenericMatrixColorTransform>(RowMajorMatrixXf(lu.inverse()));
}

MatrixColorTransformPtr GenericMatrixColorTransform::makeMatrixComposedWith(
    const MatrixColorTransformPtr& self, const MatrixColorTransformPtr& next) const
{
    requireSelf(self.get(), this);
    if (!next)
        return nullptr;
    // Composing with an identity returns this same object instead of a copy, provided the channel
    // counts agree.
    if (next->isIdentityTransform())
        return next->getNumberOfInputChannels() == getNumberOfOutputChannels() ? self : nullptr;
    const RowMajorMatrixXf following = next->getTransformMatrix();
    if (following.rows() != matrix.cols())
        return nullptr;
    // x * matrix * following applies this transform first and next second.
    return std::make_shared<const GenericMatrixColorTransform>(matrix * following);
}

// Folds post into the matrix, so that a single product does both steps; post runs after m and must
// take as many channels as m has columns. A null post means no further step.
std::shared_ptr<const GenericMatrixColorTransform> GenericMatrixColorTransform::makeFromSpectral(
    const RowMajorMatrixXf& m, const MatrixColorTransformPtr& post)
{
    if (post && post->getNumberOfInputChannels() != static_cast<std::size_t>(m.cols()))
        return nullptr;
    if (!post || post->isIdentityTransform())
        return std::make_shared<const GenericMatrixColorTransform>(m);
    return std::make_shared<const GenericMatrixColorTransform>(m * post->getTransformMatrix());
}

// Mirror of makeFromSpectral: pre runs before m, so it stands on the left and its outputs must
// match the rows of m.
std::shared_ptr<const GenericMatrixColorTransform> GenericMatrixColorTransform::makeToSpectral(
    const MatrixColorTransformPtr& pre, const RowMajorMatrixXf& m)
{
    if (pre && pre->getNumberOfOutputChannels() != static_cast<std::size_t>(m.rows()))
        return nullptr;
    if (!pre || pre->isIdentityTransform())
        return std::make_shared<const GenericMatrixColorTransform>(m);
    return std::make_shared<const GenericMatrixColorTransform>(pre->getTransformMatrix() * m);
}

} // namespace ov

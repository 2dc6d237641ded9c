/*
 * Chooses the most specific transform class for a given matrix: identity, then 3x3, then general.
 * The identity test allows for small rounding errors, so a product that nearly cancels out becomes
 * an identity transform and its tiny deviations are dropped. Composition multiplies everything
 * into one matrix before making that choice.
 */
#include <ov/color/ColorTransform.h>

#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/TrichromaticColorTransform.h>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// On the diagonal 1.000005 passes and 1.00002 does not; elsewhere the limit is an absolute 1e-5.
// NaN fails both comparisons, so it never counts as identity.
bool isIdentityEntry(float value, bool onDiagonal)
{
    constexpr float tolerance = 1e-5f;
    if (onDiagonal)
        return std::abs(value - 1.0f) <= tolerance * std::min(std::abs(value), 1.0f);
    return std::abs(value) <= tolerance;
}

// Needs only m(r, c), so it accepts a ColorMatrix as well as the lambda below. A matrix with no
// rows and no columns passes as an identity.
template <typename Matrix>
bool isIdentityMatrix(const Matrix& m, std::size_t rows, std::size_t cols)
{
    if (rows != cols)
        return false;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            if (!isIdentityEntry(m(r, c), r == c))
                return false;
    return true;
}

} // namespace

MatrixColorTransformPtr MatrixColorTransform::makeFromTransformMatrix(const RowMajorMatrixXf& m)
{
    const auto rows = static_cast<std::size_t>(m.rows());
    const auto cols = static_cast<std::size_t>(m.cols());
    const auto entry
        = [&](std::size_t r, std::size_t c) { return m(Eigen::Index(r), Eigen::Index(c)); };
    if (isIdentityMatrix(entry, rows, cols))
        return std::make_shared<const IdentityColorTransform>(rows);
    if (rows == 3 && cols == 3) {
        ColorMatrix columnForm;
        // The general form has inputs as rows, the 3x3 class takes them as columns, hence the
        // transposition. The ColorMatrix overload below receives column form already and passes it
        // on as it is.
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                columnForm(c, r) = entry(r, c);
        return std::make_shared<const TrichromaticColorTransform>(columnForm);
    }
    return std::make_shared<const GenericMatrixColorTransform>(m);
}

MatrixColorTransformPtr MatrixColorTransform::makeFromTransformMatrix(const ColorMatrix& m)
{
    if (isIdentityMatrix(m, 3, 3))
        return std::make_shared<const IdentityColorTransform>(3);
    return std::make_shared<const TrichromaticColorTransform>(m);
}

// The combined matrix is pre * a * b * post, in the order of application. Sizes are checked first,
// identities included, because the multiplications that would need matching sizes are skipped for
// an identity.
MatrixColorTransformPtr MatrixColorTransform::makeComposed(const MatrixColorTransformPtr& pre,
    const RowMajorMatrixXf& a, const RowMajorMatrixXf& b, const MatrixColorTransformPtr& post)
{
    if (b.rows() != a.cols())
        return nullptr;
    if (pre && pre->getNumberOfOutputChannels() != static_cast<std::size_t>(a.rows()))
        return nullptr;
    if (post && post->getNumberOfInputChannels() != static_cast<std::size_t>(b.cols()))
        return nullptr;
    RowMajorMatrixXf c = a * b;
    if (pre && !pre->isIdentityTransform())
        c = pre->getTransformMatrix() * c;
    if (post && !post->isIdentityTransform())
        c = c * post->getTransformMatrix();
    return makeFromTransformMatrix(c);
}

} // namespace ov

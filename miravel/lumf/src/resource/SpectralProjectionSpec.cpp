/*
 * Describes how spectra are projected to colour channels: a canonical projection followed by a
 * linear transform, optionally given by the chromaticities of three primaries and a white point.
 * Constructors store their arguments and then run initialize, which settles the linear transform
 * and derives its inverse. The inverse doubles as the sign of success: the transform factories
 * return nothing without it, and validity depends on it. The comparisons first compare the
 * canonical parts, then the chromaticities and matrices, with differing strictness.
 */
#include <lumf/resource/SpectralProjectionSpec.h>

#include "ColorSpecLog.h"

#include <ov/color/ColorSpace.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/RGBConversion.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace lumf::resource {

namespace {

// A white point written with four decimals of 1/3 means the equal-energy
// white; the chromaticities then say all there is.
constexpr float roundedThird = 0.3333f;
// Tight enough to single out the rounded spelling: 0.3333 matches, while 0.33333 is 3e-5 away and
// does not.
constexpr float roundedThirdTolerance = 5e-6f;
// Matrix primaries agree with chromaticities within 0.5 / 10000.
constexpr float matrixConsistencyResolution = 10000.0f;
// Half a unit in the fourth decimal: 0.64 and 0.64004 count as equal, 0.64 and 0.6401 do not.
constexpr float chromaticityTolerance = 5e-5f;
// ‖A − B‖² against min(‖A‖², ‖B‖²): a relative tolerance of 1e-5.
constexpr float transformTolerance = 9.9999994e-11f;

// Keeps `canonical` from being null after construction, so the methods here dereference it without
// a check. An empty record takes the place of a null one.
CanonicalSpectralProjectionSpecPtr orEmpty(CanonicalSpectralProjectionSpecPtr canonical)
{
    if (canonical)
        return canonical;
    return boost::make_shared<const CanonicalSpectralProjectionSpec>();
}

bool isRoundedEqualEnergy(const ov::Chromaticity& white)
{
    return std::abs(white[0] - roundedThird) < roundedThirdTolerance
        && std::abs(white[1] - roundedThird) < roundedThirdTolerance;
}

// Expects four entries in the order red, green, blue, white; initialize calls it only after
// hasChromaticities.
ov::ColorSpace spaceOf(const std::vector<ov::Chromaticity>& chromaticities)
{
    return ov::ColorSpace { { chromaticities[0], chromaticities[1], chromaticities[2] },
        chromaticities[3] };
}

bool matrixAgreesWith(const ov::MatrixColorTransform& transform, const ov::ColorSpace& space)
{
    ov::ColorMatrix matrix;
    // A transform that yields no trichromatic matrix counts as disagreeing.
    return transform.getTrichromaticMatrix(matrix)
        && ov::fuzzy_equal(
            ov::ColorSpace::fromMatrixToXYZ(matrix), space, matrixConsistencyResolution);
}

bool chromaticitiesEqual(
    const std::vector<ov::Chromaticity>& a, const std::vector<ov::Chromaticity>& b)
{
    return a == b;
}

// Indexes `b` by the size of `a`, so callers must check first that the sizes agree. Two empty
// lists are close, and the negated comparison makes a NaN fail.
bool chromaticitiesClose(
    const std::vector<ov::Chromaticity>& a, const std::vector<ov::Chromaticity>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t c = 0; c < 2; ++c)
            if (!(std::abs(a[i][c] - b[i][c]) <= chromaticityTolerance))
                return false;
    return true;
}

bool transformsClose(const ov::MatrixColorTransformPtr& a, const ov::MatrixColorTransformPtr& b)
{
    // Covers a shared transform as well as two null ones.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const ov::RowMajorMatrixXf matrixA = a->getTransformMatrix();
    const ov::RowMajorMatrixXf matrixB = b->getTransformMatrix();
    if (matrixA.rows() != matrixB.rows() || matrixA.cols() != matrixB.cols())
        return false;
    // Squared norms on both sides. For 3 x 3 identity matrices the limit is about 3e-10: one zero
    // entry changed to 1e-5 passes with 1e-10, one changed to 2e-5 fails with 4e-10.
    const float difference = (matrixA - matrixB).squaredNorm();
    return difference
        <= transformTolerance * std::min(matrixA.squaredNorm(), matrixB.squaredNorm());
}

using CanonicalComparison
    = bool (CanonicalSpectralProjectionSpec::*)(const CanonicalSpectralProjectionSpec&) const;

bool sameCanonical(
    const SpectralProjectionSpec& a, const SpectralProjectionSpec& b, CanonicalComparison compare)
{
    // Two specs sharing one canonical record match without a look at its contents; otherwise the
    // chosen member function decides.
    return a.canonical == b.canonical || ((*a.canonical).*compare)(*b.canonical);
}

} // namespace

SpectralProjectionSpec::SpectralProjectionSpec(
    CanonicalSpectralProjectionSpecPtr canonicalSpec, ov::MatrixColorTransformPtr transform)
    : canonical(orEmpty(std::move(canonicalSpec)))
    , linearTransform(std::move(transform))
{
    // The result is not needed here: a failure leaves the inverse null, which isValid reports.
    initialize();
}

SpectralProjectionSpec::SpectralProjectionSpec(CanonicalSpectralProjectionSpecPtr canonicalSpec,
    const ov::Chromaticity& red, const ov::Chromaticity& green, const ov::Chromaticity& blue,
    const ov::Chromaticity& white, ov::MatrixColorTransformPtr transform)
    : canonical(orEmpty(std::move(canonicalSpec)))
    , chromaticities { red, green, blue, white }
    , linearTransform(std::move(transform))
{
    initialize();
}

SpectralProjectionSpecPtr SpectralProjectionSpec::create(
    CanonicalSpectralProjectionSpecPtr canonicalSpec, ov::MatrixColorTransformPtr transform)
{
    return boost::make_shared<const SpectralProjectionSpec>(
        std::move(canonicalSpec), std::move(transform));
}

SpectralProjectionSpecPtr SpectralProjectionSpec::fromTransformMatrix(
    const ov::ColorMatrix& rgbToXyz)
{
    // No chromaticities are given, so initialize has nothing to check the matrix against and does
    // not replace it.
    return create(CanonicalSpectralProjectionSpec::getDefault(),
        ov::MatrixColorTransform::makeFromTransformMatrix(rgbToXyz));
}

SpectralProjectionSpecPtr SpectralProjectionSpec::fromTrichromaticSpace(
    const TrichromaticSpace& space, bool useMatrix)
{
    const ov::ColorSpace& chromaticities = space.colorSpace;
    // Without useMatrix the transform starts out null and initialize derives it from the primaries
    // and white point. With it, the matrix still has to pass the checks there.
    return boost::make_shared<const SpectralProjectionSpec>(
        CanonicalSpectralProjectionSpec::getDefault(), chromaticities.primaries[0],
        chromaticities.primaries[1], chromaticities.primaries[2], chromaticities.whitePoint,
        useMatrix ? ov::MatrixColorTransform::makeFromTransformMatrix(space.rgbToXyz) : nullptr);
}

const SpectralProjectionSpecPtr& SpectralProjectionSpec::XYZ()
{
    // Built on the first call and shared by all later ones.
    static const SpectralProjectionSpecPtr projection
        = fromTrichromaticSpace(TrichromaticSpace::XYZ(), false);
    return projection;
}

const SpectralProjectionSpecPtr& SpectralProjectionSpec::sRGB_EqualEnergy()
{
    static const SpectralProjectionSpecPtr projection
        = fromTrichromaticSpace(TrichromaticSpace::sRGB_EqualEnergy(), false);
    return projection;
}

// Settles the linear transform in a fixed order: drop a supplied matrix that may not be used,
// derive one from the chromaticities, check the channel counts, fall back to identity, then
// invert. Every false return leaves the inverse null.
bool SpectralProjectionSpec::initialize()
{
    // Chromaticities need exactly three channels, so a projection with another channel count fails
    // here.
    if (!chromaticities.empty() && !hasChromaticities())
        return false;
    if (hasChromaticities()) {
        const ov::ColorSpace space = spaceOf(chromaticities);
        if (canonical->isStandardXYZ()) {
            // Must precede the consistency check: a matrix that comes with the rounded white is
            // dropped silently, without the warning below.
            if (linearTransform && isRoundedEqualEnergy(space.whitePoint))
                linearTransform.reset();
            if (linearTransform && !matrixAgreesWith(*linearTransform, space)) {
                detail::logWarning("XYZ color matrix of Lumf color spec inconsistent with "
                                   "chromaticity specification. Ignored.");
                linearTransform.reset();
            }
        } else {
            // A supplied matrix counts only for standard XYZ responses; otherwise the
            // chromaticities alone define the transform.
            linearTransform.reset();
        }
        // Reached with no matrix if none was supplied or if it was dropped above.
        if (!linearTransform)
            linearTransform = ov::MatrixColorTransform::makeFromTransformMatrix(
                ov::conversion_to_XYZ(space.primaries, space.whitePoint));
    }
    const std::size_t channels = getNumChannels();
    // The transform has to be square in the channel count, as it maps the projection's channels
    // onto themselves.
    if (linearTransform
        && (linearTransform->getNumberOfInputChannels() != channels
            || linearTransform->getNumberOfOutputChannels() != channels))
        return false;
    if (!linearTransform)
        linearTransform = std::make_shared<const ov::IdentityColorTransform>(channels);
    inverseTransform = linearTransform->makeMatrixInverse(linearTransform);
    return inverseTransform != nullptr;
}

std::size_t SpectralProjectionSpec::getNumChannels() const
{
    return canonical->getNumChannels();
}

bool SpectralProjectionSpec::isValid() const
{
    return canonical->weightedResponses.values.rows() > 0 && linearTransform && inverseTransform;
}

bool SpectralProjectionSpec::hasChromaticities() const
{
    return getNumChannels() == 3 && chromaticities.size() == 4;
}

ov::ColorTransformPtr SpectralProjectionSpec::makeTransformFromWavelengths(
    const ov::VectorXf& wavelengths) const
{
    if (!inverseTransform)
        return {};
    // The canonical part gets the inverse, not the linear transform: it leads from the canonical
    // result back to this spec's channels.
    return canonical->makeTransformFromWavelengths(wavelengths, inverseTransform);
}

ov::ColorTransformPtr SpectralProjectionSpec::makeTransformFromSpectral(
    const ov::VectorXf& wavelengths, int mode) const
{
    if (!inverseTransform)
        return {};
    return canonical->makeTransformFromSpectral(wavelengths, mode, inverseTransform);
}

bool SpectralProjectionSpec::isIdentical(const SpectralProjectionSpec& other) const
{
    return sameCanonical(*this, other, &CanonicalSpectralProjectionSpec::isIdentical)
        && chromaticitiesEqual(chromaticities, other.chromaticities)
        && (linearTransform == other.linearTransform || hasIdenticalTransform(other));
}

// Looser than isIdentical in one point: a spec with chromaticities and one without can still
// match, provided their matrices are equal element by element.
bool SpectralProjectionSpec::describesSame(const SpectralProjectionSpec& other) const
{
    if (!sameCanonical(*this, other, &CanonicalSpectralProjectionSpec::describesSame))
        return false;
    const bool sameTransform
        = linearTransform == other.linearTransform || hasIdenticalTransform(other);
    if (chromaticities.size() == other.chromaticities.size())
        return chromaticitiesEqual(chromaticities, other.chromaticities) && sameTransform;
    return linearTransform && other.linearTransform && sameTransform;
}

bool SpectralProjectionSpec::isEquivalent(const SpectralProjectionSpec& other) const
{
    if (!sameCanonical(*this, other, &CanonicalSpectralProjectionSpec::isEquivalent))
        return false;
    if (chromaticities.size() == other.chromaticities.size()) {
        if (!chromaticitiesClose(chromaticities, other.chromaticities))
            return false;
        // Close chromaticities settle the matter for three channels, so matrices that differ
        // slightly through rounding are not compared.
        if (hasChromaticities())
            return true;
    } else if (!linearTransform || !other.linearTransform) {
        return false;
    }
    return transformsClose(linearTransform, other.linearTransform);
}

bool SpectralProjectionSpec::hasIdenticalTransform(const SpectralProjectionSpec& other) const
{
    if (!linearTransform || !other.linearTransform)
        return false;
    const ov::RowMajorMatrixXf a = linearTransform->getTransformMatrix();
    const ov::RowMajorMatrixXf b = other.linearTransform->getTransformMatrix();
    // Shapes come first, as the element-wise comparison needs them equal. A NaN entry makes the
    // matrices differ.
    return a.rows() == b.rows() && a.cols() == b.cols() && (a.array() == b.array()).all();
}

} // namespace lumf::resource

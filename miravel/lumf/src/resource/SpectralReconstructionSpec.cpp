/*
 * Turns a canonical spectral projection, with optional example spectra, into a basis that maps
 * channel values back to spectra, and compares such results. The derivation first fits the basis
 * through the spectral solver, then, where the canonical values are not already standard XYZ, fits
 * a 3 × 3 matrix and stores it under the default projection as key. Matrices follow the row-vector
 * convention: channel values stand on the left, so a basis has one row per channel. The stored
 * basis is resampled only when a transform to concrete wavelengths is requested. Comparisons treat
 * default-trained or empty bases as interchangeable but compare the stored matrices exactly.
 */
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <lumf/MaterialFileError.h>

#include "SpectralData.h"

#include <lumf/resource/SpectralSolver.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

namespace lumf::resource {

namespace {

// Without example spectra the basis is estimated on this grid (or the
// responses' wavelengths within it).
constexpr float defaultGridFirst = 380.0f;
constexpr float defaultGridLast = 730.0f;
constexpr float defaultGridStep = 10.0f;

// The fitted matrix to XYZ is scaled so its nine elements average 1/3.
constexpr double matrixElementMean = 0.333333;

// The zero-row result still carries wavelengths: it fixes the grid, while the missing rows make
// the solver use its built-in set for the training kind.
ov::SpectrumArray exampleSetOrDefaultGrid(const ov::SpectrumArray& examples)
{
    if (examples.values.rows() > 0)
        return examples;
    ov::SpectrumArray grid;
    grid.wavelengths = ov::getRegularWavelengths(
        defaultGridFirst, defaultGridLast, ov::WavelengthInterval(defaultGridStep));
    grid.values.resize(0, grid.wavelengths.size());
    return grid;
}

// The basis rows (ch × n) over the example spectra, scaled so that the
// reconstructed spectra project back onto the canonical values on average.
ov::SpectrumArray deriveBasis(const CanonicalSpectralProjectionSpec& canonical,
    const ov::SpectrumArray& examples, int trainingKind)
{
    ov::SpectrumArray projection = canonical.weightedResponses;
    ov::SpectrumArray exampleSet = exampleSetOrDefaultGrid(examples);
    // Changes both arrays. The solver multiplies responses by spectra wavelength by wavelength, so
    // from here on projection.wavelengths describes the columns of both.
    detail::bringToCommonWavelengths(projection, exampleSet);

    const MatrixXdR integration = canonical.normalizeIntegrationMatrix(
        ov::rectangularIntegrationMatrix(projection, false).cast<double>());
    // The integration matrix is wavelengths × channels, while the solver takes one row per
    // response, hence the transpose. The result is channels × wavelengths.
    MatrixXdR basis = computeSpectralReconstruction(projection.wavelengths, integration.transpose(),
        exampleSet.values.cast<double>(), trainingKind);

    // Channels × channels: row i holds the canonical values of basis spectrum i, so a perfect
    // reconstruction gives the identity.
    const MatrixXdR roundTrip = basis * integration;
    const Eigen::Index channels = basis.rows();
    double scale = 0.0;
    const ov::VectorXf& normalization = canonical.illuminantNormalization;
    if (normalization.size() > 0) {
        const Eigen::VectorXd weights = normalization.cast<double>();
        const Eigen::RowVectorXd projected = weights.transpose() * roundTrip;
        // Sums, over the channels, the ratio of reprojected to original normalization value. With
        // weights (0.9, 1, 0.8) and a round trip of half the identity, the ratios are 0.5 each,
        // the sum is 1.5 and the basis is multiplied by 3 / 1.5 = 2.
        scale = (projected.transpose().array() / weights.array()).sum();
    } else {
        // Equals the sum above with all weights set to 1.
        scale = roundTrip.sum();
    }
    basis *= static_cast<double>(channels) / scale;
    return ov::SpectrumArray { projection.wavelengths, basis.cast<float>() };
}

bool needsTransformToXYZ(const CanonicalSpectralProjectionSpec& canonical)
{
    if (canonical.weightedResponses.values.rows() == 0)
        return false;
    // Relies on the order of the CIEObserver enumerators: one added before CIE2006 counts as
    // standard here.
    const bool standardObserver
        = canonical.observer.isSet() && canonical.observer.value() <= CIEObserver::CIE2006;
    // Without a standard observer, only a projection with exactly three spectral responses is
    // given a matrix.
    if (!standardObserver && canonical.spectralResponses.values.rows() != 3)
        return false;
    return !canonical.isStandardXYZ();
}

// The 3 × 3 matrix (row vectors) from the canonical values to CIE XYZ
// through the estimated spectra.
ov::MatrixColorTransformPtr deriveTransformToXYZ(const CanonicalSpectralProjectionSpec& canonical,
    const ov::SpectrumArray& examples, int trainingKind)
{
    const ov::SpectrumArray& responses = canonical.weightedResponses;
    ov::SpectrumArray exampleSet = examples;
    // Resampling is skipped without examples; the zero rows reach the solver, which then picks the
    // built-in set.
    if (exampleSet.values.rows() > 0)
        ov::resample(exampleSet, responses.wavelengths);

    MatrixXdR response = responses.values.cast<double>();
    // The normalization works on one column per channel, whereas the responses are stored one per
    // row, so they are transposed on the way in and out.
    if (canonical.illuminantNormalization.size() > 0)
        response = canonical.normalizeIntegrationMatrix(response.transpose()).transpose();
    const MatrixXdR fitted = computeMatrixToXYZ(
        responses.wavelengths, response, exampleSet.values.cast<double>(), trainingKind);
    // The fit has one row per weighted response. With a standard observer needsTransformToXYZ does
    // not check that count, so a projection without three channels ends here and the exception
    // leaves derive.
    if (fitted.rows() != 3 || fitted.cols() != 3)
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Wrong color matrix size");

    ov::RowMajorMatrixXf toXYZ = (fitted * (matrixElementMean / fitted.mean())).cast<float>();
    const ov::VectorXf& normalization = canonical.illuminantNormalization;
    if (normalization.size() == 3) {
        const ov::RowVectorXf white = normalization.transpose() * toXYZ;
        // Rescales so that the normalization vector maps to an X + Y + Z of 3. If it maps to (0.9,
        // 1.0, 0.6), the sum is 2.5 and the factor 1.2. This replaces the mean-based scale, which
        // cancels out.
        toXYZ *= 3.0f / white.sum();
    }
    return ov::MatrixColorTransform::makeFromTransformMatrix(toXYZ);
}

} // namespace

// Keys that CanonicalProjectionKeyEqual holds equal must have equal hashes, or a hash lookup can
// miss them.
std::size_t CanonicalProjectionKeyHash::operator()(
    const CanonicalSpectralProjectionSpecPtr& key) const noexcept
{
    return key ? static_cast<std::size_t>(key->hash) : 0;
}

bool CanonicalProjectionKeyEqual::operator()(
    const CanonicalSpectralProjectionSpecPtr& a, const CanonicalSpectralProjectionSpecPtr& b) const
{
    // Two null keys are equal, a null and a non-null key are not, and distinct objects match by
    // content.
    return a == b || (a && b && a->isEquivalent(*b));
}

SpectralReconstructionSpec::SpectralReconstructionSpec(
    const ov::SpectrumArray& basis, bool provisional)
    : basisSpectra(basis)
    , isProvisional(provisional)
{
}

SpectralReconstructionSpecPtr SpectralReconstructionSpec::getEmpty()
{
    static const SpectralReconstructionSpecPtr empty
        = boost::make_shared<const SpectralReconstructionSpec>(ov::SpectrumArray {}, false);
    return empty;
}

SpectralReconstructionSpecPtr SpectralReconstructionSpec::getForDefaultProjection()
{
    // Derived once, on the first call. Nothing in derive may call back into this function, since
    // re-entering the initialization of a local static is undefined.
    static const SpectralReconstructionSpecPtr standard
        = derive(CanonicalSpectralProjectionSpec::getDefault(), ov::SpectrumArray {}, 1);
    return standard;
}

// A null or response-less projection is not an error: it gives a basis without rows and no
// transform. The result is non-const so that further transforms can be added.
boost::shared_ptr<SpectralReconstructionSpec> SpectralReconstructionSpec::derive(
    const CanonicalSpectralProjectionSpecPtr& canonical, const ov::SpectrumArray& examples,
    int trainingKind)
{
    ov::SpectrumArray basis;
    if (canonical && canonical->weightedResponses.values.rows() > 0)
        basis = deriveBasis(*canonical, examples, trainingKind);
    // Marks a result that rests on the built-in reflectances alone; hasLooseBasis reads it so that
    // such a basis is not compared by value.
    const bool provisional = examples.values.rows() == 0 && trainingKind == 1;
    auto result = boost::make_shared<SpectralReconstructionSpec>(basis, provisional);
    if (canonical && needsTransformToXYZ(*canonical))
        result->addDirectTransform(CanonicalSpectralProjectionSpec::getDefault(),
            deriveTransformToXYZ(*canonical, examples, trainingKind), true);
    return result;
}

void SpectralReconstructionSpec::addDirectTransform(const CanonicalSpectralProjectionSpecPtr& key,
    const ov::MatrixColorTransformPtr& transform, bool overwrite)
{
    // Null transforms are kept out because matchesChannelCount and sameTransform dereference the
    // stored ones unchecked.
    if (!key || !transform)
        return;
    if (overwrite)
        directTransforms[key] = transform;
    else
        directTransforms.emplace(key, transform);
}

ov::MatrixColorTransformPtr SpectralReconstructionSpec::findDirectTransform(
    const CanonicalSpectralProjectionSpecPtr& key) const
{
    const auto found = directTransforms.find(key);
    return found == directTransforms.end() ? nullptr : found->second;
}

std::shared_ptr<const ov::GenericMatrixColorTransform>
SpectralReconstructionSpec::makeTransformToSpectral(
    const ov::VectorXf& wavelengths, const ov::MatrixColorTransformPtr& preTransform) const
{
    // An empty basis gives a null pointer, which callers must check for.
    if (basisSpectra.values.rows() == 0)
        return {};
    return ov::GenericMatrixColorTransform::makeToSpectral(
        preTransform, ov::resampled(basisSpectra, wavelengths).values);
}

// An empty basis fits any channel count, but the direct transforms must still accept it.
bool SpectralReconstructionSpec::matchesChannelCount(std::uint64_t channels) const
{
    const auto rows = static_cast<std::uint64_t>(basisSpectra.values.rows());
    if (rows > 0 && rows != channels)
        return false;
    for (const auto& [key, transform] : directTransforms)
        if (transform->getNumberOfInputChannels() != channels)
            return false;
    return true;
}

namespace {

using KeyComparison
    = bool (CanonicalSpectralProjectionSpec::*)(const CanonicalSpectralProjectionSpec&) const;

bool hasLooseBasis(const SpectralReconstructionSpec& spec)
{
    return spec.isProvisional || spec.basisSpectra.values.rows() == 0;
}

bool sameTransform(const ov::MatrixColorTransformPtr& a, const ov::MatrixColorTransformPtr& b)
{
    if (a == b)
        return true;
    // Sizes are compared first because Eigen's element-wise comparison requires equal dimensions.
    // Elements must match exactly, without tolerance.
    const ov::RowMajorMatrixXf matrixA = a->getTransformMatrix();
    const ov::RowMajorMatrixXf matrixB = b->getTransformMatrix();
    return matrixA.rows() == matrixB.rows() && matrixA.cols() == matrixB.cols()
        && (matrixA.array() == matrixB.array()).all();
}

bool sameReconstruction(const SpectralReconstructionSpec& a, const SpectralReconstructionSpec& b,
    KeyComparison keysMatch)
{
    // Basis values are skipped only when both sides are loose; a provisional basis against a
    // fitted one is still compared exactly.
    if (!(hasLooseBasis(a) && hasLooseBasis(b))
        && !detail::exactlyEqual(a.basisSpectra, b.basisSpectra))
        return false;
    // With equal sizes and unique keys, looking up the keys of one map in the other is enough; no
    // reverse pass is needed.
    if (a.directTransforms.size() != b.directTransforms.size())
        return false;
    for (const auto& [key, transform] : a.directTransforms) {
        const auto found = b.directTransforms.find(key);
        if (found == b.directTransforms.end())
            return false;
        // The lookup uses the map's own key equality; the comparison chosen by the caller then
        // decides whether the two keys really match.
        if (key != found->first && !((*key).*keysMatch)(*found->first))
            return false;
        if (!sameTransform(transform, found->second))
            return false;
    }
    return true;
}

} // namespace

// Differs from isIdentical only in how keys are compared; bases and matrices go through the same
// checks.
bool SpectralReconstructionSpec::describesSame(const SpectralReconstructionSpec& other) const
{
    return sameReconstruction(*this, other, &CanonicalSpectralProjectionSpec::describesSame);
}

bool SpectralReconstructionSpec::isIdentical(const SpectralReconstructionSpec& other) const
{
    return sameReconstruction(*this, other, &CanonicalSpectralProjectionSpec::isIdentical);
}

} // namespace lumf::resource

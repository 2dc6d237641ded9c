/*
 * Builds colour transforms from one channel-based colour space to another, or to and from spectra,
 * out of two parts: a projection, which tells how spectra become channels, and a reconstruction,
 * which holds basis spectra or ready matrices for the way back. makeTransformTo picks a route by
 * the target's type and leans on makeTransformToProjection, where the chain of matrices is put
 * together. A null transform means that no route was found, so callers have to test the result.
 * The canonicalize overloads supply a missing basis by returning a spec that has one; the methods
 * here are const and leave the spec itself as it was.
 */
#include <lumf/resource/ColorSpec.h>

#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralProjectionSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

namespace lumf::resource {

namespace {

const NonSpectralColorSpec* asNonSpectral(const ColorSpec& spec)
{
    return dynamic_cast<const NonSpectralColorSpec*>(&spec);
}

// An array without values counts as absent; this is how a missing basis and missing responses are
// recognised throughout.
bool hasRows(const ov::SpectrumArray& array)
{
    return array.values.size() != 0;
}

// Same shape and equal elements; a NaN makes them differ.
bool sameMatrix(const ov::MatrixColorTransform& a, const ov::MatrixColorTransform& b)
{
    const ov::RowMajorMatrixXf ma = a.getTransformMatrix();
    const ov::RowMajorMatrixXf mb = b.getTransformMatrix();
    return ma.rows() == mb.rows() && ma.cols() == mb.cols() && (ma.array() == mb.array()).all();
}

// Null on either side gives null, so nested calls carry a missing part through to the end without
// a test at each step.
ov::ColorTransformPtr composed(
    const ov::ColorTransformPtr& first, const ov::MatrixColorTransformPtr& next)
{
    return first && next ? first->makeComposedWith(first, next) : nullptr;
}

} // namespace

// A null reconstruction is replaced by the empty one, so the other methods dereference it without
// a test. The projection has no such substitute and must not be null.
NonSpectralColorSpec::NonSpectralColorSpec(std::string specName,
    SpectralProjectionSpecPtr projectionSpec, SpectralReconstructionSpecPtr reconstructionSpec)
    : ColorSpec(std::move(specName))
    , projection(std::move(projectionSpec))
    , reconstruction(reconstructionSpec ? std::move(reconstructionSpec)
                                        : SpectralReconstructionSpec::getEmpty())
{
}

NonSpectralColorSpec::NonSpectralColorSpec(
    std::string specName, SpectralProjectionSpecPtr projectionSpec)
    : NonSpectralColorSpec(std::move(specName), std::move(projectionSpec), nullptr)
{
}

bool NonSpectralColorSpec::isValid() const
{
    return projection->isValid();
}

// True when a basis for the way back to spectra is present, or when the canonical projection has
// no responses to derive one from. With `strict`, a provisional basis does not count as present.
bool NonSpectralColorSpec::isCanonical(bool strict) const
{
    if (hasRows(reconstruction->basisSpectra) && !(strict && reconstruction->isProvisional))
        return true;
    return !hasRows(projection->canonical->weightedResponses);
}

bool NonSpectralColorSpec::isSpectral() const
{
    return false;
}

bool NonSpectralColorSpec::mayYieldNegativeValues() const
{
    // Without a matrix to examine, negative values cannot be ruled out, so the cautious answer is
    // given.
    if (!projection->isValid() || !projection->inverseTransform)
        return true;
    // Canonical-to-space matrix (row vectors) turned to one row per channel,
    // times the responses: each channel's response to each wavelength.
    const ov::RowMajorMatrixXf product
        = projection->inverseTransform->getTransformMatrix().transpose()
        * projection->canonical->weightedResponses.values;
    // One negative entry is enough: light at that wavelength alone would drive that channel below
    // zero.
    return (product.array() < 0.0f).any();
}

std::size_t NonSpectralColorSpec::getNumChannels() const
{
    return projection->getNumChannels();
}

// The reconstruction is asked only once the projection has passed, so when both are unsupported
// only the projection can fill `reason`.
bool NonSpectralColorSpec::isSupportedByVersion(
    const LumfVersion& version, std::wstring* reason) const
{
    return projection->isSupportedByVersion(version, reason)
        && reconstruction->isSupportedByVersion(version, reason);
}

bool NonSpectralColorSpec::getMinimumVersion(LumfVersion& version) const
{
    // Set before the check, so `version` holds 1.0.0 even when the result is false.
    version = { 1, 0, 0 };
    return isSupportedByVersion(version, nullptr);
}

ColorSpecPtr NonSpectralColorSpec::canonicalize(
    const ov::SpectrumArray& examples, int trainingSetKind, bool force) const
{
    const bool present = hasRows(examples);
    // A basis is derived when there is none, when examples can replace a provisional one, or when
    // `force` comes together with examples. `force` without examples changes nothing.
    const bool lacksBasis = !hasRows(reconstruction->basisSpectra)
        || (present && reconstruction->isProvisional) || (force && present);
    const CanonicalSpectralProjectionSpecPtr& canonical = projection->canonical;
    // The result may be this very object, not a copy: either the basis will do, or there are no
    // responses to derive one from.
    if (!lacksBasis || !hasRows(canonical->weightedResponses))
        return self();

    // This case takes a ready reconstruction instead of deriving one. Direct transforms rule it
    // out, because only the path below carries them over.
    if (canonical->isStandardXYZ() && !present && trainingSetKind == 1
        && reconstruction->directTransforms.empty())
        return boost::make_shared<const NonSpectralColorSpec>(
            name, projection, SpectralReconstructionSpec::getForDefaultProjection());

    const boost::shared_ptr<SpectralReconstructionSpec> derived
        = SpectralReconstructionSpec::derive(canonical, examples, trainingSetKind);
    // Transforms derived from the new examples win over the old ones only
    // when a rebuild from them was forced.
    const bool overwrite = !(force && present);
    for (const auto& [key, transform] : reconstruction->directTransforms)
        derived->addDirectTransform(key, transform, overwrite);
    return boost::make_shared<const NonSpectralColorSpec>(name, projection, derived);
}

// Tries the routes in order of effort: a shared canonical space, where no spectra are needed; a
// stored direct matrix between the two canonical spaces; and last the basis spectra integrated
// against the target's responses. Null when a matrix, the basis or the responses needed for the
// route are missing.
ov::ColorTransformPtr NonSpectralColorSpec::makeTransformToProjection(
    const SpectralProjectionSpec& target, unsigned mode) const
{
    const ov::MatrixColorTransformPtr& linear = projection->linearTransform;
    const CanonicalSpectralProjectionSpecPtr& canonical = projection->canonical;
    if (canonical == target.canonical || canonical->isEquivalent(*target.canonical)) {
        // Equal matrices into the same canonical space mean that the channels already agree.
        // Returning an identity avoids the rounding errors of multiplying one matrix by the
        // inverse of the other.
        if (linear && target.linearTransform && sameMatrix(*linear, *target.linearTransform)) {
            if (linear->isIdentityTransform())
                return linear;
            return std::make_shared<const ov::IdentityColorTransform>(getNumChannels());
        }
        return composed(linear, target.inverseTransform);
    }
    if (!linear || !target.inverseTransform)
        return nullptr;
    if (const ov::MatrixColorTransformPtr direct
        = reconstruction->findDirectTransform(target.canonical))
        return composed(composed(linear, direct), target.inverseTransform);

    // Copies, because resampling below replaces one or both of them.
    ov::SpectrumArray basis = reconstruction->basisSpectra;
    ov::SpectrumArray responses = target.canonical->weightedResponses;
    if (!hasRows(basis) || !hasRows(responses))
        return nullptr;
    const ov::CommonWavelengths common(basis.wavelengths, responses.wavelengths,
        mode == 2 ? std::optional<ov::WavelengthInterval>(ov::WavelengthInterval(1.0f))
                  : std::nullopt);
    // Both sides must lie on the same wavelengths before they can be multiplied, and a side
    // already on the coarser grid is left untouched. With a basis at 400, 410 and 420 and
    // responses at 400, 405, 410, 415 and 420, only the responses are resampled, to the three
    // wavelengths of the basis.
    if (common.isFirstSubsetOfSecond()) {
        responses = ov::resampled(responses, basis.wavelengths);
    } else if (common.isSecondSubsetOfFirst()) {
        basis = ov::resampled(basis, responses.wavelengths);
    } else {
        basis = ov::resampled(basis, common.getCommonWavelengths());
        responses = ov::resampled(responses, common.getCommonWavelengths());
    }
    // The normalisation works in double precision; only its finished result is narrowed to float.
    const MatrixXdR integration
        = ov::rectangularIntegrationMatrix(responses, mode == 2).cast<double>();
    const ov::RowMajorMatrixXf normalized
        = target.canonical->normalizeIntegrationMatrix(integration).cast<float>();
    // With row vectors the chain reads from left to right: channels to canonical values, these to
    // a spectrum through the basis rows, the spectrum to the target's canonical values, and those
    // to its channels.
    return ov::MatrixColorTransform::makeComposed(
        linear, basis.values, normalized, target.inverseTransform);
}

ov::ColorTransformPtr NonSpectralColorSpec::makeTransformTo(
    const ColorSpec& target, unsigned mode, bool canonicalizeIfNeeded) const
{
    if (const NonSpectralColorSpec* other = asNonSpectral(target)) {
        ov::ColorTransformPtr transform = makeTransformToProjection(*other->projection, mode);
        // The opposite direction can only add something if the other spec has a basis or direct
        // transforms of its own. Its transform is then inverted; if that gives null as well, the
        // next attempt still runs.
        if (!transform
            && (hasRows(other->reconstruction->basisSpectra)
                || !other->reconstruction->directTransforms.empty())) {
            if (const ov::ColorTransformPtr reverse
                = other->makeTransformToProjection(*projection, mode))
                transform = reverse->makeInverse(reverse);
        }
        // Last resort: the first attempt is repeated on a spec with a derived basis. That spec
        // serves this call only and is not kept, so a later call derives it again.
        if (!transform && !isCanonical(false) && canonicalizeIfNeeded)
            transform = canonicalize(ov::SpectrumArray {}, 1, false)
                            ->makeTransformToProjection(*other->projection, mode);
        return transform;
    }
    if (const auto* spectral = dynamic_cast<const SpectralColorSpec*>(&target)) {
        // Spectra cannot be rebuilt without a basis, so one is derived first unless the caller
        // rules that out.
        if (isCanonical(false) || !canonicalizeIfNeeded)
            return makeTransformToSpectral(spectral->wavelengths);
        return canonicalize(ov::SpectrumArray {}, 1, false)
            ->makeTransformToSpectral(spectral->wavelengths);
    }
    return nullptr;
}

ov::ColorTransformPtr NonSpectralColorSpec::makeTransformFromSpectral(
    const ov::VectorXf& wavelengths, unsigned mode) const
{
    return projection->makeTransformFromSpectral(wavelengths, int(mode));
}

ov::ColorTransformPtr NonSpectralColorSpec::makeTransformToSpectral(
    const ov::VectorXf& wavelengths) const
{
    if (!projection->linearTransform)
        return nullptr;
    return reconstruction->makeTransformToSpectral(wavelengths, projection->linearTransform);
}

bool NonSpectralColorSpec::isIdentical(const ColorSpec& other) const
{
    const NonSpectralColorSpec* spec = asNonSpectral(other);
    // Comparing the pointers first settles the case of shared parts without looking at their
    // contents.
    return spec && (spec->projection == projection || projection->isIdentical(*spec->projection))
        && (spec->reconstruction == reconstruction
            || reconstruction->isIdentical(*spec->reconstruction));
}

bool NonSpectralColorSpec::describesSame(const ColorSpec& other) const
{
    const NonSpectralColorSpec* spec = asNonSpectral(other);
    return spec && (spec->projection == projection || projection->describesSame(*spec->projection))
        && (spec->reconstruction == reconstruction
            || reconstruction->describesSame(*spec->reconstruction));
}

// Only the projection counts here, unlike in the two comparisons above: specs with different basis
// spectra can still be equivalent.
bool NonSpectralColorSpec::isEquivalent(const ColorSpec& other) const
{
    const NonSpectralColorSpec* spec = asNonSpectral(other);
    return spec && (spec->projection == projection || projection->isEquivalent(*spec->projection));
}

ColorSpecPtr NonSpectralColorSpec::canonicalize(int trainingSetKind) const
{
    return canonicalize(ov::SpectrumArray {}, trainingSetKind, false);
}

// Null examples become an empty array, which stands for no examples and leaves `force` without
// effect. The training set is fixed at 1.
ColorSpecPtr NonSpectralColorSpec::canonicalize(const ov::SpectrumArray* examples, bool force) const
{
    return canonicalize(examples ? *examples : ov::SpectrumArray {}, 1, force);
}

ov::ColorTransformPtr NonSpectralColorSpec::makeTransformFromWavelengths(
    const ov::VectorXf& wavelengths) const
{
    return projection->makeTransformFromWavelengths(wavelengths);
}

} // namespace lumf::resource

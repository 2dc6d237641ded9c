/*
 * Resamples strided spectra from one wavelength set to another and can apply a matrix to the
 * result. The constructor folds both steps into one matrix where it can, and apply() prefers that
 * matrix over resampling element by element. Composing with a further matrix merges it into the
 * post-transform instead of building a chain. Inversion and composition return null when a single
 * resampling followed by at most one matrix cannot express the result.
 */
#include <ov/color/SpectralResampleColorTransform.h>

#include "TransformSupport.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ov {

using namespace transform_support;

namespace {

// The resampling as a row-major matrix (one row per source wavelength)
// times the post-transform's matrix. Null when there is nothing to resample.
MatrixColorTransformPtr fuseResamplingWith(
    const SpectrumResampler& resampler, const MatrixColorTransform& post)
{
    const Eigen::Index n = resampler.getSourceWavelengths().size();
    const Eigen::Index m = resampler.getTargetWavelengths().size();
    if (n == 0 || m == 0)
        return nullptr;
    RowMajorMatrixXf resampling(n, m);
    VectorXf unit = VectorXf::Zero(n);
    // Resampling is linear, so feeding it a spectrum that is 1 at source wavelength j and 0
    // elsewhere yields row j: what that sample contributes to each target. Row-major storage lets
    // the resampler write the row directly.
    for (Eigen::Index j = 0; j < n; ++j) {
        unit[j] = 1.0f;
        resampler.resample(unit.data(), resampling.row(j).data());
        unit[j] = 0.0f;
    }
    // Spectra act as row vectors, so the resampling stands on the left. With 81 source
    // wavelengths, 31 targets and 3 outputs, 81×31 times 31×3 gives 81×3.
    return MatrixColorTransform::makeFromTransformMatrix(
        RowMajorMatrixXf(resampling * post.getTransformMatrix()));
}

} // namespace

SpectralResampleColorTransform::SpectralResampleColorTransform(const VectorXf& sourceWavelengths,
    const VectorXf& targetWavelengths, const MatrixColorTransformPtr& post)
    : resampler(sourceWavelengths, targetWavelengths)
{
    // Checked before identities are dropped, so an identity of the wrong size is rejected too.
    if (post
        && post->getNumberOfInputChannels() != static_cast<std::size_t>(targetWavelengths.size()))
        throw std::runtime_error("invalid post-transform");
    // An identity is not stored: a null postTransform means pure resampling, which makeInverse()
    // and makeComposed() rely on.
    if (post && !post->isIdentityTransform())
        postTransform = post;
    if (postTransform)
        fusedTransform = fuseResamplingWith(resampler, *postTransform);
}

SpectralResampleColorTransform::SpectralResampleColorTransform(const serialization::UnarchivingKey&)
{
}

std::size_t SpectralResampleColorTransform::getNumberOfInputChannels() const
{
    return static_cast<std::size_t>(resampler.getSourceWavelengths().size());
}

std::size_t SpectralResampleColorTransform::getNumberOfOutputChannels() const
{
    return postTransform ? postTransform->getNumberOfOutputChannels()
                         : static_cast<std::size_t>(resampler.getTargetWavelengths().size());
}

void SpectralResampleColorTransform::apply(
    StridedRange<const float*> input, StridedOpenRange<float*> output) const
{
    requireStrides(input, output, getNumberOfInputChannels(), getNumberOfOutputChannels());
    const std::size_t count = elementCount(input);
    const auto m = static_cast<std::size_t>(resampler.getTargetWavelengths().size());
    // Strides count floats, not bytes.
    const auto element
        = [&](const auto& range, std::size_t k) { return range.begin + k * range.stride; };

    if (fusedTransform) {
        fusedTransform->apply(input, output);
        return;
    }
    if (!postTransform) {
        // The resampler reads what it needs of an element before writing its result, so an element
        // may be resampled onto itself.
        for (std::size_t k = 0; k < count; ++k)
            resampler.resample(element(input, k), element(output, k));
        return;
    }
    // Has to precede the paths below, which would otherwise hand the post-transform spectra with a
    // stride of 0.
    if (m == 0) {
        // No wavelengths in common: every weighted sum is empty.
        for (std::size_t k = 0; k < count; ++k)
            std::fill_n(element(output, k), getNumberOfOutputChannels(), 0.0f);
        return;
    }
    if (postTransform->getNumberOfOutputChannels() == m) {
        // The output holds m values per element: resample into it, then run
        // the post-transform over it in place.
        for (std::size_t k = 0; k < count; ++k)
            resampler.resample(element(input, k), element(output, k));
        const StridedRange<const float*> resampled { output.begin, output.stride,
            output.begin + count * output.stride };
        postTransform->apply(resampled, output);
        return;
    }
    // Resample a chunk of elements into a temporary, then run the
    // post-transform over the chunk in one call. A chunk is read completely
    // before any of it is written, so input and output may share a buffer.
    constexpr std::size_t chunk = 256;
    // Allocated once and reused for each chunk; 31 target wavelengths take 256 · 31 = 7936 floats.
    std::vector<float> spectra(chunk * m);
    for (std::size_t first = 0; first < count; first += chunk) {
        // The last chunk may be short: 600 elements run as 256, 256 and 88.
        const std::size_t n = std::min(chunk, count - first);
        for (std::size_t k = 0; k < n; ++k)
            resampler.resample(element(input, first + k), spectra.data() + k * m);
        postTransform->apply({ spectra.data(), m, spectra.data() + n * m },
            { element(output, first), output.stride });
    }
}

ColorTransformPtr SpectralResampleColorTransform::makeInverse(const ColorTransformPtr& self) const
{
    requireSelf(self.get(), this);
    // The inverse would need the matrix undone before resampling, but this class applies its
    // matrix afterwards.
    if (postTransform)
        return nullptr;
    // Swapping the sets resamples back but does not restore everything: source wavelengths outside
    // the target range come back as 0.
    return std::make_shared<const SpectralResampleColorTransform>(
        resampler.getTargetWavelengths(), resampler.getSourceWavelengths(), nullptr);
}

ColorTransformPtr SpectralResampleColorTransform::makeComposedWith(
    const ColorTransformPtr& self, const MatrixColorTransformPtr& next) const
{
    requireSelf(self.get(), this);
    if (!next)
        return nullptr;
    if (next->isIdentityTransform())
        return next->getNumberOfInputChannels() == getNumberOfOutputChannels() ? self : nullptr;
    // An existing post-transform runs first, so it is merged ahead of the new matrix.
    const MatrixColorTransformPtr post
        = postTransform ? postTransform->makeMatrixComposedWith(postTransform, next) : next;
    const auto m = static_cast<std::size_t>(resampler.getTargetWavelengths().size());
    // The constructor throws on this mismatch; testing here turns it into a null result.
    if (!post || post->getNumberOfInputChannels() != m)
        return nullptr;
    return std::make_shared<const SpectralResampleColorTransform>(
        resampler.getSourceWavelengths(), resampler.getTargetWavelengths(), post);
}

ColorTransformPtr SpectralResampleColorTransform::makeComposed(
    const std::shared_ptr<const SpectralResampleColorTransform>& first,
    const ColorTransformPtr& second)
{
    // A post-transform on the first step would sit between the two resamplings, so it rules out
    // merging them. One on the second step runs last and can be kept.
    if (const auto spectral
        = std::dynamic_pointer_cast<const SpectralResampleColorTransform>(second)) {
        // Skip the intermediate set: resample once, directly.
        if (!first || first->postTransform
            || first->resampler.getTargetWavelengths().size()
                != spectral->resampler.getSourceWavelengths().size())
            return nullptr;
        const VectorXf& source = first->resampler.getSourceWavelengths();
        const VectorXf& target = spectral->resampler.getTargetWavelengths();
        if (spectral->postTransform)
            return std::make_shared<const SpectralResampleColorTransform>(
                source, target, spectral->postTransform);
        // Going to another set and back to an equal one becomes an identity here, without the loss
        // of the detour.
        return makeSpectralToSpectral(source, target);
    }
    if (const auto matrix = std::dynamic_pointer_cast<const MatrixColorTransform>(second);
        matrix && first)
        return first->makeComposedWith(first, matrix);
    return nullptr;
}

} // namespace ov

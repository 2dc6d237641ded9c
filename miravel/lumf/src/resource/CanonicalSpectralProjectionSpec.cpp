/*
 * Reduces an observer, a weighting method, an illuminant and a normalization to one set of
 * weighted response curves, and builds from them the transforms that take spectra to canonical
 * values. The constructors end in initialize(), which checks the description and then stores
 * weightedResponses and hash; the transform makers rely on those curves and return null when there
 * are none. Named observers and illuminants are looked up, while custom ones come from the stored
 * spectra. The comparisons use the hash as a quick first test and then look at the content, either
 * as given or as it takes effect.
 */
#include <lumf/resource/CanonicalSpectralProjectionSpec.h>

#include "Quantization.h"
#include "SpectralData.h"

#include <lumf/resource/Illuminants.h>

#include <ov/color/CIEData.h>
#include <ov/color/ColorTransform.h>
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

#include <optional>

namespace lumf::resource {

namespace {

// An observer with this value is set, yet its curves come from spectralResponses and not from a
// built-in table.
constexpr int customObserverValue = 3;
// An illuminant with this value is set, yet its spectrum is the stored lightSpectrum.
constexpr int unknownIlluminantValue = 13;

bool isStandardObserver(const CIEObserver& observer)
{
    return observer.isSet() && observer.value() != customObserverValue;
}

// Lets an unset method compare equal to an explicit Default.
TristimulusMethod methodOrDefault(const TristimulusMethod& method)
{
    return method.isSet() ? method : TristimulusMethod(TristimulusMethod::Default);
}

void hashSpectra(
    std::size_t& seed, const ov::VectorXf& wavelengths, const float* values, std::size_t valueCount)
{
    detail::hashQuantized(seed, wavelengths.data(), static_cast<std::size_t>(wavelengths.size()),
        detail::wavelengthScale);
    detail::hashQuantized(seed, values, valueCount, detail::valueScale);
}

using ArrayComparison = bool (*)(const ov::SpectrumArray&, const ov::SpectrumArray&);
using SpectrumComparison = bool (*)(const ov::Spectrum&, const ov::Spectrum&);

bool spectraEqual(const ov::Spectrum& a, const ov::Spectrum& b)
{
    return a == b;
}

// describesSame and isEquivalent differ only in how spectra are compared.
bool sameEffectiveContent(const CanonicalSpectralProjectionSpec& a,
    const CanonicalSpectralProjectionSpec& b, ArrayComparison arraysMatch,
    SpectrumComparison spectraMatch)
{
    // The method is not part of the hash, so it needs its own test.
    if (a.hash != b.hash || methodOrDefault(a.method) != methodOrDefault(b.method))
        return false;
    // Two set observers are compared by value and parameters. As soon as one is unset the curves
    // decide, so a specification made from explicit curves can match one that names a standard
    // observer.
    if (a.observer.isSet() && b.observer.isSet()) {
        if (a.observer != b.observer || a.observerParameters != b.observerParameters)
            return false;
    } else if (!arraysMatch(*a.getObserverResponses(), *b.getObserverResponses())) {
        return false;
    }
    const Illuminant illuminantA = a.getEffectiveIlluminant();
    const Illuminant illuminantB = b.getEffectiveIlluminant();
    if (illuminantA.isSet() && illuminantB.isSet())
        return illuminantA == illuminantB;
    return spectraMatch(*a.getIlluminantSpectrum(), *b.getIlluminantSpectrum());
}

// Spectra at `wavelengths` to canonical values, then `target`.
std::shared_ptr<const ov::GenericMatrixColorTransform> makeIntegration(
    const CanonicalSpectralProjectionSpec& spec, const ov::VectorXf& wavelengths,
    const ov::MatrixColorTransformPtr& target)
{
    // No weighted curves means that initialize() stopped early, so there is nothing to integrate
    // with.
    if (spec.weightedResponses.values.rows() == 0)
        return {};
    const ov::SpectrumArray resampled = ov::resampled(spec.weightedResponses, wavelengths);
    // The normalization runs in double precision, and the result is narrowed to float only for the
    // finished transform.
    const MatrixXdR integration = ov::rectangularIntegrationMatrix(resampled, false).cast<double>();
    return ov::GenericMatrixColorTransform::makeFromSpectral(
        spec.normalizeIntegrationMatrix(integration).cast<float>(), target);
}

} // namespace

CanonicalSpectralProjectionSpec::CanonicalSpectralProjectionSpec(CIEObserver observerValue,
    std::vector<float> parameters, ov::SpectrumArray responses, TristimulusMethod methodValue,
    Illuminant illuminantValue, ov::Spectrum light, ov::VectorXf normalization)
    : observer(observerValue)
    , observerParameters(std::move(parameters))
    , spectralResponses(std::move(responses))
    , method(methodValue)
    , illuminant(illuminantValue)
    , lightSpectrum(std::move(light))
    , illuminantNormalization(std::move(normalization))
{
    initialize();
}

CanonicalSpectralProjectionSpec::CanonicalSpectralProjectionSpec(CIEObserver observerValue,
    std::vector<float> parameters, TristimulusMethod methodValue, Illuminant illuminantValue,
    const ov::Chromaticity& whitePoint)
    : observer(observerValue)
    , observerParameters(std::move(parameters))
    , method(methodValue)
    , illuminant(illuminantValue)
    , illuminantNormalization(3)
{
    const float x = whitePoint[0];
    const float y = whitePoint[1];
    // Converts the chromaticity to XYZ with Y = 1, so y must not be zero. For x = 0.3127 and y =
    // 0.3290 this gives about 0.9505, 1 and 1.0891.
    illuminantNormalization << x / y, 1.0f, (1.0f - (x + y)) / y;
    initialize();
}

CanonicalSpectralProjectionSpec::CanonicalSpectralProjectionSpec(
    ov::SpectrumArray responses, ov::Spectrum light, ov::VectorXf normalization)
    : spectralResponses(std::move(responses))
    , lightSpectrum(std::move(light))
    , illuminantNormalization(std::move(normalization))
{
    // Without a method getEffectiveIlluminant() would answer E and the given light would be
    // ignored.
    if (!lightSpectrum.values.empty())
        method = TristimulusMethod(TristimulusMethod::Default);
    initialize();
}

// With the method left unset the effective illuminant is E, so the curves of the observer are used
// unweighted.
CanonicalSpectralProjectionSpecPtr CanonicalSpectralProjectionSpec::makeForObserver(int index)
{
    return boost::make_shared<const CanonicalSpectralProjectionSpec>(
        CIEObserver(static_cast<CIEObserver::value_type>(index)), std::vector<float> {},
        ov::SpectrumArray {}, TristimulusMethod {}, Illuminant {}, ov::Spectrum {},
        ov::VectorXf {});
}

// Built on the first call and shared by later ones; the language makes the initialization of a
// local static thread-safe.
const CanonicalSpectralProjectionSpecPtr& CanonicalSpectralProjectionSpec::getDefault()
{
    static const CanonicalSpectralProjectionSpecPtr standard
        = makeForObserver(CIEObserver::CIE1931_2Degree);
    return standard;
}

// Returns false for an incomplete or contradictory description. The two results are assigned only
// at the very end, so a failure leaves weightedResponses and hash as they were.
bool CanonicalSpectralProjectionSpec::initialize()
{
    if (!observer.isSet() && spectralResponses.values.rows() == 0)
        return false;
    // A method asks for weighting, which needs either a named illuminant or a spectrum of its own.
    if (method.isSet() && !illuminant.isSet() && lightSpectrum.values.empty())
        return false;
    // An empty normalization is allowed; otherwise it needs one value per channel.
    if (illuminantNormalization.size() != 0
        && static_cast<std::size_t>(illuminantNormalization.size()) != getNumChannels())
        return false;
    ov::SpectrumArray weighted = getWeightedResponses().take();
    if (weighted.values.rows() == 0)
        return false;

    // The hash covers the effective observer and light curves before weighting, not how they were
    // specified. A named observer and an explicit copy of its curves can therefore get past the
    // hash test in sameEffectiveContent.
    std::size_t seed = 0;
    {
        const BorrowedOrOwned<ov::SpectrumArray> responses = getObserverResponses();
        hashSpectra(seed, responses->wavelengths, responses->values.data(),
            static_cast<std::size_t>(responses->values.size()));
    }
    {
        const BorrowedOrOwned<ov::Spectrum> light = getIlluminantSpectrum();
        hashSpectra(
            seed, detail::toVector(light->wavelengths), light->values.data(), light->values.size());
    }
    weightedResponses = std::move(weighted);
    hash = seed;
    return true;
}

// Custom responses hold one row per channel; a standard observer has three channels even though
// spectralResponses may be empty.
std::size_t CanonicalSpectralProjectionSpec::getNumChannels() const
{
    if (isStandardObserver(observer))
        return 3;
    return static_cast<std::size_t>(spectralResponses.values.rows());
}

// An unset method means no weighting, which is expressed as the equal-energy illuminant E,
// whatever the illuminant member holds.
Illuminant CanonicalSpectralProjectionSpec::getEffectiveIlluminant() const
{
    return method.isSet() ? illuminant : Illuminant(Illuminant::E);
}

bool CanonicalSpectralProjectionSpec::isStandardXYZ() const
{
    return observer == CIEObserver::CIE1931_2Degree && getEffectiveIlluminant() == Illuminant::E;
}

// Empty wavelengths ask for the curves on their own grid, others for curves resampled to them. A
// borrowed result refers to the spectralResponses member, so it must not outlive this object.
BorrowedOrOwned<ov::SpectrumArray> CanonicalSpectralProjectionSpec::getObserverResponses(
    const ov::VectorXf& wavelengths) const
{
    if (isStandardObserver(observer)) {
        ov::SpectrumArray table;
        switch (observer.value()) {
        case CIEObserver::CIE1931_2Degree:
            table = ov::getCIEXYZ_1931();
            break;
        case CIEObserver::CIE1960_10Degree:
            table = ov::getCIEXYZ_1960();
            break;
        // Takes every standard observer value that has no case of its own above.
        default:
            table = ov::getCIEXYZ_2006();
            break;
        }
        if (wavelengths.size() > 0)
            ov::resample(table, wavelengths);
        return BorrowedOrOwned<ov::SpectrumArray>::own(std::move(table));
    }
    if (wavelengths.size() > 0 && spectralResponses.values.rows() > 0)
        return BorrowedOrOwned<ov::SpectrumArray>::own(
            ov::resampled(spectralResponses, wavelengths));
    return BorrowedOrOwned<ov::SpectrumArray>::borrow(spectralResponses);
}

BorrowedOrOwned<ov::Spectrum> CanonicalSpectralProjectionSpec::getIlluminantSpectrum(
    const ov::VectorXf& wavelengths) const
{
    const Illuminant effective = getEffectiveIlluminant();
    if (effective.isSet() && effective.value() != unknownIlluminantValue) {
        ov::Spectrum spectrum;
        // The qualified name is needed because the member function of the same name hides the free
        // one.
        lumf::resource::getIlluminantSpectrum(effective, wavelengths, spectrum);
        return BorrowedOrOwned<ov::Spectrum>::own(std::move(spectrum));
    }
    if (wavelengths.size() > 0 && !lightSpectrum.values.empty())
        return BorrowedOrOwned<ov::Spectrum>::own(ov::resampled(lightSpectrum, wavelengths));
    return BorrowedOrOwned<ov::Spectrum>::borrow(lightSpectrum);
}

// Multiplies the observer curves by the light. With illuminant E they are returned as they are,
// since a constant spectrum does not change their shape.
BorrowedOrOwned<ov::SpectrumArray> CanonicalSpectralProjectionSpec::getWeightedResponses(
    const ov::VectorXf& wavelengths) const
{
    if (getEffectiveIlluminant() == Illuminant::E)
        return getObserverResponses(wavelengths);
    ov::SpectrumArray responses = getObserverResponses(wavelengths).take();
    if (responses.values.rows() == 0)
        return BorrowedOrOwned<ov::SpectrumArray>::own(std::move(responses));
    ov::Spectrum light = getIlluminantSpectrum(wavelengths).take();
    // An empty result tells initialize() that the weighting is impossible.
    if (light.values.empty())
        return BorrowedOrOwned<ov::SpectrumArray>::own(ov::SpectrumArray {});
    // With given wavelengths both sets are already sampled on the same grid. On their own grids
    // they may differ, and the product below needs matching columns.
    if (wavelengths.size() == 0)
        detail::bringToCommonWavelengths(responses, light);
    const ov::RowVectorXf weights = detail::toVector(light.values).transpose();
    // Each column is one wavelength, so every channel is scaled by the light at that wavelength: a
    // row (0.2, 0.5) under light (2, 4) becomes (0.4, 2).
    responses.values.array().rowwise() *= weights.array();
    return BorrowedOrOwned<ov::SpectrumArray>::own(std::move(responses));
}

MatrixXdR CanonicalSpectralProjectionSpec::normalizeIntegrationMatrix(
    const MatrixXdR& integration) const
{
    MatrixXdR normalized = integration;
    const Eigen::Index columns = integration.cols();
    // Brings each channel to its own target sum: a column that sums to 50 with a target of 0.95 is
    // scaled by 0.019.
    if (illuminantNormalization.size() == columns && columns > 0) {
        const Eigen::RowVectorXd sums = integration.colwise().sum();
        for (Eigen::Index j = 0; j < columns; ++j)
            normalized.col(j) *= static_cast<double>(illuminantNormalization[j]) / sums[j];
    } else if (observer.isSet() && columns == 3) {
        // One common factor makes the second column, Y, sum to 1 and keeps the ratios between the
        // three channels.
        normalized /= integration.col(1).sum();
    } else {
        // Makes the column sums average 1: four channels with a total of 200 are scaled by 0.02,
        // which leaves a total of 4.
        normalized *= static_cast<double>(columns) / integration.sum();
    }
    return normalized;
}

ov::ColorTransformPtr CanonicalSpectralProjectionSpec::makeTransformFromWavelengths(
    const ov::VectorXf& wavelengths, const ov::MatrixColorTransformPtr& target) const
{
    return makeIntegration(*this, wavelengths, target);
}

// Mode 0 integrates directly on the given wavelengths. Other modes first resample the spectra to a
// grid shared with the weighted responses and integrate there; mode 2 also passes a tolerance of 1
// to the choice of that grid.
ov::ColorTransformPtr CanonicalSpectralProjectionSpec::makeTransformFromSpectral(
    const ov::VectorXf& wavelengths, int mode, const ov::MatrixColorTransformPtr& target) const
{
    if (mode == 0)
        return makeTransformFromWavelengths(wavelengths, target);
    if (weightedResponses.values.rows() == 0)
        return {};
    std::optional<ov::WavelengthInterval> tolerance;
    if (mode == 2)
        tolerance = ov::WavelengthInterval(1.0f);
    const ov::VectorXf common
        = ov::getCommonWavelengths(wavelengths, weightedResponses.wavelengths, tolerance);
    const ov::ColorTransformPtr resampler
        = ov::ColorTransform::makeSpectralToSpectral(wavelengths, common);
    // Has to be built for the common grid, because its input is the output of the resampler.
    const ov::MatrixColorTransformPtr integration = makeIntegration(*this, common, target);
    if (!resampler || !integration)
        return {};
    return resampler->makeComposedWith(resampler, integration);
}

// Compares the members as they were given. An unset method and an explicit Default with illuminant
// E differ here, although describesSame() can treat them as the same.
bool CanonicalSpectralProjectionSpec::isIdentical(
    const CanonicalSpectralProjectionSpec& other) const
{
    return hash == other.hash && observer == other.observer
        && observerParameters == other.observerParameters
        && detail::exactlyEqual(spectralResponses, other.spectralResponses)
        && method == other.method && illuminant == other.illuminant
        && lightSpectrum == other.lightSpectrum;
}

bool CanonicalSpectralProjectionSpec::describesSame(
    const CanonicalSpectralProjectionSpec& other) const
{
    return sameEffectiveContent(*this, other, detail::exactlyEqual, spectraEqual);
}

// The hashes still have to agree first, so the comparison by detail::equivalent is not reached for
// specifications whose hashes differ.
bool CanonicalSpectralProjectionSpec::isEquivalent(
    const CanonicalSpectralProjectionSpec& other) const
{
    return sameEffectiveContent(*this, other, detail::equivalent, detail::equivalent);
}

} // namespace lumf::resource

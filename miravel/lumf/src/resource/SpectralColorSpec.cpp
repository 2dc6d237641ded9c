/*
 * Implements a colour spec whose channels are samples at a list of wavelengths, one channel per
 * wavelength. Conversions are dispatched twice: the source hands its wavelengths to the target,
 * and the target builds the transform. If the target is spectral as well, the call ends in
 * makeTransformFromSpectral here, which resamples from one list to the other. Comparison is exact
 * or tolerant, and a spec of another kind never matches.
 */
#include <lumf/resource/SpectralColorSpec.h>

#include <lumf/resource/SpectralProjectionSpec.h>

#include <ov/color/ColorTransform.h>

namespace lumf::resource {

namespace {

const SpectralColorSpec* asSpectral(const ColorSpec& spec)
{
    return dynamic_cast<const SpectralColorSpec*>(&spec);
}

} // namespace

SpectralColorSpec::SpectralColorSpec(std::string specName, const ov::VectorXf& wavelengthList)
    : ColorSpec(std::move(specName))
    , wavelengths(wavelengthList)
{
}

SpectralColorSpec::SpectralColorSpec(std::string specName, const std::vector<float>& wavelengthList)
    : ColorSpec(std::move(specName))
    , wavelengths(Eigen::Map<const ov::VectorXf>(
          wavelengthList.data(), Eigen::Index(wavelengthList.size())))
{
}

bool SpectralColorSpec::isValid() const
{
    // Without wavelengths the spec would have no channels.
    return wavelengths.size() > 0;
}

bool SpectralColorSpec::isCanonical(bool) const
{
    return true;
}

bool SpectralColorSpec::isSpectral() const
{
    return true;
}

bool SpectralColorSpec::mayYieldNegativeValues() const
{
    return false;
}

std::size_t SpectralColorSpec::getNumChannels() const
{
    return std::size_t(wavelengths.size());
}

bool SpectralColorSpec::isSupportedByVersion(const LumfVersion& version, std::wstring* reason) const
{
    const LumfVersion required = requiredVersionForSpectral();
    // The required version itself passes. `reason` is optional and is written only on refusal.
    if (!(version < required))
        return true;
    if (reason)
        *reason = L"Lumf " + version.toString(true)
            + L" does not support spectral color specs (requires version " + required.toString(true)
            + L").";
    return false;
}

bool SpectralColorSpec::getMinimumVersion(LumfVersion& version) const
{
    version = requiredVersionForSpectral();
    return true;
}

ColorSpecPtr SpectralColorSpec::canonicalize(const ov::SpectrumArray&, int, bool) const
{
    // Already canonical, so the spec returns itself and the arguments play no part.
    return self();
}

ov::ColorTransformPtr SpectralColorSpec::makeTransformToProjection(
    const SpectralProjectionSpec& target, unsigned mode) const
{
    // The projection's overload takes the mode as a signed int, hence the cast.
    return target.makeTransformFromSpectral(wavelengths, int(mode));
}

ov::ColorTransformPtr SpectralColorSpec::makeTransformTo(
    const ColorSpec& target, unsigned mode, bool) const
{
    return target.makeTransformFromSpectral(wavelengths, mode);
}

ov::ColorTransformPtr SpectralColorSpec::makeTransformFromSpectral(
    const ov::VectorXf& wavelengthList, unsigned) const
{
    // Here this spec is the target, so its own wavelengths come second; makeTransformToSpectral
    // passes them first.
    return ov::ColorTransform::makeSpectralToSpectral(wavelengthList, wavelengths);
}

ov::ColorTransformPtr SpectralColorSpec::makeTransformToSpectral(
    const ov::VectorXf& wavelengthList) const
{
    return ov::ColorTransform::makeSpectralToSpectral(wavelengths, wavelengthList);
}

bool SpectralColorSpec::isIdentical(const ColorSpec& other) const
{
    const SpectralColorSpec* spectral = asSpectral(other);
    // Element-wise ==, so that a NaN makes the lists differ.
    return spectral && spectral->wavelengths.size() == wavelengths.size()
        && (spectral->wavelengths.array() == wavelengths.array()).all();
}

bool SpectralColorSpec::describesSame(const ColorSpec& other) const
{
    return isIdentical(other);
}

bool SpectralColorSpec::isEquivalent(const ColorSpec& other) const
{
    const SpectralColorSpec* spectral = asSpectral(other);
    // The sizes must agree before the subtraction below, which is defined only for vectors of
    // equal length.
    if (!spectral || spectral->wavelengths.size() != wavelengths.size())
        return false;
    // Eigen's isApprox at single precision, which also holds for two empty lists.
    constexpr float tolerance = 1e-5f * 1e-5f;
    // Both sides are squared, hence the squared tolerance. For the single wavelength 500 the limit
    // is 1e-10 x 250000 = 2.5e-5: 500.004 passes with 1.6e-5, 500.01 fails with 1e-4.
    const float difference = (spectral->wavelengths - wavelengths).squaredNorm();
    return difference
        <= tolerance * std::min(spectral->wavelengths.squaredNorm(), wavelengths.squaredNorm());
}

} // namespace lumf::resource

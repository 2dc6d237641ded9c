/*
 * Describes colours stored as samples of a spectrum and plugs them into the general `ColorSpec`
 * interface, so that code holding only the base type can query, compare and convert them. The
 * wavelength list gives each channel its meaning; conversions are handed out as transform objects,
 * towards a projection, another specification or a different wavelength sampling, and from such a
 * sampling back.
 */
#pragma once

// Apart from ColorSpec.h because its wavelengths are an Eigen vector: only
// the code that reads them pays for Eigen.

#include <lumf/resource/ColorSpec.h>

#include <ov/color/EigenTypes.h>

#include <string>
#include <vector>

namespace lumf::resource {

/// Channel values are spectral samples, one per wavelength.
class SpectralColorSpec final : public ColorSpec {
public:
    // Entries pair with channels: with 400, 500 and 600 a value has three channels. Changing the
    // list changes what existing channel values mean.
    ov::VectorXf wavelengths;

    SpectralColorSpec(std::string specName, const ov::VectorXf& wavelengthList);
    SpectralColorSpec(std::string specName, const std::vector<float>& wavelengthList);

    bool isValid() const override;
    bool isCanonical(bool strict) const override;
    bool isSpectral() const override;
    bool mayYieldNegativeValues() const override;
    std::size_t getNumChannels() const override;
    bool isSupportedByVersion(const LumfVersion& version, std::wstring* reason) const override;
    bool getMinimumVersion(LumfVersion& version) const override;
    ColorSpecPtr canonicalize(
        const ov::SpectrumArray& examples, int trainingSetKind, bool force) const override;
    ov::ColorTransformPtr makeTransformToProjection(
        const SpectralProjectionSpec& target, unsigned mode) const override;
    ov::ColorTransformPtr makeTransformTo(
        const ColorSpec& target, unsigned mode, bool canonicalizeIfNeeded) const override;
    // Here `wavelengthList` is the sampling of the incoming spectra, not this object's own
    // `wavelengths`.
    ov::ColorTransformPtr makeTransformFromSpectral(
        const ov::VectorXf& wavelengthList, unsigned mode) const override;
    ov::ColorTransformPtr makeTransformToSpectral(
        const ov::VectorXf& wavelengthList) const override;
    // `other` can be another kind of specification, so its type must be settled before its
    // wavelengths are compared; the next two comparisons share this.
    bool isIdentical(const ColorSpec& other) const override;
    bool describesSame(const ColorSpec& other) const override;
    bool isEquivalent(const ColorSpec& other) const override;
    bool writeToNode(LumfBaseNode* colorSpecNode) const;
};

} // namespace lumf::resource

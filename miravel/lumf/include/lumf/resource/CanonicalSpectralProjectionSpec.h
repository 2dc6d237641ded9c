#pragma once

#include <lumf/resource/BorrowedOrOwned.h>
#include <lumf/resource/ColorSpecEnumerations.h>
#include <lumf/resource/SpectralSolver.h>

#include <ov/color/ColorFwd.h>
#include <ov/color/Colorimetry.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace lumf {
class LumfBaseNode;
struct LumfVersion;
} // namespace lumf

namespace lumf::resource {

class CanonicalSpectralProjectionSpec;
using CanonicalSpectralProjectionSpecPtr = boost::shared_ptr<const CanonicalSpectralProjectionSpec>;

/// How a spectrum becomes canonical channel values: it is integrated against
/// response functions (a standard observer's colour-matching functions, or
/// explicit responses) weighted by an illuminant when a tristimulus method
/// is set.
///
/// A record is complete when its constructor returns (each one but the
/// empty constructor runs `initialize`; a failed initialisation leaves
/// `weightedResponses` empty and `hash` 0). It is then shared through
/// pointers to const and never changed, so any number of threads may read
/// it. The shared default lives in a function-local static. Nothing here
/// throws errors of its own; errors of the colour library pass through.
class CanonicalSpectralProjectionSpec final {
public:
    /// None: channels from `spectralResponses`; the unknown value (3) too.
    CIEObserver observer;
    /// Observer-specific parameters; never stored in files.
    std::vector<float> observerParameters;
    /// One response per channel; used when no standard observer is set.
    ov::SpectrumArray spectralResponses;
    /// Set for reflectance specifications: spectra are integrated under the
    /// illuminant.
    TristimulusMethod method;
    /// Consulted only while `method` is set.
    Illuminant illuminant;
    /// The light used when the effective illuminant is none or unknown.
    ov::Spectrum lightSpectrum;
    /// Empty, or one target value per channel for the integrated weighted
    /// responses.
    ov::VectorXf illuminantNormalization;

    /// Derived: the observer responses times the illuminant spectrum.
    ov::SpectrumArray weightedResponses;
    /// Derived from the quantised responses and illuminant spectrum; agrees
    /// with `isEquivalent`. 0 until computed.
    std::uint64_t hash = 0;

    CanonicalSpectralProjectionSpec() = default;
    CanonicalSpectralProjectionSpec(CIEObserver observerValue, std::vector<float> parameters,
        ov::SpectrumArray responses, TristimulusMethod methodValue, Illuminant illuminantValue,
        ov::Spectrum light, ov::VectorXf normalization);
    /// Normalised to the white point (x, y): (x/y, 1, (1 - x - y)/y).
    CanonicalSpectralProjectionSpec(CIEObserver observerValue, std::vector<float> parameters,
        TristimulusMethod methodValue, Illuminant illuminantValue,
        const ov::Chromaticity& whitePoint);
    /// Explicit responses; method "Default" when the light has values.
    CanonicalSpectralProjectionSpec(
        ov::SpectrumArray responses, ov::Spectrum light, ov::VectorXf normalization);

    /// A shared record of just the observer of that index (none outside 0..2).
    static CanonicalSpectralProjectionSpecPtr makeForObserver(int index);
    /// CIE 1931 2° without method: canonical values are CIE XYZ.
    static const CanonicalSpectralProjectionSpecPtr& getDefault();

    /// @name Storage in a colour-spec node (built with the material-file layer)
    /// @{
    /// The record a colour-spec node describes; null for a null node. A
    /// record that cannot project is returned too, after a warning.
    static CanonicalSpectralProjectionSpecPtr fromNode(const LumfBaseNode* colorSpecNode);
    /// Writes observer, method, illuminant and the spectra; false for a null
    /// node or when a child cannot be had (read-only file).
    bool writeToNode(LumfBaseNode* colorSpecNode, bool invalidateCache) const;
    /// @}

    /// Whether files of `version` can hold the record (the version only
    /// enters the reason). `reason`, when given, receives why not, or what
    /// is dropped when written. Built with the material-file layer.
    bool isSupportedByVersion(const LumfVersion& version, std::wstring* reason) const;

    /// Derives `weightedResponses` and `hash`; false when the record cannot
    /// project (no responses, a method without light, a normalisation of the
    /// wrong length).
    bool initialize();

    std::size_t getNumChannels() const;
    /// `illuminant` while a method is set, otherwise E.
    Illuminant getEffectiveIlluminant() const;
    /// CIE 1931 2° under E: the canonical values are CIE XYZ.
    bool isStandardXYZ() const;

    /// @name Spectra at the given wavelengths (their own when none are given)
    /// @{
    BorrowedOrOwned<ov::SpectrumArray> getObserverResponses(
        const ov::VectorXf& wavelengths = {}) const;
    BorrowedOrOwned<ov::Spectrum> getIlluminantSpectrum(const ov::VectorXf& wavelengths = {}) const;
    BorrowedOrOwned<ov::SpectrumArray> getWeightedResponses(
        const ov::VectorXf& wavelengths = {}) const;
    /// @}

    /// Scales an integration matrix (one row per wavelength, one column per
    /// channel) to the normalisation targets; with a standard observer and 3
    /// columns so that a perfect reflector has Y = 1; otherwise so that the
    /// column sums average 1.
    MatrixXdR normalizeIntegrationMatrix(const MatrixXdR& integration) const;

    /// Spectra sampled at `wavelengths` to canonical values, followed by
    /// `target` (may be empty); empty without weighted responses or when
    /// `target` does not fit.
    ov::ColorTransformPtr makeTransformFromWavelengths(
        const ov::VectorXf& wavelengths, const ov::MatrixColorTransformPtr& target) const;
    /// Mode 0 as `makeTransformFromWavelengths`; other modes first resample the
    /// spectra to the wavelengths common with the responses (mode 2 on a 1 nm
    /// grid).
    ov::ColorTransformPtr makeTransformFromSpectral(
        const ov::VectorXf& wavelengths, int mode, const ov::MatrixColorTransformPtr& target) const;

    /// @name Comparisons (all require equal hashes)
    /// @{
    /// Every stored field but the normalisation exactly equal.
    bool isIdentical(const CanonicalSpectralProjectionSpec& other) const;
    /// The effective observers and illuminants exactly equal.
    bool describesSame(const CanonicalSpectralProjectionSpec& other) const;
    /// As `describesSame`, spectra compared after quantisation.
    bool isEquivalent(const CanonicalSpectralProjectionSpec& other) const;
    /// @}
};

} // namespace lumf::resource

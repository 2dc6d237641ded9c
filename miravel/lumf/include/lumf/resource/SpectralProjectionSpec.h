#pragma once

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/ColorFwd.h>
#include <ov/color/Colorimetry.h>

#include <boost/shared_ptr.hpp>

#include <vector>

namespace lumf::resource {

class SpectralProjectionSpec;
using SpectralProjectionSpecPtr = boost::shared_ptr<const SpectralProjectionSpec>;

/// The spectral projection of a colour space: a canonical projection plus
/// the linear transform from the space's own channel values to the
/// canonical values (row vectors: canonical = channels · matrix), given as a
/// matrix or by the chromaticities of three primaries and a white point.
///
/// A record is complete when its constructor returns (`initialize` has run;
/// `isValid` tells whether it succeeded). It is shared through pointers to
/// const and never changed; the canonical record is shared too. Any number
/// of threads may read it. The shared XYZ and sRGB projections live in
/// function-local statics. Nothing here throws errors of its own; an
/// XYZ matrix that contradicts the chromaticities is dropped with the
/// warning "XYZ color matrix of Lumf color spec inconsistent with
/// chromaticity specification. Ignored." on the "Lumf" channel.
class SpectralProjectionSpec final {
public:
    /// Never null in a constructed record.
    CanonicalSpectralProjectionSpecPtr canonical;
    /// Empty, or red, green and blue primary and the white point.
    std::vector<ov::Chromaticity> chromaticities;
    /// The space's channel values to canonical values.
    ov::MatrixColorTransformPtr linearTransform;
    /// Canonical values to the space's channel values; set by `initialize`.
    ov::MatrixColorTransformPtr inverseTransform;

    SpectralProjectionSpec(
        CanonicalSpectralProjectionSpecPtr canonicalSpec, ov::MatrixColorTransformPtr transform);
    SpectralProjectionSpec(CanonicalSpectralProjectionSpecPtr canonicalSpec,
        const ov::Chromaticity& red, const ov::Chromaticity& green, const ov::Chromaticity& blue,
        const ov::Chromaticity& white, ov::MatrixColorTransformPtr transform);

    static SpectralProjectionSpecPtr create(
        CanonicalSpectralProjectionSpecPtr canonicalSpec, ov::MatrixColorTransformPtr transform);
    /// CIE XYZ through an RGB-to-XYZ matrix (column vectors, as
    /// `ov::conversion_to_XYZ` gives it).
    static SpectralProjectionSpecPtr fromTransformMatrix(const ov::ColorMatrix& rgbToXyz);
    /// CIE XYZ through the space's chromaticities, and its matrix when
    /// `useMatrix`.
    static SpectralProjectionSpecPtr fromTrichromaticSpace(
        const TrichromaticSpace& space, bool useMatrix);
    static const SpectralProjectionSpecPtr& XYZ();
    static const SpectralProjectionSpecPtr& sRGB_EqualEnergy();

    /// @name Storage in a colour-spec node (built with the material-file layer)
    /// @{
    /// The projection a colour-spec node describes; `xyzTransform` is its
    /// stored XYZ colour matrix (may be empty), used for standard-XYZ
    /// projections. Null for a null node; a record that cannot project is
    /// returned too, after a warning.
    static SpectralProjectionSpecPtr fromNode(
        const LumfBaseNode* colorSpecNode, const ov::MatrixColorTransformPtr& xyzTransform);
    /// Writes the canonical record and the chromaticities (the linear
    /// transform is the caller's to store); false for a null node or when a
    /// child cannot be had.
    bool writeToNode(LumfBaseNode* colorSpecNode, bool invalidateCache) const;
    /// @}

    /// Whether files of `version` can hold the record (the version only
    /// enters the reason). `reason`, when given, receives why not, or what
    /// is dropped when written. Built with the material-file layer.
    bool isSupportedByVersion(const LumfVersion& version, std::wstring* reason) const;

    /// Settles the linear transform (chromaticities win over an inconsistent
    /// matrix) and derives its inverse; false when the chromaticities or the
    /// transform do not fit the channels or the transform is singular.
    bool initialize();

    std::size_t getNumChannels() const;
    bool isValid() const;
    bool hasChromaticities() const;

    /// Spectra sampled at `wavelengths` to the space's channel values; empty
    /// without an inverse transform.
    ov::ColorTransformPtr makeTransformFromWavelengths(const ov::VectorXf& wavelengths) const;
    ov::ColorTransformPtr makeTransformFromSpectral(
        const ov::VectorXf& wavelengths, int mode) const;

    /// @name Comparisons (the canonical records first, at the same level)
    /// @{
    bool isIdentical(const SpectralProjectionSpec& other) const;
    bool describesSame(const SpectralProjectionSpec& other) const;
    /// Chromaticities within 5e-5, or transforms within 1e-5 (relative).
    bool isEquivalent(const SpectralProjectionSpec& other) const;
    /// Both transforms set with exactly equal matrices.
    bool hasIdenticalTransform(const SpectralProjectionSpec& other) const;
    /// @}
};

} // namespace lumf::resource

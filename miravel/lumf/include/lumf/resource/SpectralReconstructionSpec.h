#pragma once

#include <lumf/resource/CanonicalSpectralProjectionSpec.h>

#include <ov/color/ColorFwd.h>
#include <ov/color/SpectrumArray.h>

#include <boost/shared_ptr.hpp>

#include <unordered_map>

namespace lumf::resource {

class SpectralReconstructionSpec;
using SpectralReconstructionSpecPtr = boost::shared_ptr<const SpectralReconstructionSpec>;

/// Hash of a canonical projection key: its quantised `hash`.
struct CanonicalProjectionKeyHash {
    std::size_t operator()(const CanonicalSpectralProjectionSpecPtr& key) const noexcept;
};

/// Key equality: the same record, or equivalent records.
struct CanonicalProjectionKeyEqual {
    bool operator()(const CanonicalSpectralProjectionSpecPtr& a,
        const CanonicalSpectralProjectionSpecPtr& b) const;
};

/// How canonical colour values become spectra again (the values c give the
/// spectrum c · basisSpectra.values), with ready-made transforms from the
/// canonical values into those of other canonical projections.
///
/// Created through boost::make_shared and published as a pointer to const;
/// the map is changed only while one thread builds the record, so published
/// records may be read from any thread. The shared empty and default
/// records live in function-local statics. `derive` lets the errors of
/// resampling and of the solver pass.
class SpectralReconstructionSpec final {
public:
    using DirectTransforms = std::unordered_map<CanonicalSpectralProjectionSpecPtr,
        ov::MatrixColorTransformPtr, CanonicalProjectionKeyHash, CanonicalProjectionKeyEqual>;

    /// One row per canonical channel; no rows: no reconstruction.
    ov::SpectrumArray basisSpectra;
    /// Keyed by any equivalent canonical projection.
    DirectTransforms directTransforms;
    /// Derived from the default training set only; replaced once example
    /// spectra exist, and never stored.
    bool isProvisional = false;

    SpectralReconstructionSpec(const ov::SpectrumArray& basis, bool provisional);

    /// No wavelengths, no rows, no direct transforms.
    static SpectralReconstructionSpecPtr getEmpty();
    /// Derived from the default canonical projection with the training set
    /// of kind 1: provisional, without direct transforms.
    static SpectralReconstructionSpecPtr getForDefaultProjection();
    /// The reconstruction of `canonical` over the example spectra (or the
    /// built-in training set of `trainingKind` when they have no rows), with
    /// a direct transform to CIE XYZ for trichromatic projections other than
    /// XYZ itself.
    static boost::shared_ptr<SpectralReconstructionSpec> derive(
        const CanonicalSpectralProjectionSpecPtr& canonical, const ov::SpectrumArray& examples,
        int trainingKind);

    /// Stores `transform` under `key` (or an equivalent key already present,
    /// which is kept); an existing entry is replaced only with `overwrite`.
    /// An empty transform or key is ignored.
    void addDirectTransform(const CanonicalSpectralProjectionSpecPtr& key,
        const ov::MatrixColorTransformPtr& transform, bool overwrite);
    /// The transform stored under an equivalent key, or empty.
    ov::MatrixColorTransformPtr findDirectTransform(
        const CanonicalSpectralProjectionSpecPtr& key) const;

    /// @name Storage in a colour-spec node (built with the material-file layer)
    /// @{
    /// The basis of the node's "ToSpectralMatrix" (none when it is missing or
    /// unreadable), not provisional; null for a null node.
    static boost::shared_ptr<SpectralReconstructionSpec> fromNode(
        const LumfBaseNode* colorSpecNode);
    /// Writes the basis unless it is empty or provisional; false for a null
    /// node or when "ToSpectralMatrix" cannot be had.
    bool writeToNode(LumfBaseNode* colorSpecNode, bool invalidateCache) const;
    /// @}

    /// Whether files of `version` can hold the record (the version only
    /// enters the reason). `reason`, when given, receives why not, or what
    /// is dropped when written. Built with the material-file layer.
    bool isSupportedByVersion(const LumfVersion& version, std::wstring* reason) const;

    /// `preTransform` (may be empty) into canonical values, then the basis
    /// resampled to `wavelengths`; empty without basis rows or when the
    /// pre-transform's outputs do not match them.
    std::shared_ptr<const ov::GenericMatrixColorTransform> makeTransformToSpectral(
        const ov::VectorXf& wavelengths, const ov::MatrixColorTransformPtr& preTransform) const;

    /// Whether the basis rows and every direct transform take `channels`
    /// inputs.
    bool matchesChannelCount(std::uint64_t channels) const;

    /// Bases equal (provisional or empty ones on both sides count as equal),
    /// and the same direct transforms under keys that describe the same.
    bool describesSame(const SpectralReconstructionSpec& other) const;
    /// As `describesSame`, keys compared as identical.
    bool isIdentical(const SpectralReconstructionSpec& other) const;
};

} // namespace lumf::resource

#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/NodeClassesFwd.h>
#include <lumf/resource/ColorSpecCacheEntry.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <ov/color/ColorFwd.h>
#include <ov/color/EigenFwd.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace lumf::resource {

class ColorSpec;
class NonSpectralColorSpec;
class SpectralProjectionSpec;
class SpectralReconstructionSpec;
using SpectralProjectionSpecPtr = boost::shared_ptr<const SpectralProjectionSpec>;
using SpectralReconstructionSpecPtr = boost::shared_ptr<const SpectralReconstructionSpec>;
using ColorSpecPtr = boost::shared_ptr<const ColorSpec>;
using NonSpectralColorSpecPtr = boost::shared_ptr<const NonSpectralColorSpec>;

/// What the channel values of a resource mean: spectral samples at listed
/// wavelengths (`SpectralColorSpec`) or the coordinates of a colour space
/// given by a spectral projection, optionally with a way back to spectra
/// (`NonSpectralColorSpec`).
///
/// Colour specifications are created owned by a boost::shared_ptr and never changed
/// afterwards, so any number of threads may share one; their records are
/// shared, never copied. The cache fields of the base are written only by
/// the file's cache. Operations that hand out the colour specification itself throw
/// boost::bad_weak_ptr ("tr1::bad_weak_ptr") when no shared pointer owns
/// it; transform builders return an empty pointer when no transform can be
/// made and throw nothing for missing data.
class ColorSpec : public ColorSpecCacheEntry {
public:
    std::string name;

    explicit ColorSpec(std::string specName);

    virtual bool isValid() const = 0;
    /// Whether the colour specification carries what conversions to other spaces need.
    virtual bool isCanonical(bool strict) const = 0;
    virtual bool isSpectral() const = 0;
    virtual bool mayYieldNegativeValues() const = 0;
    virtual std::size_t getNumChannels() const = 0;
    /// `reason`, when given, receives why files of `version` cannot hold it.
    virtual bool isSupportedByVersion(const LumfVersion& version, std::wstring* reason) const = 0;
    /// The lowest version that can hold the colour specification; false when none can.
    virtual bool getMinimumVersion(LumfVersion& version) const = 0;
    /// The colour specification with a reconstruction derived where it lacks one (itself
    /// when nothing is to be derived).
    virtual ColorSpecPtr canonicalize(
        const ov::SpectrumArray& examples, int trainingSetKind, bool force) const = 0;
    virtual ov::ColorTransformPtr makeTransformToProjection(
        const SpectralProjectionSpec& target, unsigned mode) const = 0;
    virtual ov::ColorTransformPtr makeTransformTo(
        const ColorSpec& target, unsigned mode, bool canonicalizeIfNeeded) const = 0;
    /// makeTransformTo into `target`; empty for a null target.
    ov::ColorTransformPtr transformTo(
        ColorSpecPtr target, unsigned mode, bool canonicalizeIfNeeded) const;
    /// Spectra at `wavelengths` to this colour specification's channel values.
    virtual ov::ColorTransformPtr makeTransformFromSpectral(
        const ov::VectorXf& wavelengths, unsigned mode) const = 0;
    /// This colour specification's channel values to spectra at `wavelengths`.
    virtual ov::ColorTransformPtr makeTransformToSpectral(
        const ov::VectorXf& wavelengths) const = 0;
    virtual bool isIdentical(const ColorSpec& other) const = 0;
    virtual bool describesSame(const ColorSpec& other) const = 0;
    virtual bool isEquivalent(const ColorSpec& other) const = 0;
    /// Writes the colour specification's content into a colour-spec node; false when a part
    /// cannot be written. Not virtual: the node storage lives in the
    /// material-file layer, above the colour specifications themselves.
    bool writeToNode(LumfBaseNode* colorSpecNode) const;

    /// A space given by its RGB-to-XYZ matrix (`isRgbToXyz`), or by a matrix
    /// into canonical CIE XYZ values.
    static ColorSpecPtr fromTrichromaticMatrix(
        const ov::ColorMatrix& matrix, bool isRgbToXyz, const std::string& specName);
    /// Named after the colour space when it has a name of its own.
    static ColorSpecPtr fromTrichromaticSpace(
        const TrichromaticSpace& space, bool useMatrix, const std::string& specName);
    static ColorSpecPtr makeSpectral(const ov::VectorXf& wavelengths, const std::string& specName);
    static ColorSpecPtr fromSpectralWavelengthList(
        const std::vector<float>& wavelengths, const std::string& specName);

    /// The built-in colour specifications, one object each for the whole process.
    static ColorSpecPtr sRGB_E();
    static ColorSpecPtr XYZ_E();
    static const NonSpectralColorSpecPtr& sharedSRGB_E();
    static const NonSpectralColorSpecPtr& sharedXYZ_E();

    /// 1.6.1: the first version holding spectral colour specifications.
    static LumfVersion requiredVersionForSpectral();

    /// @name Material files
    /// @{
    /// The colour specification of the colour-spec node at `key` (or `node`, when given)
    /// through the file's cache; non-spectral specifications are cached, canonicalised
    /// first when `canonicalize` is set. Null when there is no such node or
    /// its projection cannot be read.
    static ColorSpecPtr readFromFile(
        LumfFile* file, const std::string& key, LumfBaseNode* node, bool canonicalize);
    static ColorSpecPtr fromNode(LumfBaseNode* node, bool canonicalize);
    /// The colour-spec node holding the colour specification after writing it into the file
    /// for `version` (reusing a node that holds the same colour specification, numbering the
    /// name otherwise); null, after a warning, when the version cannot hold
    /// it, or when it cannot be written.
    LumfColorSpecNode* writeToFile(LumfFile* file, const LumfVersion& version) const;
    /// The column-vector matrix from `source` to the trichromatic `target`.
    /// Throws std::runtime_error "Only trichromatic color spaces supported"
    /// or "Cannot derive trichromatic color space matrix".
    static ov::ColorMatrix trichromaticMatrix(const ColorSpec& source, const ColorSpec& target);
    /// As `trichromaticMatrix` from the node's colour specification; the identity without a
    /// node or specification.
    static ov::ColorMatrix trichromaticMatrixFromNode(LumfBaseNode* node, const ColorSpec& target);
    /// @}

    /// Enters the colour specification into the file's colour-spec cache under `key`.
    void addToFileCache(LumfFile& file, const std::string& key) const;

protected:
    ColorSpecPtr self() const;
};

/// Channel values are coordinates of the colour space of `projection`;
/// `reconstruction` (never null, possibly the shared empty one) maps them
/// back to spectra.
class NonSpectralColorSpec final : public ColorSpec {
public:
    SpectralProjectionSpecPtr projection;
    SpectralReconstructionSpecPtr reconstruction;

    NonSpectralColorSpec(std::string specName, SpectralProjectionSpecPtr projectionSpec,
        SpectralReconstructionSpecPtr reconstructionSpec);
    NonSpectralColorSpec(std::string specName, SpectralProjectionSpecPtr projectionSpec);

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
    ov::ColorTransformPtr makeTransformFromSpectral(
        const ov::VectorXf& wavelengths, unsigned mode) const override;
    ov::ColorTransformPtr makeTransformToSpectral(const ov::VectorXf& wavelengths) const override;
    bool isIdentical(const ColorSpec& other) const override;
    bool describesSame(const ColorSpec& other) const override;
    bool isEquivalent(const ColorSpec& other) const override;
    bool writeToNode(LumfBaseNode* colorSpecNode) const;

    /// @name Canonicalising with defaults
    /// @{
    ColorSpecPtr canonicalize(int trainingSetKind) const;
    ColorSpecPtr canonicalize(const ov::SpectrumArray* examples, bool force) const;
    /// Canonical for the spectral data of `material` (may be null): derived
    /// over its example reflectance spectra, or over none when it has none.
    /// Reads the material's file, so it runs on the thread that owns it.
    /// Defined with the material-file layer, which reads those spectra.
    ColorSpecPtr canonicalizeForSpectrumNode(const LumfMaterialNode* material, bool force) const;
    /// @}

    ov::ColorTransformPtr makeTransformFromWavelengths(const ov::VectorXf& wavelengths) const;
};

} // namespace lumf::resource

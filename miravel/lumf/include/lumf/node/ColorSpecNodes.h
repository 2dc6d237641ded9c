#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/LumfRegularNode.h>
#include <lumf/resource/ColorSpecEnumerations.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Colour specifications and spectra. Like every node class they add no data:
// see LumfBaseNode for ownership and threads.

namespace lumf {

class LumfSpectrumNode;

/// Key "com.orvane.ColorSpec".
class LumfColorSpecNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }
};

/// Key "com.orvane.SpectralSpec".
class LumfSpectralSpecNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

/// Key "com.orvane.SpectrumArray".
class LumfSpectrumArrayNode final : public LumfRegularNode {
    LUMF_NODE_TYPE_KEY()
};

// --- colour-spec node content ---
//
// Reading and writing the parts of a colour-spec node. The functions take
// the colour-spec node (or, where named so, its spectral-spec child) and run
// on the thread that owns its file, like every node access. None throws
// errors of its own; writes on a read-only file are refused by the node
// layer (with its warning) and then report false or write nothing. Every
// `touch` flag first drops the file's cached colour-spec object of the node,
// so that it is rebuilt from the file.

/// Nine floats of a stored 3 × 3 colour matrix, row by row as stored (row i:
/// the outputs of input channel i).
using ColorMatrixValues = std::array<float, 9>;
/// A chromaticity (x, y).
using ChromaticityValues = std::array<float, 2>;

/// "Type" alone; an unreadable "Type" gives `fallback` when it is set,
/// otherwise "NonSpectral". An empty "Type" is unset.
resource::ColorSpecType readColorSpecTypeName(
    const LumfBaseNode& node, const resource::ColorSpecType& fallback = {});
/// As `readColorSpecTypeName`, except that colour specifications stamped below 1.6.1
/// have no "Type": a 1.6.0 one with a non-empty "Wavelengths" is spectral,
/// any other is not.
resource::ColorSpecType getColorSpecType(const LumfBaseNode& node);
/// 1.6.1 when "Type" says "Spectral", otherwise 1.0.0.
LumfVersion getColorSpecRequiredVersion(const LumfBaseNode& node);

/// Every matrix of "com.orvane.ColorMatrices" that reads as nine floats;
/// true when at least one was read.
bool readColorMatrices(const LumfBaseNode& node, std::map<std::string, ColorMatrixValues>& out);
/// Writes the matrix into "com.orvane.ColorMatrices" (created when missing).
/// False, writing nothing, when a matrix of that name exists and `overwrite`
/// is clear, or when the group cannot be had.
bool setColorMatrix(
    LumfBaseNode& node, const std::string& name, const float* values, bool overwrite, bool touch);
/// A 3 × 3 float dataset without data-type attributes in `matrices`.
void writeColorMatrix(LumfBaseNode& matrices, const std::string& name, const float* values);

/// @name Chromaticities: false when "com.orvane.Chromaticities" or the
/// dataset is missing or does not hold exactly two values.
/// @{
bool getRedPrimary(const LumfBaseNode& node, float* xy);
bool getGreenPrimary(const LumfBaseNode& node, float* xy);
bool getBluePrimary(const LumfBaseNode& node, float* xy);
bool getWhitePoint(const LumfBaseNode& node, float* xy);
/// Three pairs, red, green, blue, read in order up to the first failure.
bool getPrimaries(const LumfBaseNode& node, std::vector<std::pair<float, float>>& primaries);
/// False when the group cannot be had (read-only file).
bool setPrimaries(
    LumfBaseNode& node, const float* red, const float* green, const float* blue, bool touch);
bool setWhitePoint(LumfBaseNode& node, const float* whitePoint, bool touch);
/// @}

/// @name "com.orvane.TristimulusSpec": unset when the group or the dataset
/// is missing or empty. Setting the unset value removes the dataset.
/// @{
resource::Illuminant getTristimulusIlluminant(const LumfBaseNode& node);
resource::TristimulusMethod getTristimulusMethod(const LumfBaseNode& node);
resource::CIEObserver getTristimulusObserver(const LumfBaseNode& node);
void setTristimulusIlluminant(LumfBaseNode& node, const resource::Illuminant& value, bool touch);
void setTristimulusMethod(LumfBaseNode& node, const resource::TristimulusMethod& value, bool touch);
void setTristimulusObserver(LumfBaseNode& node, const resource::CIEObserver& value, bool touch);
/// @}

/// @name Children (null when missing and not created, or not of the class)
/// @{
/// "com.orvane.SpectralSpec", else the older "SpectralSpec".
LumfSpectralSpecNode* getSpectralSpec(const LumfBaseNode& node);
LumfSpectralSpecNode* getOrCreateSpectralSpec(LumfBaseNode& node, bool create, bool touch);
LumfSpectrumArrayNode* getToSpectralMatrix(const LumfBaseNode& node);
LumfSpectrumArrayNode* getOrCreateToSpectralMatrix(LumfBaseNode& node, bool create, bool touch);
/// On a spectral specification: "com.orvane.SpectralResponse".
LumfSpectrumArrayNode* getSpectralResponse(const LumfBaseNode& spectralSpec);
LumfSpectrumArrayNode* getOrCreateSpectralResponse(LumfBaseNode& spectralSpec, bool create);
/// On a spectral specification: "com.orvane.LightSpectrum".
LumfSpectrumNode* getLightSpectrum(const LumfBaseNode& spectralSpec);
LumfSpectrumNode* getOrCreateLightSpectrum(LumfBaseNode& spectralSpec, bool create);
LumfSpectrumArrayNode* getOrCreateSpectrumArrayChild(
    LumfBaseNode& node, const std::string& name, bool create);
/// @}

/// Writes a 32-bit float dataset of that shape (replacing one of the name)
/// without data-type attributes, as every float of a colour specification is stored;
/// false when the write is refused.
bool writeFloatArray(LumfBaseNode& node, const std::string& name, const float* values, int rank,
    const std::uint64_t* dims);

/// Drops the file's cached colour-spec object keyed by the node's path.
void invalidateCachedColorSpec(const LumfBaseNode& node);

} // namespace lumf

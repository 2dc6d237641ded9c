/*
 * Answers what a resource is (its size, rank, extents, precision and spectral nature) and reads
 * its values as scalars, vectors, spectra or textures. The base gives neutral answers, and each
 * node type overrides those for which it has data. Data nodes describe a stored array, while
 * uniform and colour nodes act as a single pixel whose values are its channels. Array reads go to
 * the stored datasets through a few shared helpers, so the node types differ mainly in which
 * dataset they name and where their wavelengths come from.
 */
#include <lumf/node/ResourceNodes.h>

#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/node/ColorSpecNodes.h>

#include <miravel/utils/Texture.h>

#include <ov/color/WavelengthGrid.h>

#include "StoredDataNames.h"
#include "TypeKeys.h"

#include <algorithm>

namespace lumf {

LUMF_DEFINE_NODE_TYPE_KEY(LumfDataNode, "Data")
LUMF_DEFINE_NODE_TYPE_KEY(LumfImageNode, "Image")
LUMF_DEFINE_NODE_TYPE_KEY(LumfJp2kCompressedDataNode, "Jp2kCompressedData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPcaCompressedDataNode, "PcaCompressedData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfUniformNode, "Uniform")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTrichromaticColorNode, "TrichromaticColor")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSpectrumNode, "Spectrum")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceCollectionNode, "ResourceCollection")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceEnumerationNode, "ResourceEnumeration")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMipMapNode, "MipMap")

namespace {

constexpr const char* kValues = "Values";
constexpr int kHalfKind = 6;

// `out` must have room for `count` floats; the callers here pass 3 for a vector and 1 for a
// scalar.
bool readExactly(const LumfBaseNode& node, const char* name, float* out, std::uint64_t count)
{
    return node.readFloatData(name, out, count);
}

bool isStoredAsHalf(const LumfBaseNode& node, const char* name)
{
    return node.getDataKind(name, true) == kHalfKind;
}

/// The element count of a rank-1 dataset for axis 0; nothing along others.
std::uint64_t vectorExtent(const LumfBaseNode& node, const char* name, std::uint64_t axis)
{
    return axis == 0 ? node.getDataSize(name) : 0;
}

/// One texture of 1 x 1 x 1 pixels holding the values as channels.
bool readValuesAsTexture(const LumfResourceNode& node, TextureList& textures)
{
    std::vector<float> values;
    if (!node.readValues(values))
        return false;
    // Reached only after the values are read, so a failure leaves the caller's list untouched.
    // Five values give one pixel with 5 channels.
    textures.resize(1);
    textures[0].resize({ 1, 1, 1, values.size() });
    std::copy(values.begin(), values.end(), textures[0].getData());
    return true;
}

/// The "Wavelengths" of `node`. Spectra are interpolated between
/// neighbouring wavelengths, so a list that does not strictly ascend with
/// finite values is no wavelength grid: it reads as none.
bool readWavelengthGrid(const LumfBaseNode& node, std::vector<float>& out)
{
    // The order matters: the check looks at what the read has just put into `out`. 400, 500, 500
    // is rejected because of the repeated value. A rejected list is still in `out`, so callers
    // must go by the result.
    return readArrayAttribute(node, kWavelengths, out) && ov::isStrictlyAscending(out);
}

} // namespace

// --- the resource base: neutral answers -----------------------------------------------

bool LumfResourceNode::isSpatiallyVarying() const
{
    return false;
}

// The base knows no size, so the caller's default comes back, here and for the height and the
// millimetre sizes. Uniform and colour nodes instead ignore the default and answer 1 pixel and 0
// mm.
std::uint32_t LumfResourceNode::getWidthPixel(std::uint32_t defaultValue, bool) const
{
    return defaultValue;
}

std::uint32_t LumfResourceNode::getHeightPixel(std::uint32_t defaultValue, bool) const
{
    return defaultValue;
}

float LumfResourceNode::getWidthMM(float defaultValue, bool) const
{
    return defaultValue;
}

float LumfResourceNode::getHeightMM(float defaultValue, bool) const
{
    return defaultValue;
}

// The base's direct reads, from here on, return false and leave their outputs as they were, so a
// caller may try one form of read after another.
bool LumfResourceNode::readVec3(float*) const
{
    return false;
}

bool LumfResourceNode::readSpectrum(std::vector<float>&, std::vector<float>&) const
{
    return false;
}

// Without wavelengths of its own, a resource takes those of its colour spec, and only when it is a
// spectral colour resource. A spectrum node overrides this with its own list.
bool LumfResourceNode::readWavelengths(std::vector<float>& out) const
{
    return readColorSpecWavelengths(out);
}

bool LumfResourceNode::isSpectral() const
{
    return isSpectralColorResource();
}

std::uint64_t LumfResourceNode::getResourceRank() const
{
    return 0;
}

std::uint64_t LumfResourceNode::getResourceExtent(std::uint64_t) const
{
    return 0;
}

bool LumfResourceNode::readTexture(ov::Image<float>&, int, bool) const
{
    return false;
}

bool LumfResourceNode::readScalar(float&) const
{
    return false;
}

bool LumfResourceNode::readValues(std::vector<float>&) const
{
    return false;
}

bool LumfResourceNode::readTextures(TextureList&, bool) const
{
    return false;
}

// -1 is the base's answer for no particular kind; the overrides below return 1, 3, 4 and 5, so
// each of them can be told from the base.
int LumfResourceNode::getResourceKind() const
{
    return -1;
}

bool LumfResourceNode::isHalfPrecision() const
{
    return false;
}

// --- data nodes -----------------------------------------------------------------------

bool LumfDataNode::isSpatiallyVarying() const
{
    return true;
}

bool LumfDataNode::readVec3(float out[3]) const
{
    return readExactly(*this, kData, out, 3);
}

bool LumfDataNode::isSpectral() const
{
    return isSpectralColorResource();
}

std::uint64_t LumfDataNode::getResourceRank() const
{
    // A negative rank is raised to 0 before the cast; cast directly, -1 would become the largest
    // 64-bit value.
    return std::uint64_t(std::max(getDataRank(kData), 0));
}

std::uint64_t LumfDataNode::getResourceExtent(std::uint64_t axis) const
{
    std::vector<std::uint64_t> shape;
    // An axis past the rank has extent 0: with the shape 4, 8, 3, axis 2 gives 3 and axis 3 gives
    // 0.
    if (!getDataShape(kData, shape) || axis >= shape.size())
        return 0;
    return shape[axis];
}

bool LumfDataNode::readScalar(float& out) const
{
    return readExactly(*this, kData, &out, 1);
}

bool LumfDataNode::readTextures(TextureList& textures, bool flattenExtraAxes) const
{
    // The list is cut to one texture before the read, so it holds one entry even when the read
    // fails.
    textures.resize(1);
    return readTexture(textures[0], 0, flattenExtraAxes);
}

int LumfDataNode::getResourceKind() const
{
    return 1;
}

bool LumfDataNode::isHalfPrecision() const
{
    return isStoredAsHalf(*this, kData);
}

// --- uniform node ---------------------------------------------------------------------

std::uint32_t LumfUniformNode::getWidthPixel(std::uint32_t, bool) const
{
    return 1;
}

std::uint32_t LumfUniformNode::getHeightPixel(std::uint32_t, bool) const
{
    return 1;
}

float LumfUniformNode::getWidthMM(float, bool) const
{
    return 0.0f;
}

float LumfUniformNode::getHeightMM(float, bool) const
{
    return 0.0f;
}

bool LumfUniformNode::setWidthMM(float)
{
    // A uniform has no extent to store, so size setters refuse with false and getWidthMM keeps
    // answering 0.
    return false;
}

bool LumfUniformNode::setHeightMM(float)
{
    return false;
}

ImageOrigin LumfUniformNode::getTextureOrigin(ImageOrigin, bool) const
{
    // A value-initialised origin is returned in place of the caller's default, since one pixel has
    // no orientation.
    return {};
}

bool LumfUniformNode::setTextureOrigin(ImageOrigin)
{
    return false;
}

bool LumfUniformNode::readVec3(float out[3]) const
{
    return readExactly(*this, kData, out, 3);
}

bool LumfUniformNode::readSpectrum(
    std::vector<float>& wavelengths, std::vector<float>& values) const
{
    // The two halves live apart: the wavelengths in the colour spec that applies, found with the
    // default allowed, and the values in this node's own data. A uniform that is no spectral
    // colour resource has no spectrum, whatever its data holds.
    if (!isSpectralColorResource())
        return false;
    const LumfColorSpecNode* colorSpec = getColorSpecNode(*this, false);
    return colorSpec && readWavelengthGrid(*colorSpec, wavelengths)
        && readArrayAttribute(*this, kData, values);
}

// The values form one axis, so the rank is 1 even for a single value, and the extent of axis 0 is
// their count.
std::uint64_t LumfUniformNode::getResourceRank() const
{
    return 1;
}

std::uint64_t LumfUniformNode::getResourceExtent(std::uint64_t axis) const
{
    return vectorExtent(*this, kData, axis);
}

bool LumfUniformNode::readScalar(float& out) const
{
    return readExactly(*this, kData, &out, 1);
}

bool LumfUniformNode::readValues(std::vector<float>& out) const
{
    return readArrayAttribute(*this, kData, out);
}

// The flag is ignored: the values already form a single channel axis, so there are no extra axes
// to flatten.
bool LumfUniformNode::readTextures(TextureList& textures, bool) const
{
    return readValuesAsTexture(*this, textures);
}

int LumfUniformNode::getResourceKind() const
{
    return 3;
}

bool LumfUniformNode::isHalfPrecision() const
{
    return isStoredAsHalf(*this, kData);
}

// --- colour nodes ---------------------------------------------------------------------

std::uint32_t LumfColorNode::getWidthPixel(std::uint32_t, bool) const
{
    return 1;
}

std::uint32_t LumfColorNode::getHeightPixel(std::uint32_t, bool) const
{
    return 1;
}

float LumfColorNode::getWidthMM(float, bool) const
{
    return 0.0f;
}

float LumfColorNode::getHeightMM(float, bool) const
{
    return 0.0f;
}

bool LumfColorNode::setWidthMM(float)
{
    return false;
}

bool LumfColorNode::setHeightMM(float)
{
    return false;
}

ImageOrigin LumfColorNode::getTextureOrigin(ImageOrigin, bool) const
{
    return {};
}

bool LumfColorNode::setTextureOrigin(ImageOrigin)
{
    return false;
}

std::uint64_t LumfColorNode::getResourceRank() const
{
    return 1;
}

bool LumfTrichromaticColorNode::readVec3(float out[3]) const
{
    return readExactly(*this, kValues, out, 3);
}

// A fixed answer, so a spectral colour spec that applies to the node does not make its three
// values a spectrum.
bool LumfTrichromaticColorNode::isSpectral() const
{
    return false;
}

std::uint64_t LumfTrichromaticColorNode::getResourceExtent(std::uint64_t axis) const
{
    return axis == 0 ? 3 : 0;
}

bool LumfTrichromaticColorNode::readTexture(ov::Image<float>& image, int, bool) const
{
    // The values go into a local array first, so `image` is resized only after a successful read
    // and otherwise keeps its content.
    float values[3];
    if (!readVec3(values))
        return false;
    image.resize({ 1, 1, 1, 3 });
    std::copy(values, values + 3, image.getData());
    return true;
}

bool LumfTrichromaticColorNode::readValues(std::vector<float>& out) const
{
    return readArrayAttribute(*this, kValues, out);
}

bool LumfTrichromaticColorNode::readTextures(TextureList& textures, bool flattenExtraAxes) const
{
    textures.resize(1);
    return readTexture(textures[0], 0, flattenExtraAxes);
}

int LumfTrichromaticColorNode::getResourceKind() const
{
    return 4;
}

bool LumfTrichromaticColorNode::isHalfPrecision() const
{
    return isStoredAsHalf(*this, kValues);
}

// Unlike a uniform, a spectrum carries its own wavelengths, so neither a colour spec nor the
// parameter type is consulted. The values are read only after the wavelengths have passed as a
// grid.
bool LumfSpectrumNode::readSpectrum(
    std::vector<float>& wavelengths, std::vector<float>& values) const
{
    return readWavelengthGrid(*this, wavelengths) && readArrayAttribute(*this, kData, values);
}

bool LumfSpectrumNode::readWavelengths(std::vector<float>& out) const
{
    return readWavelengthGrid(*this, out);
}

bool LumfSpectrumNode::isSpectral() const
{
    return true;
}

std::uint64_t LumfSpectrumNode::getResourceExtent(std::uint64_t axis) const
{
    return vectorExtent(*this, kData, axis);
}

bool LumfSpectrumNode::readValues(std::vector<float>& out) const
{
    return readArrayAttribute(*this, kData, out);
}

bool LumfSpectrumNode::readTextures(TextureList& textures, bool) const
{
    return readValuesAsTexture(*this, textures);
}

int LumfSpectrumNode::getResourceKind() const
{
    return 5;
}

bool LumfSpectrumNode::isHalfPrecision() const
{
    // Both arrays must be stored as half: a spectrum with half values but wavelengths of another
    // kind does not count as half precision.
    return isStoredAsHalf(*this, kData) && isStoredAsHalf(*this, kWavelengths);
}

} // namespace lumf

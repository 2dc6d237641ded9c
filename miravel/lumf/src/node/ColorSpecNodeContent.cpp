/*
 * Reads and writes what a color specification node holds: its type, color matrices,
 * chromaticities, tristimulus settings and spectral children. The values sit in child nodes named
 * by the constants below; readers report a missing child as false, null or an unset value, while
 * setters create the group they need. Functions with a touch flag first drop the file's cached
 * color specification for the node's path, so a later lookup cannot return the state from before
 * the change.
 */
#include <lumf/LumfFile.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceNodes.h>

#include "ChildAs.h"

#include <H5Tpublic.h>

#include <cstdint>

namespace lumf {

namespace {

const std::string kColorMatrices = "com.orvane.ColorMatrices";
const std::string kChromaticities = "com.orvane.Chromaticities";
const std::string kTristimulusSpec = "com.orvane.TristimulusSpec";
const std::string kSpectralSpec = "com.orvane.SpectralSpec";
const std::string kLegacySpectralSpec = "SpectralSpec";
const std::string kSpectralResponse = "com.orvane.SpectralResponse";
const std::string kLightSpectrum = "com.orvane.LightSpectrum";
const std::string kToSpectralMatrix = "ToSpectralMatrix";

template <typename Node>
Node* getOrCreateChildAs(LumfBaseNode& node, const std::string& name, bool create)
{
    if (Node* found = childAs<Node>(node, name))
        return found;
    if (!create)
        return nullptr;
    // The cast yields null both when no child could be created and when the node returned is of
    // another class, so callers test one pointer for either case.
    return dynamic_cast<Node*>(node.createChild(name, Node::staticTypeKey(), true));
}

void touchIf(const LumfBaseNode& node, bool touch)
{
    // Callers do this before they change anything, so the cache entry is gone even when the setter
    // then returns false.
    if (touch)
        invalidateCachedColorSpec(node);
}

bool readPair(const LumfBaseNode& node, const std::string& name, float* xy)
{
    const LumfRegularNode* group = childAs<LumfRegularNode>(node, kChromaticities);
    // The size is checked before the read because the caller's buffer holds just two floats. A
    // dataset of three values is refused rather than cut to its first two.
    return group && group->getDataSize(name) == 2 && group->readFloatData(name, xy, 2);
}

void writePair(LumfBaseNode& group, const std::string& name, const float* xy)
{
    // One dimension of length 2 is the shape readPair accepts.
    const std::uint64_t count = 2;
    writeFloatArray(group, name, xy, 1, &count);
}

template <typename Enum> Enum readEnumeration(const LumfBaseNode& node, const std::string& name)
{
    const LumfRegularNode* group = childAs<LumfRegularNode>(node, kTristimulusSpec);
    std::wstring text;
    // A missing group, a missing or unreadable string and an empty string all give the unset
    // value, so callers cannot tell them apart.
    if (!group || !group->tryReadWStringData(name, text) || text.empty())
        return {};
    return Enum(text);
}

template <typename Enum>
void writeEnumeration(LumfBaseNode& node, const std::string& name, const Enum& value, bool touch)
{
    touchIf(node, touch);
    // An unset value is stored as the absence of the dataset, which readEnumeration turns back
    // into an unset value. The group is only looked up here, so clearing a setting does not create
    // an empty one.
    if (!value.isSet()) {
        if (LumfRegularNode* group = childAs<LumfRegularNode>(node, kTristimulusSpec))
            group->removeData(name);
        return;
    }
    if (LumfRegularNode* group = getOrCreateChildAs<LumfRegularNode>(node, kTristimulusSpec, true))
        group->writeStringData(name, value.wstring());
}

} // namespace

resource::ColorSpecType readColorSpecTypeName(
    const LumfBaseNode& node, const resource::ColorSpecType& fallback)
{
    std::wstring text;
    // A "Type" that is present but empty gives an unset type and bypasses the fallback. The
    // fallback, and after it NonSpectral, applies only when the string cannot be read.
    if (node.tryReadWStringData("Type", text))
        return text.empty() ? resource::ColorSpecType() : resource::ColorSpecType(text);
    if (fallback.isSet())
        return fallback;
    return resource::ColorSpecType(resource::ColorSpecType::NonSpectral);
}

resource::ColorSpecType getColorSpecType(const LumfBaseNode& node)
{
    // Before spectral specifications carried a "Type", 1.6.0 marked them by their wavelengths.
    const LumfVersion version = getNodeVersion(node);
    // Old nodes are judged by version and wavelengths alone, and a "Type" they carry is ignored. A
    // 1.6.0 node with 31 wavelengths is Spectral, while one of another version below the minimum
    // is NonSpectral even with wavelengths. A node without a version goes by its "Type".
    if (hasNodeVersion(node) && version < getMinimumVersionForFeature(spectralResourceFeature)) {
        const bool spectral
            = version == LumfVersion { 1, 6, 0 } && node.getDataSize("Wavelengths") > 0;
        return resource::ColorSpecType(
            spectral ? resource::ColorSpecType::Spectral : resource::ColorSpecType::NonSpectral);
    }
    return readColorSpecTypeName(node);
}

LumfVersion getColorSpecRequiredVersion(const LumfBaseNode& node)
{
    // Goes by the stored type name and not by getColorSpecType, so the version the node has now
    // does not influence the version it requires. A missing "Type" counts as NonSpectral and needs
    // only 1.0.0.
    if (readColorSpecTypeName(node) == resource::ColorSpecType::Spectral)
        return getMinimumVersionForFeature(spectralResourceFeature);
    return { 1, 0, 0 };
}

bool readColorMatrices(const LumfBaseNode& node, std::map<std::string, ColorMatrixValues>& out)
{
    // Clearing first means a false result always comes with an empty map, whether the group is
    // missing or holds no usable matrix.
    out.clear();
    const LumfRegularNode* group = childAs<LumfRegularNode>(node, kColorMatrices);
    if (!group)
        return false;
    std::vector<std::string> names;
    group->getDatasetNames(names, false);
    for (const std::string& name : names) {
        ColorMatrixValues values {};
        // Anything but nine values would be cut short or read past.
        if (group->getDataSize(name) == values.size()
            && group->readFloatData(name, values.data(), values.size()))
            out[name] = values;
    }
    return !out.empty();
}

bool setColorMatrix(
    LumfBaseNode& node, const std::string& name, const float* values, bool overwrite, bool touch)
{
    touchIf(node, touch);
    LumfRegularNode* group = getOrCreateChildAs<LumfRegularNode>(node, kColorMatrices, true);
    if (!group)
        return false;
    // Without overwrite an existing matrix stays as it is and the call returns false. With it the
    // old dataset is removed first, so the new one does not depend on the old shape.
    if (group->hasDataset(name)) {
        if (!overwrite)
            return false;
        group->removeData(name);
    }
    writeColorMatrix(*group, name, values);
    return true;
}

void writeColorMatrix(LumfBaseNode& matrices, const std::string& name, const float* values)
{
    // The caller must supply nine floats. Three by three gives the element count that
    // readColorMatrices insists on.
    const std::uint64_t dims[2] = { 3, 3 };
    writeFloatArray(matrices, name, values, 2, dims);
}

bool getRedPrimary(const LumfBaseNode& node, float* xy)
{
    return readPair(node, "RedPrimary", xy);
}

bool getGreenPrimary(const LumfBaseNode& node, float* xy)
{
    return readPair(node, "GreenPrimary", xy);
}

bool getBluePrimary(const LumfBaseNode& node, float* xy)
{
    return readPair(node, "BluePrimary", xy);
}

bool getWhitePoint(const LumfBaseNode& node, float* xy)
{
    return readPair(node, "WhitePoint", xy);
}

bool getPrimaries(const LumfBaseNode& node, std::vector<std::pair<float, float>>& primaries)
{
    // The vector has three entries even when the call fails. If "GreenPrimary" is missing, entry 0
    // already holds the red pair, entries 1 and 2 keep their earlier content or zeros, and the
    // result is false.
    primaries.resize(3);
    const char* names[] = { "RedPrimary", "GreenPrimary", "BluePrimary" };
    for (std::size_t i = 0; i < 3; ++i) {
        float xy[2] = {};
        if (!readPair(node, names[i], xy))
            return false;
        primaries[i] = { xy[0], xy[1] };
    }
    return true;
}

bool setPrimaries(
    LumfBaseNode& node, const float* red, const float* green, const float* blue, bool touch)
{
    // The three primaries share their group with the white point, which is left unchanged. Each
    // pointer must lead to two floats.
    touchIf(node, touch);
    LumfRegularNode* group = getOrCreateChildAs<LumfRegularNode>(node, kChromaticities, true);
    if (!group)
        return false;
    writePair(*group, "RedPrimary", red);
    writePair(*group, "GreenPrimary", green);
    writePair(*group, "BluePrimary", blue);
    return true;
}

bool setWhitePoint(LumfBaseNode& node, const float* whitePoint, bool touch)
{
    touchIf(node, touch);
    LumfRegularNode* group = getOrCreateChildAs<LumfRegularNode>(node, kChromaticities, true);
    if (!group)
        return false;
    writePair(*group, "WhitePoint", whitePoint);
    return true;
}

resource::Illuminant getTristimulusIlluminant(const LumfBaseNode& node)
{
    return readEnumeration<resource::Illuminant>(node, "Illuminant");
}

resource::TristimulusMethod getTristimulusMethod(const LumfBaseNode& node)
{
    return readEnumeration<resource::TristimulusMethod>(node, "Method");
}

resource::CIEObserver getTristimulusObserver(const LumfBaseNode& node)
{
    return readEnumeration<resource::CIEObserver>(node, "Observer");
}

void setTristimulusIlluminant(LumfBaseNode& node, const resource::Illuminant& value, bool touch)
{
    writeEnumeration(node, "Illuminant", value, touch);
}

void setTristimulusMethod(LumfBaseNode& node, const resource::TristimulusMethod& value, bool touch)
{
    writeEnumeration(node, "Method", value, touch);
}

void setTristimulusObserver(LumfBaseNode& node, const resource::CIEObserver& value, bool touch)
{
    writeEnumeration(node, "Observer", value, touch);
}

LumfSpectralSpecNode* getSpectralSpec(const LumfBaseNode& node)
{
    // The current name is tried first, so it wins in a node that carries both.
    if (LumfSpectralSpecNode* current = childAs<LumfSpectralSpecNode>(node, kSpectralSpec))
        return current;
    return childAs<LumfSpectralSpecNode>(node, kLegacySpectralSpec);
}

LumfSpectralSpecNode* getOrCreateSpectralSpec(LumfBaseNode& node, bool create, bool touch)
{
    touchIf(node, touch);
    // Both names are searched before anything is created, so a node with the legacy child gets
    // that one back instead of a second specification beside it. New children are created under
    // the current name only.
    if (LumfSpectralSpecNode* found = getSpectralSpec(node))
        return found;
    return getOrCreateChildAs<LumfSpectralSpecNode>(node, kSpectralSpec, create);
}

LumfSpectrumArrayNode* getToSpectralMatrix(const LumfBaseNode& node)
{
    return childAs<LumfSpectrumArrayNode>(node, kToSpectralMatrix);
}

LumfSpectrumArrayNode* getOrCreateToSpectralMatrix(LumfBaseNode& node, bool create, bool touch)
{
    // The cache entry is dropped even when the matrix already exists or create is false.
    touchIf(node, touch);
    return getOrCreateSpectrumArrayChild(node, kToSpectralMatrix, create);
}

LumfSpectrumArrayNode* getSpectralResponse(const LumfBaseNode& spectralSpec)
{
    return childAs<LumfSpectrumArrayNode>(spectralSpec, kSpectralResponse);
}

LumfSpectrumArrayNode* getOrCreateSpectralResponse(LumfBaseNode& spectralSpec, bool create)
{
    // Takes no touch flag and leaves the cache alone. The cached entry belongs to the path of the
    // color specification, which getOrCreateSpectralSpec can drop when the specification is
    // fetched.
    return getOrCreateSpectrumArrayChild(spectralSpec, kSpectralResponse, create);
}

LumfSpectrumNode* getLightSpectrum(const LumfBaseNode& spectralSpec)
{
    return childAs<LumfSpectrumNode>(spectralSpec, kLightSpectrum);
}

LumfSpectrumNode* getOrCreateLightSpectrum(LumfBaseNode& spectralSpec, bool create)
{
    return getOrCreateChildAs<LumfSpectrumNode>(spectralSpec, kLightSpectrum, create);
}

LumfSpectrumArrayNode* getOrCreateSpectrumArrayChild(
    LumfBaseNode& node, const std::string& name, bool create)
{
    return getOrCreateChildAs<LumfSpectrumArrayNode>(node, name, create);
}

bool writeFloatArray(LumfBaseNode& node, const std::string& name, const float* values, int rank,
    const std::uint64_t* dims)
{
    // The dims array must have rank entries, and values must hold their product in floats, such as
    // 9 for a rank 2 shape of 3 by 3. The data type is cleared only after a successful write.
    if (!node.writeData(name, values, H5T_NATIVE_FLOAT, sizeof(float), rank, dims))
        return false;
    node.clearDataType(name);
    return true;
}

void invalidateCachedColorSpec(const LumfBaseNode& node)
{
    // The entry is found by path, so this needs the color specification node itself and not one of
    // its child groups. A node without a file has no entry to drop.
    if (LumfFile* file = node.getFile())
        file->removeCachedColorSpec(node.getPath());
}

} // namespace lumf

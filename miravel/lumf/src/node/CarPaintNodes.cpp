/*
 * Reads the parts of a car paint from its node tree: the flake patches with their light and view
 * directions, the specular lobes, and the size in millimetres and pixels. The flakes are an
 * operand of the car paint itself, while the reflection models sit deeper, below the clear coat
 * filter and its input. Sizes are derived from the flakes by multiplying the patch counts in
 * "SynthSize" with the size of one patch. The lobe and size queries create no nodes; the model
 * getters do so only when `create` is set.
 */
#include <lumf/node/RepresentationNodes.h>

#include <lumf/node/ArrayDataset.h>
#include <lumf/node/CarPaintOperands.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <H5Tpublic.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace lumf {

// --- the flakes ------------------------------------------------------------------------

namespace {

const std::string patchesName = "Patches";
// The four axes are, in order, patch number, height, width and channels; the getters below and
// carPaintPixels pass these positions as plain indices.
constexpr int patchesRank = 4;

/// The whole (x, y, z) triples of a float dataset; values after the last
/// whole triple are dropped rather than written past the records.
bool readDirections(const LumfCarpaintFlakesNode& flakes, const std::string& name,
    std::vector<LumfCarpaintFlakesNode::Direction>& out)
{
    out.clear();
    if (!flakes.hasData(name))
        return false;
    const std::uint64_t count = flakes.getDataSize(name);
    // The buffer holds all values, not just the whole triples, because the read asks for the full
    // count. With 7 values `out` gets 2 directions and the seventh is dropped.
    std::vector<float> values(count);
    out.resize(count / 3);
    if (!flakes.readFloatData(name, values.data(), count))
        return false;
    for (std::size_t index = 0; index < out.size(); ++index)
        std::copy_n(values.begin() + std::ptrdiff_t(3 * index), 3, out[index].begin());
    return true;
}

/// The extent `axis` of "Patches", 0 unless it has four dimensions.
std::uint64_t patchExtent(const LumfCarpaintFlakesNode& flakes, int axis)
{
    std::uint64_t extents[patchesRank] = {};
    // The extents are asked for again on each call, so nothing cached can go stale when the
    // dataset changes.
    return flakes.getDataDimensions(patchesName, patchesRank, extents) ? extents[axis] : 0;
}

} // namespace

bool LumfCarpaintFlakesNode::readLightDirections(std::vector<Direction>& out) const
{
    return readDirections(*this, "Lights", out);
}

bool LumfCarpaintFlakesNode::readViewDirections(std::vector<Direction>& out) const
{
    return readDirections(*this, "Views", out);
}

std::uint64_t LumfCarpaintFlakesNode::getNumPatches() const
{
    return patchExtent(*this, 0);
}

std::uint64_t LumfCarpaintFlakesNode::getPatchHeight() const
{
    return patchExtent(*this, 1);
}

std::uint64_t LumfCarpaintFlakesNode::getPatchWidth() const
{
    return patchExtent(*this, 2);
}

std::uint64_t LumfCarpaintFlakesNode::getPatchChannels() const
{
    return patchExtent(*this, 3);
}

// Reads whole patches only, as the span covers the full height, width and channels. With extents
// {10, 64, 64, 3}, first 2 and count 3, the start is {2, 0, 0, 0} and the span {3, 64, 64, 3}, so
// `buffer` needs room for 36864 values.
bool LumfCarpaintFlakesNode::readPatches(
    std::uint64_t first, std::uint64_t count, std::uint16_t* buffer) const
{
    std::uint64_t extents[patchesRank] = {};
    if (!getDataDimensions(patchesName, patchesRank, extents))
        return false;
    const std::uint64_t start[patchesRank] = { first, 0, 0, 0 };
    const std::uint64_t span[patchesRank] = { count, extents[1], extents[2], extents[3] };
    return readDataHyperslab(patchesName, buffer, H5T_NATIVE_UINT16, start, span, nullptr, 1);
}

// --- the car paint's models and lobes ----------------------------------------------------

LumfCarpaintFlakesNode* LumfCarpaintNode::getFlakesNode() const
{
    return findFirstOperand<LumfCarpaintFlakesNode>(*this);
}

LumfCookTorranceSpecularModelNode* LumfCarpaintNode::getCookTorranceModel(bool create)
{
    // The model is an operand of the summation, so `create` builds the whole chain above it first;
    // without it a missing link anywhere gives null.
    LumfSummationOperatorNode* summation = getSummation(create);
    if (!summation)
        return nullptr;
    return getOrAppendOperand<LumfCookTorranceSpecularModelNode>(
        *summation, LumfCookTorranceSpecularModelNode::staticTypeKey(), create);
}

LumfTabulatedBrdfNode* LumfCarpaintNode::getTabulatedBrdf(bool create)
{
    // The tabulated BRDF hangs directly below the filter's multiplication, beside the summation
    // and not inside it, so this getter must not go through getSummation.
    LumfClearCoatFilterNode* filter = getClearCoatFilter(create);
    LumfMultiplicationOperatorNode* input = filter ? filter->getInput(create) : nullptr;
    if (!input)
        return nullptr;
    return getOrAppendOperand<LumfTabulatedBrdfNode>(
        *input, LumfTabulatedBrdfNode::staticTypeKey(), create);
}

namespace {

/// The "Lobes" lookup operator of the car paint's Cook-Torrance model; never
/// creates anything, so asking a const car paint is safe.
LumfResourceLookupOperatorNode* findLobesOperator(const LumfCarpaintNode& carPaint)
{
    // The cast only reaches the non-const getter. Passing false is what keeps the promise made to
    // a const caller, so it must not become true.
    auto& node = const_cast<LumfCarpaintNode&>(carPaint);
    LumfCookTorranceSpecularModelNode* model = node.getCookTorranceModel(false);
    return model ? getLobesLookupNode(*model, false) : nullptr;
}

} // namespace

std::size_t LumfCarpaintNode::getNumSpecularLobes() const
{
    const LumfResourceLookupOperatorNode* lobes = findLobesOperator(*this);
    return lobes ? getNumResourceLocations(*lobes) : 0;
}

bool LumfCarpaintNode::getSpecularLobe(std::size_t index, float& a, float& b, float& c) const
{
    const LumfResourceLookupOperatorNode* lobes = findLobesOperator(*this);
    if (!lobes)
        return false;
    // A lobe is found in two steps: the lookup operator gives a location, and the path is then
    // resolved starting from that same operator. An empty location or a node that is not found
    // gives no lobe.
    const std::string location = getResourceLocation(*lobes, index);
    const LumfUniformNode* lobe
        = location.empty() ? nullptr : findUniformNodeByPath(*lobes, location);
    std::vector<float> parameters;
    // Fewer than three values is no lobe: the parameters are never guessed.
    if (!lobe || !readArrayDataset(*lobe, "Data", parameters) || parameters.size() < 3)
        return false;
    // Set only after all checks, so a, b and c keep their old values on failure. Values after the
    // third are ignored.
    a = parameters[0];
    b = parameters[1];
    c = parameters[2];
    return true;
}

// --- the car paint's size -------------------------------------------------------------

namespace {

/// "SynthSize" as two unsigned values; half floats are converted, values
/// outside the unsigned range clamped (NaN to 0).
std::optional<std::array<std::uint32_t, 2>> readSynthSize(const LumfCarpaintFlakesNode& flakes)
{
    const std::string name = "SynthSize";
    std::array<std::uint32_t, 2> size {};
    // Only halves take the way through float. Other types are read as integers at once, since a
    // float holds whole numbers exactly only up to 16777216.
    if (flakes.getDataType(name) == DataType(DataType::half)) {
        float halves[2] = {};
        if (!flakes.readFloatData(name, halves, 2))
            return std::nullopt;
        constexpr float largest = float(std::numeric_limits<std::uint32_t>::max());
        for (int axis = 0; axis < 2; ++axis)
            size[axis] = std::isnan(halves[axis])
                ? 0u
                : std::uint32_t(std::clamp(halves[axis], 0.0f, largest));
        return size;
    }
    if (!flakes.readData(name, size.data(), 2, H5T_NATIVE_UINT32))
        return std::nullopt;
    return size;
}

/// Patches along `axis` times `patchMMName`, when the flakes say so; else
/// the representation info's `infoName`, else 0.
float carPaintMillimetres(const LumfCarpaintNode& carPaint, int axis,
    const std::string& patchMMName, const char* infoName)
{
    if (const LumfCarpaintFlakesNode* flakes = carPaint.getFlakesNode()) {
        const auto synthSize = readSynthSize(*flakes);
        // Both the patch counts and the patch size must be there for the flakes to decide: 4
        // patches of 12.5 mm give 50 mm. If the patch size exists but cannot be read, the result
        // is 0 and the representation info is not asked.
        if (synthSize && flakes->hasData(patchMMName)) {
            float patch = 0.0f;
            return flakes->readFloatData(patchMMName, &patch, 1) ? float((*synthSize)[axis]) * patch
                                                                 : 0.0f;
        }
    }
    const LumfRepresentationInfoNode* info = getRepresentationInfo(carPaint);
    float value = 0.0f;
    return info && info->readFloatData(infoName, &value, 1) ? value : 0.0f;
}

/// Patches along `axis` times the patch extent `patchAxis`; 0 without flakes.
int carPaintPixels(const LumfCarpaintNode& carPaint, int axis, int patchAxis)
{
    // With "SynthSize" {8, 6} and patches 64 high and 32 wide, the width is 8 * 32 = 256 and the
    // height 6 * 64 = 384. Unlike the millimetre size, this one does not fall back to the
    // representation info.
    const LumfCarpaintFlakesNode* flakes = carPaint.getFlakesNode();
    const auto synthSize = flakes ? readSynthSize(*flakes) : std::nullopt;
    if (!synthSize)
        return 0;
    return static_cast<std::int32_t>((*synthSize)[axis] * patchExtent(*flakes, patchAxis));
}

} // namespace

float LumfCarpaintNode::getWidthMM() const
{
    return carPaintMillimetres(*this, 0, "PatchesWidthMM", "WidthMM");
}

float LumfCarpaintNode::getHeightMM() const
{
    return carPaintMillimetres(*this, 1, "PatchesHeightMM", "HeightMM");
}

int LumfCarpaintNode::getWidthPixel() const
{
    // "SynthSize" stores width first but "Patches" stores height before width, so axis 0 pairs
    // with patch axis 2 here, and axis 1 with patch axis 1 for the height.
    return carPaintPixels(*this, 0, 2);
}

int LumfCarpaintNode::getHeightPixel() const
{
    return carPaintPixels(*this, 1, 1);
}

} // namespace lumf

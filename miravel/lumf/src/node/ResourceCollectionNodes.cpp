/*
 * Answers size, texture and value queries for grouping resources from their own datasets, their
 * children and the nodes they inherit from. The helpers take a SizeAxis, so width and height share
 * one search, and each helper fixes the order in which the sources are tried. Value reads go to a
 * single member or to the finest level, while texture reads pick a child by its index. Readers
 * report success by their result, and size queries turn a failed search into the caller's default.
 */
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include "ImageSizeAxes.h"
#include "ResourceInheritance.h"
#include "StoredDataNames.h"

#include <limits>
#include <string>

// The resource operations of the three grouping resources: the collection
// (named resources), the enumeration (members "0", "1", ... forming one
// resource) and the mip map (levels "0", "1", ..., "0" the finest). A member
// or level that is missing or of another class counts as absent.

namespace lumf {

namespace {

bool readOwnPixels(const LumfBaseNode& node, const SizeAxis& axis, std::uint32_t& out)
{
    std::int32_t value = 0;
    if (!node.readIntData(axis.pixelDataset, &value, 1))
        return false;
    // Reached only after a successful read, so a failed attempt leaves `out` as it was and the
    // next source can be tried.
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool readOwnMillimetres(const LumfBaseNode& node, const SizeAxis& axis, float& out)
{
    return node.readFloatData(axis.millimetreDataset, &out, 1);
}

bool readInheritedPixels(const LumfBaseNode& node, const SizeAxis& axis, std::uint32_t& out)
{
    // readInherited chooses the nodes to try; the lambda reads the one it is handed and puts the
    // value straight into `out`.
    return detail::readInherited(
        node, [&](const LumfBaseNode& current) { return readOwnPixels(current, axis, out); });
}

bool readInheritedMillimetres(const LumfBaseNode& node, const SizeAxis& axis, float& out)
{
    return detail::readInherited(
        node, [&](const LumfBaseNode& current) { return readOwnMillimetres(current, axis, out); });
}

/// The legacy representation information of a file of major version 0.
const LumfRepresentationInfoNode* legacyInfo(const LumfResourceNode& node, bool noLegacy)
{
    // Null both when the fallback does not apply and when no info is found, so callers need a
    // single test.
    return detail::usesLegacyFallback(node, noLegacy) ? node.findRepresentationInfo() : nullptr;
}

std::uint32_t enumerationPixels(const LumfResourceEnumerationNode& node, const SizeAxis& axis,
    std::uint32_t defaultValue, bool noLegacy)
{
    std::uint32_t value = 0;
    // Pixels prefer the node and what it inherits over its members. Millimetres, below, ask member
    // "0" before the parent, so the two searches cannot simply be merged.
    if (readInheritedPixels(node, axis, value))
        return value;
    if (const LumfDataNode* first = node.getChildNamedByIndex(0)) {
        // The layout goes before the stored size: an extent of 512 wins over a 256 stored in the
        // same member.
        if (first->getLayoutAxisExtent(axis.label, value) || readOwnPixels(*first, axis, value))
            return value;
    }
    // The last source: an info that lacks the value gives the default as well.
    if (const LumfRepresentationInfoNode* info = legacyInfo(node, noLegacy))
        return readOwnPixels(*info, axis, value) ? value : defaultValue;
    return defaultValue;
}

float enumerationMillimetres(const LumfResourceEnumerationNode& node, const SizeAxis& axis,
    float defaultValue, bool noLegacy)
{
    float value = 0.0f;
    if (readOwnMillimetres(node, axis, value))
        return value;
    // A length on the first member beats an inherited one: 20 on member "0" and 50 on the parent
    // give 20.
    if (const LumfDataNode* first = node.getChildNamedByIndex(0)) {
        if (readOwnMillimetres(*first, axis, value))
            return value;
    }
    // The inherited search starts at the parent because the node's own value was already tried
    // above.
    const auto* parent = detail::resourceParentOf(node);
    if (parent && readInheritedMillimetres(*parent, axis, value))
        return value;
    if (const LumfRepresentationInfoNode* info = legacyInfo(node, noLegacy))
        return readOwnMillimetres(*info, axis, value) ? value : defaultValue;
    return defaultValue;
}

// Tries the mip map itself, then its levels from the finest on, then the parent. Unlike the
// enumeration's search it has no legacy step.
float mipMapMillimetres(const LumfMipMapNode& node, const SizeAxis& axis, float defaultValue)
{
    float value = 0.0f;
    if (readOwnMillimetres(node, axis, value))
        return value;
    const std::uint64_t levels = node.getNumChildren();
    // The child count bounds the names tried, so levels need numbers without gaps to be reached. A
    // level without the length is passed over: nothing on "0" and 80 on "1" gives 80.
    for (std::uint64_t level = 0; level < levels; ++level) {
        const LumfDataNode* data = node.getChildNamedByIndex(level);
        if (data && readOwnMillimetres(*data, axis, value))
            return value;
    }
    const auto* parent = detail::resourceParentOf(node);
    if (parent && readInheritedMillimetres(*parent, axis, value))
        return value;
    return defaultValue;
}

/// True when some child is of class Member and every such child is half.
template <class Member> bool allMembersHalf(const LumfBaseNode& node)
{
    bool found = false;
    for (const std::string& name : node.getChildNames()) {
        const auto* member = dynamic_cast<const Member*>(node.getChild(name));
        if (!member)
            continue;
        // One member that is not half settles the answer; children of other classes were skipped
        // above and have no say.
        if (!member->isHalfPrecision())
            return false;
        found = true;
    }
    return found;
}

} // namespace

LumfDataNode* LumfBaseNode::getChildNamedByIndex(std::uint64_t index) const
{
    // The index is a name, not a position: 3 asks for the child "3", wherever it stands in a
    // listing.
    return dynamic_cast<LumfDataNode*>(getChild(std::to_string(index)));
}

// --- paths inside a resource scope ---------------------------------------------------------

std::string LumfResourceNode::getResourcePath() const
{
    // The recursion ends at the outermost resource, which yields an empty path, so its own name is
    // left out. For a member "0" of "A" inside the outermost collection the path is "A/0".
    const auto* parent = dynamic_cast<const LumfResourceNode*>(getParent());
    if (!parent)
        return {};
    std::string path = parent->getResourcePath();
    return path.empty() ? getName() : path + "/" + getName();
}

// --- collection ----------------------------------------------------------------------------

bool LumfResourceCollectionNode::isSpatiallyVarying() const
{
    return true;
}

// A collection's size queries have no legacy step, so the flag is ignored in all four of them.
std::uint32_t LumfResourceCollectionNode::getWidthPixel(std::uint32_t defaultValue, bool) const
{
    std::uint32_t value = 0;
    return readInheritedPixels(*this, kWidth, value) ? value : defaultValue;
}

std::uint32_t LumfResourceCollectionNode::getHeightPixel(std::uint32_t defaultValue, bool) const
{
    std::uint32_t value = 0;
    return readInheritedPixels(*this, kHeight, value) ? value : defaultValue;
}

float LumfResourceCollectionNode::getWidthMM(float defaultValue, bool) const
{
    float value = 0.0f;
    return readInheritedMillimetres(*this, kWidth, value) ? value : defaultValue;
}

float LumfResourceCollectionNode::getHeightMM(float defaultValue, bool) const
{
    float value = 0.0f;
    return readInheritedMillimetres(*this, kHeight, value) ? value : defaultValue;
}

bool LumfResourceCollectionNode::isSpectral() const
{
    return false;
}

// --- enumeration ---------------------------------------------------------------------------

LumfResourceNode* LumfResourceEnumerationNode::getResourceAt(std::uint64_t index) const
{
    // Accepts a member of any resource class, such as a nested enumeration, where
    // getChildNamedByIndex yields data nodes only.
    return dynamic_cast<LumfResourceNode*>(getChild(std::to_string(index)));
}

namespace {

/// The member "0" when it is the enumeration's only child.
const LumfResourceNode* onlyMember(const LumfResourceEnumerationNode& node)
{
    // The lookup goes by name, so a single child with a name other than "0" gives null too.
    return node.getNumChildren() == 1 ? node.getResourceAt(0) : nullptr;
}

} // namespace

bool LumfResourceEnumerationNode::isSpatiallyVarying() const
{
    return true;
}

std::uint32_t LumfResourceEnumerationNode::getWidthPixel(
    std::uint32_t defaultValue, bool noLegacy) const
{
    return enumerationPixels(*this, kWidth, defaultValue, noLegacy);
}

std::uint32_t LumfResourceEnumerationNode::getHeightPixel(
    std::uint32_t defaultValue, bool noLegacy) const
{
    return enumerationPixels(*this, kHeight, defaultValue, noLegacy);
}

float LumfResourceEnumerationNode::getWidthMM(float defaultValue, bool noLegacy) const
{
    return enumerationMillimetres(*this, kWidth, defaultValue, noLegacy);
}

float LumfResourceEnumerationNode::getHeightMM(float defaultValue, bool noLegacy) const
{
    return enumerationMillimetres(*this, kHeight, defaultValue, noLegacy);
}

bool LumfResourceEnumerationNode::readVec3(float out[3]) const
{
    const std::uint64_t count = getNumChildren();
    // A single member holds the whole vector and three hold one component each; any other count is
    // refused.
    if (count == 1) {
        const LumfResourceNode* member = getResourceAt(0);
        return member && member->readVec3(out);
    }
    if (count != 3)
        return false;
    for (std::uint64_t i = 0; i < 3; ++i) {
        const LumfResourceNode* member = getResourceAt(i);
        // Components are written as they are read, so after a failure at member "2" the first two
        // are already set. Callers must ignore `out` when the result is false.
        if (!member || !member->readScalar(out[i]))
            return false;
    }
    return true;
}

bool LumfResourceEnumerationNode::readSpectrum(
    std::vector<float>& wavelengths, std::vector<float>& values) const
{
    const LumfResourceNode* member = onlyMember(*this);
    return member && member->readSpectrum(wavelengths, values);
}

bool LumfResourceEnumerationNode::isSpectral() const
{
    const LumfResourceNode* member = onlyMember(*this);
    return member && member->isSpectral();
}

std::uint64_t LumfResourceEnumerationNode::getResourceRank() const
{
    // The first member speaks for all; the ranks of the others are not compared with it.
    const LumfResourceNode* first = getResourceAt(0);
    return first ? first->getResourceRank() : 0;
}

std::uint64_t LumfResourceEnumerationNode::getResourceExtent(std::uint64_t axis) const
{
    const LumfResourceNode* first = getResourceAt(0);
    return first ? first->getResourceExtent(axis) : 0;
}

bool LumfResourceEnumerationNode::readTexture(
    ov::Image<float>& image, int level, bool flattenExtraAxes) const
{
    if (level < 0 || static_cast<std::uint64_t>(level) >= getNumChildren())
        return false;
    // The level chooses the member, which is then read at its own level 0.
    const LumfResourceNode* member = getResourceAt(static_cast<std::uint64_t>(level));
    return member && member->readTexture(image, 0, flattenExtraAxes);
}

bool LumfResourceEnumerationNode::readScalar(float& out) const
{
    const LumfResourceNode* member = onlyMember(*this);
    return member && member->readScalar(out);
}

bool LumfResourceEnumerationNode::readValues(std::vector<float>& out) const
{
    const LumfResourceNode* member = onlyMember(*this);
    return member && member->readValues(out);
}

bool LumfResourceEnumerationNode::readTextures(TextureList& textures, bool flattenExtraAxes) const
{
    // The list is emptied first and grows member by member, so after a failure it holds the
    // textures before the failed one. An enumeration without children succeeds with an empty list.
    textures.clear();
    const std::uint64_t count = getNumChildren();
    for (std::uint64_t i = 0; i < count; ++i) {
        MIRAVEL::utils::Texture<float> texture;
        // The range test stands before the cast, so an index beyond int is refused instead of
        // being converted.
        if (i > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
            || !readTexture(texture, static_cast<int>(i), flattenExtraAxes))
            return false;
        textures.push_back(std::move(texture));
    }
    return true;
}

int LumfResourceEnumerationNode::getResourceKind() const
{
    return 0;
}

bool LumfResourceEnumerationNode::isHalfPrecision() const
{
    return allMembersHalf<LumfResourceNode>(*this);
}

// --- mip map -------------------------------------------------------------------------------

LumfDataNode* LumfMipMapNode::getBaseLevel() const
{
    return getChildNamedByIndex(0);
}

namespace {

const LumfDataNode* findLevel(const LumfMipMapNode& mipMap, int level)
{
    // Negative levels are stopped before the conversion to unsigned, where -1 would become
    // 18446744073709551615 and be looked up as a child name.
    return level < 0 ? nullptr : mipMap.getChildNamedByIndex(static_cast<std::uint64_t>(level));
}

} // namespace

std::uint32_t LumfMipMapNode::getLevelWidthPixel(int level, std::uint32_t defaultValue) const
{
    const LumfDataNode* data = findLevel(*this, level);
    // An absent level and a level that knows no width both end in the caller's default.
    return data ? data->getWidthPixel(defaultValue, true) : defaultValue;
}

std::uint32_t LumfMipMapNode::getLevelHeightPixel(int level, std::uint32_t defaultValue) const
{
    const LumfDataNode* data = findLevel(*this, level);
    return data ? data->getHeightPixel(defaultValue, true) : defaultValue;
}

LumfDataNode* LumfMipMapNode::appendLevel()
{
    // The child count serves as the next name: after "0" and "1" comes "2". This needs levels
    // numbered without gaps and no other children.
    return createTypedChild<LumfDataNode>(
        *this, std::to_string(getNumChildren()), LumfDataNode::staticTypeKey(), false);
}

bool LumfMipMapNode::isSpatiallyVarying() const
{
    return true;
}

std::uint32_t LumfMipMapNode::getWidthPixel(std::uint32_t defaultValue, bool) const
{
    // The finest level gives the size of the whole mip map; coarser levels are not tried when it
    // is absent.
    return getLevelWidthPixel(0, defaultValue);
}

std::uint32_t LumfMipMapNode::getHeightPixel(std::uint32_t defaultValue, bool) const
{
    return getLevelHeightPixel(0, defaultValue);
}

float LumfMipMapNode::getWidthMM(float defaultValue, bool) const
{
    return mipMapMillimetres(*this, kWidth, defaultValue);
}

float LumfMipMapNode::getHeightMM(float defaultValue, bool) const
{
    return mipMapMillimetres(*this, kHeight, defaultValue);
}

bool LumfMipMapNode::readVec3(float out[3]) const
{
    const LumfDataNode* base = getBaseLevel();
    // Reads the finest level's dataset directly as three floats, with no form split over several
    // children as in the enumeration.
    return base && base->readFloatData(kData, out, 3);
}

std::uint64_t LumfMipMapNode::getResourceRank() const
{
    const LumfDataNode* base = getBaseLevel();
    return base ? base->getResourceRank() : 0;
}

std::uint64_t LumfMipMapNode::getResourceExtent(std::uint64_t axis) const
{
    const LumfDataNode* base = getBaseLevel();
    return base ? base->getResourceExtent(axis) : 0;
}

bool LumfMipMapNode::readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const
{
    // The level is used up in choosing the child, so the data node is read at its level 0.
    const LumfDataNode* data = findLevel(*this, level);
    return data && data->readTexture(image, 0, flattenExtraAxes);
}

bool LumfMipMapNode::readScalar(float& out) const
{
    const LumfDataNode* base = getBaseLevel();
    return base && base->readFloatData(kData, &out, 1);
}

bool LumfMipMapNode::readTextures(TextureList& textures, bool flattenExtraAxes) const
{
    const std::uint64_t count = getNumChildren();
    // Sized in advance so that each level is read into its own slot. After a failure the list
    // therefore still has its full length, and only the result tells that it is incomplete.
    textures.resize(static_cast<std::size_t>(count));
    for (std::uint64_t level = 0; level < count; ++level) {
        const LumfDataNode* data = getChildNamedByIndex(level);
        if (!data || !data->readTexture(textures[level], 0, flattenExtraAxes))
            return false;
    }
    return true;
}

int LumfMipMapNode::getResourceKind() const
{
    return 2;
}

bool LumfMipMapNode::isHalfPrecision() const
{
    return allMembersHalf<LumfDataNode>(*this);
}

} // namespace lumf

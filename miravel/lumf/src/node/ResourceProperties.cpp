/*
 * Works out how large a resource is, which way up its texture lies, what kind of parameter it
 * holds and how its data axes are ordered. Each node class sends its size getters to the helper
 * that suits its storage, and those helpers end in the caller's default when no source answers.
 * The layout ties the rest together: its labels are matched against the data's shape to find an
 * extent, and they are turned into an axis order with V and U in front. Setters write to or remove
 * from the node itself, so removing a value lets an inherited one show through again.
 */
#include <lumf/node/ResourceNodes.h>

#include <lumf/LumfFile.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/ResourceSemantics.h>

#include "ImageSizeAxes.h"
#include "ResourceInheritance.h"
#include "ResourceLegacy.h"
#include "StoredDataNames.h"

#include <hdf5.h>

#include <algorithm>

// Sizes, texture origin, parameter type and layout of the resource nodes:
// the node's own datasets, then those of its resource ancestors, then (files
// of major version 0 only) the places older files kept them.

namespace lumf {

namespace {

constexpr const char* kLayout = "Layout";
constexpr const char* kType = "Type";
constexpr const char* kTextureOrigin = "TextureOrigin";

// Reads into a signed local and converts after success, so out keeps its former value when the
// read fails. The conversion wraps negatives: a stored -1 comes out as 4294967295.
bool readOneInt(const LumfBaseNode& node, const char* name, std::uint32_t& out)
{
    std::int32_t value = 0;
    if (!node.readIntData(name, &value, 1))
        return false;
    out = std::uint32_t(value);
    return true;
}

bool readOneFloat(const LumfBaseNode& node, const char* name, float& out)
{
    return node.readFloatData(name, &out, 1);
}

// Asks the labelled layout axis first, then the pixel dataset, then the legacy representation
// information, and last the extent of the data itself.
std::uint32_t dataNodePixels(
    const LumfDataNode& node, const SizeAxis& axis, std::uint32_t defaultValue, bool noLegacy)
{
    std::uint32_t value = 0;
    if (node.getLayoutAxisExtent(axis.label, value) || readOneInt(node, axis.pixelDataset, value))
        return value;
    if (detail::usesLegacyFallback(node, noLegacy)) {
        // Once an information node is found its answer is final: if it lacks the dataset the
        // default is returned and the data's extent is not consulted.
        if (const LumfRepresentationInfoNode* info = node.findRepresentationInfo()) {
            return readOneInt(*info, axis.pixelDataset, value) ? value : defaultValue;
        }
    }
    // With a data size of 0 or 1 the extent is not used as a pixel size, and the caller's default
    // stands.
    if (node.getDataSize(kData) < 2)
        return defaultValue;
    return std::uint32_t(node.getResourceExtent(axis.dataAxis));
}

std::uint32_t imageNodePixels(
    const LumfImageNode& node, const SizeAxis& axis, std::uint32_t defaultValue)
{
    // Three dimensions are requested and axis.dataAxis indexes them, so that index must stay below
    // 3. The chosen extent is then narrowed from 64 to 32 bits.
    std::uint64_t dimensions[3] = { 0, 0, 0 };
    if (!node.getDataDimensions(kData, 3, dimensions))
        return defaultValue;
    return std::uint32_t(dimensions[axis.dataAxis]);
}

/// The inherited dataset `name`; else, with the legacy fallback, the
/// representation information's; else the default.
template <class T, class Read>
T readInheritedOrLegacy(
    const LumfResourceNode& node, const char* name, T defaultValue, bool noLegacy, Read read)
{
    // Both reads below write into this one variable. It is returned only straight after a read
    // that reported success, so whatever a failed attempt leaves here is not seen by the caller.
    T value {};
    // Binds the dataset name and the target so that the three-argument reader fits the callable
    // taking a single node that readInherited expects.
    const auto readOwn = [&](const LumfBaseNode& current) { return read(current, name, value); };
    if (detail::readInherited(node, readOwn))
        return value;
    if (detail::usesLegacyFallback(node, noLegacy)) {
        const LumfRepresentationInfoNode* info = node.findRepresentationInfo();
        if (info && read(*info, name, value))
            return value;
    }
    return defaultValue;
}

// Unlike dataNodePixels, this does not derive a size from the layout or from the data's extents:
// without a stored pixel dataset the caller gets the default.
std::uint32_t compressedNodePixels(
    const LumfDataNode& node, const SizeAxis& axis, std::uint32_t defaultValue, bool noLegacy)
{
    return readInheritedOrLegacy(node, axis.pixelDataset, defaultValue, noLegacy, readOneInt);
}

float dataNodeMillimetres(
    const LumfDataNode& node, const SizeAxis& axis, float defaultValue, bool noLegacy)
{
    return readInheritedOrLegacy(
        node, axis.millimetreDataset, defaultValue, noLegacy, readOneFloat);
}

bool writeMillimetres(LumfResourceNode& node, const char* name, float value)
{
    if (!node.writeData(name, &value, H5T_NATIVE_FLOAT, 4, 0, nullptr))
        return false;
    // Comes after the write, so a failed write returns before the type is touched.
    node.clearDataType(name);
    return true;
}

/// Text read from "Type": empty gives unset, any other the enumerand of
/// that name (kept as an unknown value when it is none of the list).
RepresentationParameterType parseParameterType(const std::wstring& text)
{
    return text.empty() ? RepresentationParameterType() : RepresentationParameterType(text);
}

// An empty shape is refused even when the layout is empty too. After a true result, a position in
// the layout is also a valid position in the shape.
bool sameLength(const std::vector<std::wstring>& layout, const std::vector<std::uint64_t>& shape)
{
    return !shape.empty() && layout.size() == shape.size();
}

// A missing label gives labels.size(), which callers must test for before using the result as an
// index. With duplicates the first position wins.
std::uint64_t indexOf(const std::vector<std::wstring>& labels, const wchar_t* label)
{
    return std::uint64_t(std::find(labels.begin(), labels.end(), label) - labels.begin());
}

} // namespace

namespace detail {

// A node without a file does not fall back, whatever noLegacy says.
bool usesLegacyFallback(const LumfBaseNode& node, bool noLegacy)
{
    return !noLegacy && node.getFile() && node.getFile()->getVersionMajor() <= 0;
}

} // namespace detail

// --- sizes ----------------------------------------------------------------------------

std::uint32_t readWidthPixel(const LumfBaseNode& node, std::uint32_t defaultValue)
{
    // Looks at this one node only, with neither inheritance nor the legacy fallback.
    std::uint32_t value = 0;
    return readOneInt(node, kWidth.pixelDataset, value) ? value : defaultValue;
}

std::uint32_t readHeightPixel(const LumfBaseNode& node, std::uint32_t defaultValue)
{
    std::uint32_t value = 0;
    return readOneInt(node, kHeight.pixelDataset, value) ? value : defaultValue;
}

std::uint32_t LumfDataNode::getWidthPixel(std::uint32_t defaultValue, bool noLegacy) const
{
    return dataNodePixels(*this, kWidth, defaultValue, noLegacy);
}

std::uint32_t LumfDataNode::getHeightPixel(std::uint32_t defaultValue, bool noLegacy) const
{
    return dataNodePixels(*this, kHeight, defaultValue, noLegacy);
}

float LumfDataNode::getWidthMM(float defaultValue, bool noLegacy) const
{
    return dataNodeMillimetres(*this, kWidth, defaultValue, noLegacy);
}

float LumfDataNode::getHeightMM(float defaultValue, bool noLegacy) const
{
    return dataNodeMillimetres(*this, kHeight, defaultValue, noLegacy);
}

// The flag is unnamed because it has no effect here: an image node takes its size from its data
// dimensions alone.
std::uint32_t LumfImageNode::getWidthPixel(std::uint32_t defaultValue, bool) const
{
    return imageNodePixels(*this, kWidth, defaultValue);
}

std::uint32_t LumfImageNode::getHeightPixel(std::uint32_t defaultValue, bool) const
{
    return imageNodePixels(*this, kHeight, defaultValue);
}

std::uint32_t LumfJp2kCompressedDataNode::getWidthPixel(
    std::uint32_t defaultValue, bool noLegacy) const
{
    return compressedNodePixels(*this, kWidth, defaultValue, noLegacy);
}

std::uint32_t LumfJp2kCompressedDataNode::getHeightPixel(
    std::uint32_t defaultValue, bool noLegacy) const
{
    return compressedNodePixels(*this, kHeight, defaultValue, noLegacy);
}

std::uint32_t LumfPcaCompressedDataNode::getWidthPixel(
    std::uint32_t defaultValue, bool noLegacy) const
{
    return compressedNodePixels(*this, kWidth, defaultValue, noLegacy);
}

std::uint32_t LumfPcaCompressedDataNode::getHeightPixel(
    std::uint32_t defaultValue, bool noLegacy) const
{
    return compressedNodePixels(*this, kHeight, defaultValue, noLegacy);
}

bool LumfResourceNode::setWidthMM(float value)
{
    return writeMillimetres(*this, kWidth.millimetreDataset, value);
}

bool LumfResourceNode::setHeightMM(float value)
{
    return writeMillimetres(*this, kHeight.millimetreDataset, value);
}

// --- texture origin -------------------------------------------------------------------

ImageOrigin LumfResourceNode::findTextureOrigin() const
{
    std::wstring text;
    if (tryReadWStringData(kTextureOrigin, text)) {
        // A stored text other than these two origins is treated as if there were none, and the
        // search goes on with the parent.
        const ImageOrigin own(text);
        if (own == ImageOrigin::TOP_LEFT || own == ImageOrigin::BOTTOM_LEFT)
            return own;
    }
    // The parent is asked with TOP_LEFT as default and the legacy fallback on, so it always
    // answers. The default and the flag given to getTextureOrigin therefore matter only for a node
    // that has no resource parent.
    if (const LumfResourceNode* parent = detail::resourceParentOf(*this))
        return parent->getTextureOrigin(ImageOrigin(ImageOrigin::TOP_LEFT), false);
    return {};
}

ImageOrigin LumfResourceNode::getTextureOrigin(ImageOrigin defaultValue, bool noLegacy) const
{
    const ImageOrigin found = findTextureOrigin();
    if (found.isSet())
        return found;
    if (!detail::usesLegacyFallback(*this, noLegacy))
        return defaultValue;
    // Three outcomes: right-handed gives BOTTOM_LEFT, a record saying otherwise gives TOP_LEFT,
    // and no record at all gives the caller's default.
    const std::optional<bool> rightHanded = detail::findLegacyRightHanded(*this);
    if (!rightHanded)
        return defaultValue;
    return ImageOrigin(*rightHanded ? ImageOrigin::BOTTOM_LEFT : ImageOrigin::TOP_LEFT);
}

bool LumfResourceNode::setTextureOrigin(ImageOrigin origin)
{
    if (!origin.isSet())
        return removeData(kTextureOrigin);
    return writeStringData(kTextureOrigin, origin.wstring());
}

// --- parameter type -------------------------------------------------------------------

RepresentationParameterType LumfResourceNode::getParameterType(
    RepresentationParameterType defaultValue, bool noLegacy) const
{
    std::wstring text;
    const auto readOwn
        = [&](const LumfBaseNode& current) { return current.tryReadWStringData(kType, text); };
    // A "Type" that is read successfully but is empty ends the search and yields the unset type,
    // not defaultValue.
    if (detail::readInherited(*this, readOwn))
        return parseParameterType(text);
    if (!detail::usesLegacyFallback(*this, noLegacy))
        return defaultValue;
    if (detail::readLegacyMetaDataText(*this, kType, text))
        return parseParameterType(text);
    return defaultValue;
}

bool LumfResourceNode::setParameterType(RepresentationParameterType type, bool alsoLayout)
{
    if (!type.isSet()) {
        // The result is stored first so that the layout is removed even when removing the type
        // failed; success needs both.
        const bool removed = removeData(kType);
        return (alsoLayout ? removeData(kLayout) : true) && removed;
    }
    if (!writeStringData(kType, type.wstring()))
        return false;
    // The layout is derived from the type, so Color stores V, U and "R,G,B". If this step fails,
    // the new type has already been written.
    return !alsoLayout || setLayout(getParameterTypeLayout(type));
}

// --- layout and axis order ------------------------------------------------------------

bool LumfResourceNode::getLayout(std::vector<std::wstring>& out, bool noLegacy) const
{
    const auto readOwn
        = [&](const LumfBaseNode& current) { return current.readWStringListData(kLayout, out); };
    if (detail::readInherited(*this, readOwn))
        return true;
    if (!detail::usesLegacyFallback(*this, noLegacy))
        return false;
    return detail::readLegacyDimensions(*this, out);
}

bool LumfResourceNode::setLayout(const std::vector<std::wstring>& labels)
{
    // Tested before the spatial check, so an empty list also clears the layout of a resource that
    // does not vary over the surface.
    if (labels.empty())
        return removeData(kLayout);
    // Such a resource gets no layout, yet this counts as success; otherwise setParameterType would
    // fail for it.
    if (!isSpatiallyVarying())
        return true;
    return writeWStringListData(kLayout, labels);
}

bool LumfResourceNode::getLayoutAxisExtent(const std::wstring& label, std::uint32_t& extent) const
{
    std::vector<std::wstring> layout;
    std::vector<std::uint64_t> shape;
    // The layout may come from an ancestor while the shape is this node's own, so their lengths
    // can differ and must be compared before indexing.
    if (!getLayout(layout, false) || !getDataShape(kData, shape) || !sameLength(layout, shape))
        return false;
    const auto found = std::find(layout.begin(), layout.end(), label);
    if (found == layout.end())
        return false;
    // With layout V, U, "R,G,B" and shape 512, 1024, 3, the label U is at position 1 and the
    // extent is 1024.
    extent = std::uint32_t(shape[std::size_t(found - layout.begin())]);
    return true;
}

// Lists the data's axes with V first, U second and the others in ascending order. Angles, V, U,
// Params gives 1, 2, 0, 3.
bool LumfResourceNode::getAxisOrder(std::vector<std::uint64_t>& out) const
{
    std::vector<std::wstring> layout;
    // Without a layout the rank alone decides, and this path succeeds.
    if (!getLayout(layout, false)) {
        getDefaultAxisOrder(getResourceRank(), out);
        return true;
    }
    const std::uint64_t v = indexOf(layout, L"V");
    const std::uint64_t u = indexOf(layout, L"U");
    // A layout lacking V or U, such as ThetaH, ThetaD, "R,G,B", has no image order; out is left as
    // it was.
    if (v >= layout.size() || u >= layout.size())
        return false;
    out = { v, u };
    for (std::uint64_t axis = 0; axis < layout.size(); ++axis) {
        if (axis != v && axis != u)
            out.push_back(axis);
    }
    return true;
}

bool LumfResourceNode::getAxisOrderAndExtents(
    std::vector<std::uint64_t>& order, std::vector<std::uint64_t>& extents) const
{
    extents.clear();
    if (!getAxisOrder(order))
        return false;
    // Starts at 2 to skip V and U, so extents[0] belongs to order[2]. On failure extents is empty,
    // having been cleared before the order was asked for.
    for (std::size_t j = 2; j < order.size(); ++j)
        extents.push_back(getResourceExtent(order[j]));
    return true;
}

void getDefaultAxisOrder(std::uint64_t rank, std::vector<std::uint64_t>& out)
{
    // Rank 4 is taken as one leading axis before V and U, the arrangement of Angles, V, U, Params.
    // Any other rank keeps its stored order, and rank 0 gives an empty list.
    if (rank == 4) {
        out = { 1, 2, 0, 3 };
        return;
    }
    out.resize(rank);
    for (std::uint64_t axis = 0; axis < rank; ++axis)
        out[axis] = axis;
}

} // namespace lumf

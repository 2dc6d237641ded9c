/*
 * Answers questions about a resource tree by walking it afresh on each call; nothing is stored or
 * changed. Yes-or-no queries mostly ask whether some operand agrees, so an operator without
 * operands says no, while the canonical test asks all of them and then says yes. Sizes fold to a
 * maximum or minimum and versions to a maximum. The enabled queries take the item's own flag
 * first, which lets one switched-off operator silence its whole subtree.
 */
#include <lumf/resource/LumfResourceItem.h>

#include "ChildSizeFolding.h"

#include <algorithm>
#include <cfloat>

// The recursive queries of a resource tree: predicates, sizes and the file
// version its resources need. A lookup leaf answers from its resource; every
// other item from its operands.

namespace lumf::resource {

namespace {

template <class Operands, class Predicate>
bool anyOperand(const Operands& operands, Predicate predicate)
{
    return std::any_of(operands.begin(), operands.end(),
        [&predicate](const auto& operand) { return predicate(*operand); });
}

} // namespace

bool LumfResourceItem::isEnabled() const
{
    if (isLeaf())
        return enabled;
    return enabled && anyOperand(operands, [](const auto& op) { return op.isEnabled(); });
}

// Stricter than isEnabled(): an enabled leaf that holds no resource fails here, which is why
// evaluation filters its operands with this test.
bool LumfResourceItem::hasEnabledResource() const
{
    if (!enabled)
        return false;
    if (isLeaf())
        return resource != nullptr;
    return anyOperand(operands, [](const auto& op) { return op.hasEnabledResource(); });
}

bool LumfResourceItem::hasResource() const
{
    if (isLeaf())
        return resource != nullptr;
    return anyOperand(operands, [](const auto& op) { return op.hasResource(); });
}

bool LumfResourceItem::isSpectral() const
{
    if (isLookupLeaf())
        return resource && resource->isSpectralColor();
    return anyOperand(operands, [](const auto& op) { return op.isSpectral(); });
}

// With `ignore` set the answer is yes without a look at the tree. The operands are asked with
// false, so the shortcut applies at the top only.
bool LumfResourceItem::isCanonical(bool ignore) const
{
    if (ignore)
        return true;
    if (isLookupLeaf())
        return resource && resource->hasCanonicalColorSpec(false);
    return std::all_of(operands.begin(), operands.end(),
        [](const auto& operand) { return operand->isCanonical(false); });
}

bool LumfResourceItem::isTexture() const
{
    if (isLookupLeaf())
        return resource && resource->isTexture;
    return anyOperand(operands, [](const auto& op) { return op.isTexture(); });
}

// Needs more than one pixel and a physical size in both directions. A 2 x 1 image of 10 x 10 mm
// varies; a 1 x 1 image, or one with a width of 0 mm, does not.
bool LumfResourceItem::isSpatiallyVarying() const
{
    const PixelExtent pixels = getMaxSizePixels();
    const SizeMM sizeMM = getMaxSizeMM();
    // The product is taken in 32 bits, as the sizes themselves are.
    return static_cast<std::uint32_t>(pixels.first * pixels.second) > 1 && sizeMM.first > 0
        && sizeMM.second > 0;
}

SizeMM LumfResourceItem::getMaxSizeMM() const
{
    if (isLookupLeaf())
        return resource ? SizeMM { resource->widthMM, resource->heightMM } : SizeMM { 0.0, 0.0 };
    return foldChildSizes(*this, SizeMM { 0.0, 0.0 }, &LumfItem::getMaxSizeMM, maxOf);
}

SizeMM LumfResourceItem::getMinSizeMM() const
{
    if (isLookupLeaf())
        return resource ? SizeMM { resource->widthMM, resource->heightMM } : SizeMM { 0.0, 0.0 };
    // Callers compare against DBL_MAX to tell "no operands"; an infinity
    // would not match.
    return foldChildSizes(*this, SizeMM { DBL_MAX, DBL_MAX }, &LumfItem::getMinSizeMM, minOf);
}

PixelExtent LumfResourceItem::getMaxSizePixels() const
{
    if (isLookupLeaf()) {
        if (!resource)
            return { 0, 0 };
        const PixelSize size = resource->getMaxPixelSize(0);
        return { size.width, size.height };
    }
    return foldChildSizes(*this, PixelExtent { 0, 0 }, &LumfItem::getMaxSizePixels, maxOf);
}

LumfVersion LumfResourceItem::getRequiredVersion() const
{
    if (isLookupLeaf()) {
        const ColorSpecPtr spec = resource ? resource->getColorSpec() : ColorSpecPtr();
        // The starting value is never returned: a leaf whose spec names no minimum version reports
        // 0.0.0, which loses against any real requirement in the maximum below.
        LumfVersion version { -1, -1, -1 };
        if (spec && spec->getMinimumVersion(version))
            return version;
        return { 0, 0, 0 };
    }
    LumfVersion required { 0, 0, 0 };
    for (const auto& operand : operands)
        required = std::max(required, operand->getRequiredVersion());
    return required;
}

} // namespace lumf::resource

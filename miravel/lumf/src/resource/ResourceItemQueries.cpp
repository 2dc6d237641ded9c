#include <lumf/resource/LumfResourceItem.h>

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

/// `start` folded componentwise with the pair `query` gives for each
/// operand, through `pick` (a minimum or a maximum).
template <class Operands, class Pair, class Query, class Pick>
Pair foldOperandSizes(const Operands& operands, Pair start, Query query, Pick pick)
{
    for (const auto& operand : operands) {
        const Pair size = query(*operand);
        start.first = pick(start.first, size.first);
        start.second = pick(start.second, size.second);
    }
    return start;
}

} // namespace

bool LumfResourceItem::isEnabled() const
{
    if (isLeaf())
        return enabled;
    return enabled && anyOperand(operands, [](const auto& op) { return op.isEnabled(); });
}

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
    return foldOperandSizes(
        operands, SizeMM { 0.0, 0.0 }, [](const LumfResourceItem& op) { return op.getMaxSizeMM(); },
        [](double a, double b) { return std::max(a, b); });
}

SizeMM LumfResourceItem::getMinSizeMM() const
{
    if (isLookupLeaf())
        return resource ? SizeMM { resource->widthMM, resource->heightMM } : SizeMM { 0.0, 0.0 };
    // Callers compare against DBL_MAX to tell "no operands"; an infinity
    // would not match.
    return foldOperandSizes(
        operands, SizeMM { DBL_MAX, DBL_MAX },
        [](const LumfResourceItem& op) { return op.getMinSizeMM(); },
        [](double a, double b) { return std::min(a, b); });
}

PixelExtent LumfResourceItem::getMaxSizePixels() const
{
    if (isLookupLeaf()) {
        if (!resource)
            return { 0, 0 };
        const PixelSize size = resource->getMaxPixelSize(0);
        return { size.width, size.height };
    }
    return foldOperandSizes(
        operands, PixelExtent { 0, 0 },
        [](const LumfResourceItem& op) { return op.getMaxSizePixels(); },
        [](std::uint32_t a, std::uint32_t b) { return std::max(a, b); });
}

LumfVersion LumfResourceItem::getRequiredVersion() const
{
    if (isLookupLeaf()) {
        const ColorSpecPtr spec = resource ? resource->getColorSpec() : ColorSpecPtr();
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

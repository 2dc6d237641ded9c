/*
 * Implements the operator tree behind one resource of a representation: each node has an operator
 * kind, may hold a resource and owns its operands. Copying, resizing and collecting locations
 * recurse through the operands, while the parameter key is found by climbing to the representation
 * item that holds the top of the tree. The resource data sits behind a shared pointer, so several
 * nodes may refer to the same object.
 */
#include <lumf/resource/LumfResourceItem.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/UniformResources.h>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace lumf::resource {

LumfResourceItem::LumfResourceItem() = default;

LumfResourceItem::LumfResourceItem(const LumfResourceItem& other, bool deep)
{
    assign(other, deep);
}

LumfResourceItem::LumfResourceItem(const ResourcePtr& resourcePtr, bool deep)
    : kind(ResourceOperatorTypeBase::Lookup)
{
    setResource(resourcePtr, deep);
}

LumfResourceItem::LumfResourceItem(
    const std::vector<float>& values, const RepresentationParameterType& type)
    : kind(ResourceOperatorTypeBase::Lookup)
    , resource(boost::make_shared<Resource>(values, type))
{
}

LumfResourceItem::LumfResourceItem(const LumfBaseNode* node, ResourceCache& cache)
{
    initFromOperatorNode(node, cache);
}

LumfResourceItem::LumfResourceItem(const ResourceOperatorType& operatorKind)
    : kind(operatorKind)
{
}

LumfResourceItem::~LumfResourceItem() = default;

std::unique_ptr<LumfResourceItem> LumfResourceItem::create(const ResourcePtr& resourcePtr)
{
    return std::make_unique<LumfResourceItem>(resourcePtr, false);
}

// Old operands are deleted and the parent is cleared, so the result is a free-standing tree until
// it is added somewhere.
void LumfResourceItem::assign(const LumfResourceItem& other, bool deep)
{
    if (&other == this)
        return;
    operands.clear();
    LumfItem::assign(other);
    kind = other.kind;
    resourceLocations = other.resourceLocations;
    enabled = other.enabled;
    setResource(other.resource, deep);
    // With deep set, each operand copies its own resource, so data shared between two operands
    // ends up as two objects. LumfRepresentationItem avoids this by passing false and detaching
    // once for the whole tree.
    for (const auto& operand : other.operands)
        addChild(std::make_unique<LumfResourceItem>(*operand, deep));
}

std::unique_ptr<LumfResourceItem> LumfResourceItem::clone(bool deep) const
{
    return std::make_unique<LumfResourceItem>(*this, deep);
}

LumfResourceItem* LumfResourceItem::addChild(std::unique_ptr<LumfResourceItem> item)
{
    if (!item)
        return nullptr;
    // The parent link is what lets getParameterKey climb from an operand to its representation
    // item.
    item->setParent(this);
    operands.push_back(std::move(item));
    return operands.back().get();
}

LumfItem* LumfResourceItem::getChild(std::size_t index) const
{
    return index < operands.size() ? operands[index].get() : nullptr;
}

void LumfResourceItem::setResource(const ResourcePtr& resourcePtr, bool deep)
{
    // Without deep, or for a null pointer, the pointer itself is taken over, and later changes to
    // the resource show in every holder.
    resource = deep && resourcePtr ? copyResource(*resourcePtr) : resourcePtr;
}

bool LumfResourceItem::isLeaf() const
{
    return kind == ResourceOperatorTypeBase::Lookup
        || kind == ResourceOperatorTypeBase::ChunkLookup;
}

bool LumfResourceItem::isLookupLeaf() const
{
    return kind == ResourceOperatorTypeBase::Lookup;
}

bool LumfResourceItem::isArithmetic() const
{
    // Relies on the arithmetic kinds lying together between Mul and Sub in the enumeration; a kind
    // inserted between them would count as arithmetic too.
    return kind.isKnownValue() && kind >= ResourceOperatorTypeBase::Mul
        && kind <= ResourceOperatorTypeBase::Sub;
}

void LumfResourceItem::setWidthMM(double widthMM)
{
    // Writes into the resource object itself, so other items sharing it get the new width as well.
    // Detach or copy deeply first where that is not wanted.
    if (resource)
        resource->widthMM = widthMM;
    for (const auto& operand : operands)
        operand->setWidthMM(widthMM);
}

void LumfResourceItem::setHeightMM(double heightMM)
{
    if (resource)
        resource->heightMM = heightMM;
    for (const auto& operand : operands)
        operand->setHeightMM(heightMM);
}

void LumfResourceItem::collectResourceLocations(std::set<std::string>& locations) const
{
    for (const auto& operand : operands)
        operand->collectResourceLocations(locations);
    locations.insert(resourceLocations.begin(), resourceLocations.end());
}

// Disabled operands are left out in either mode; the flag only decides whether an operand needs an
// enabled resource or just a resource. A kind that is not arithmetic gives an empty list, as does
// a disabled item when onlyEnabled is set.
std::vector<LumfResourceItem*> LumfResourceItem::getOperands(bool onlyEnabled) const
{
    std::vector<LumfResourceItem*> selected;
    if (!isArithmetic() || (onlyEnabled && !enabled))
        return selected;
    for (const auto& operand : operands) {
        if (operand->enabled
            && (onlyEnabled ? operand->hasEnabledResource() : operand->hasResource()))
            selected.push_back(operand.get());
    }
    return selected;
}

// Unlike getOperands, this does not look at the item's own kind or enabled state, and without
// onlyEnabled it accepts an enabled operand that has no resource.
LumfResourceItem* LumfResourceItem::getFirstOperand(bool onlyEnabled) const
{
    for (const auto& operand : operands) {
        if (operand->enabled && (!onlyEnabled || operand->hasEnabledResource()))
            return operand.get();
    }
    return nullptr;
}

std::size_t LumfResourceItem::countOperands(bool onlyEnabled) const
{
    return static_cast<std::size_t>(
        std::count_if(operands.begin(), operands.end(), [onlyEnabled](const auto& operand) {
            return onlyEnabled ? operand->hasEnabledResource() : operand->enabled;
        }));
}

int LumfResourceItem::getParameterKey() const
{
    // Only the top of an operand tree is stored under a key. For a lookup below a Mul node, the
    // loop stops at the Mul node, and the lookup reports the key of that node.
    const LumfItem* top = this;
    while (dynamic_cast<const LumfResourceItem*>(top->getParent()))
        top = top->getParent();
    const auto* owner = dynamic_cast<const LumfRepresentationItem*>(top->getParent());
    // The downcast holds because top is either this item or a parent that the loop has already
    // checked to be a resource item.
    return owner ? owner->getResourceKey(static_cast<const LumfResourceItem*>(top))
                 : UnknownResourceSemantic;
}

RepresentationParameterType LumfResourceItem::getParameterType() const
{
    // Below a representation item the semantic decides, even when it names
    // no type: the resources' own types only count for free-standing trees.
    const int key = getParameterKey();
    if (key != UnknownResourceSemantic)
        return getResourceSemanticParameterType(key);
    if (resource)
        return resource->parameterType;
    // Takes the first type that is set, depth first. The recursive calls climb to the same top, so
    // they find no key either and go on to the resources' own types.
    for (const auto& operand : operands) {
        const RepresentationParameterType type = operand->getParameterType();
        if (type.isSet())
            return type;
    }
    return {};
}

bool isResourceReferencedByLayer(const LumfResourceItem& item)
{
    // Selector 1 names the layers under the top one of a layering.
    return getLayerSelector(&item) == 1;
}

} // namespace lumf::resource

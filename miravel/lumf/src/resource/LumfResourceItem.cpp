#include <lumf/resource/LumfResourceItem.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/UniformResources.h>

#include <boost/make_shared.hpp>

// Skeleton: the bodies marked "placeholder" are filled in with the resource
// item work.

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

// placeholder
void LumfResourceItem::setWidthMM(double)
{
}
// placeholder
void LumfResourceItem::setHeightMM(double)
{
}
// placeholder
PixelExtent LumfResourceItem::getMaxSizePixels() const
{
    return {};
}
// placeholder
SizeMM LumfResourceItem::getMaxSizeMM() const
{
    return {};
}
// placeholder
SizeMM LumfResourceItem::getMinSizeMM() const
{
    return {};
}
// placeholder
void LumfResourceItem::collectResourceLocations(std::set<std::string>&) const
{
}
// placeholder
bool LumfResourceItem::isEnabled() const
{
    return enabled;
}
// placeholder
bool LumfResourceItem::hasEnabledResource() const
{
    return enabled && resource;
}
// placeholder
bool LumfResourceItem::hasResource() const
{
    return bool(resource);
}
// placeholder
bool LumfResourceItem::isSpectral() const
{
    return false;
}
// placeholder
bool LumfResourceItem::isCanonical(bool ignore) const
{
    return ignore;
}
// placeholder
bool LumfResourceItem::isTexture() const
{
    return false;
}
// placeholder
bool LumfResourceItem::isSpatiallyVarying() const
{
    return false;
}
// placeholder
std::vector<LumfResourceItem*> LumfResourceItem::getOperands(bool) const
{
    return {};
}
// placeholder
LumfResourceItem* LumfResourceItem::getFirstOperand(bool) const
{
    return nullptr;
}
// placeholder
std::size_t LumfResourceItem::countOperands(bool) const
{
    return 0;
}

// placeholder
ResourcePtr LumfResourceItem::computeResource(bool, bool* copied) const
{
    if (copied)
        *copied = false;
    if (!enabled || !kind.isSet())
        return nullptr;
    return resource;
}

// placeholder
std::size_t LumfResourceItem::computeHash(bool) const
{
    return 0;
}
// placeholder
bool LumfResourceItem::isEquivalent(const LumfResourceItem* other, bool) const
{
    return other == this;
}
// placeholder
LumfVersion LumfResourceItem::getRequiredVersion() const
{
    return {};
}

int LumfResourceItem::getParameterKey() const
{
    const LumfItem* top = this;
    while (dynamic_cast<const LumfResourceItem*>(top->getParent()))
        top = top->getParent();
    const auto* owner = dynamic_cast<const LumfRepresentationItem*>(top->getParent());
    return owner ? owner->getResourceKey(static_cast<const LumfResourceItem*>(top))
                 : UnknownResourceSemantic;
}

// placeholder
RepresentationParameterType LumfResourceItem::getParameterType() const
{
    const int key = getParameterKey();
    if (key != UnknownResourceSemantic)
        return getResourceSemanticParameterType(key);
    return resource ? resource->parameterType : RepresentationParameterType();
}

// placeholder
LumfResourceItem* LumfResourceItem::addOperandFromNode(const LumfBaseNode*, ResourceCache&)
{
    return nullptr;
}
// placeholder
bool LumfResourceItem::initFromOperatorNode(const LumfBaseNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfResourceItem::initFromArithmeticOperatorNode(const LumfBaseNode*, ResourceCache&)
{
    return false;
}
// placeholder
bool LumfResourceItem::initFromLookupOperatorNode(const LumfBaseNode*, ResourceCache&)
{
    return false;
}

// placeholder
bool isSameResourceTree(const LumfResourceItem*, const LumfResourceItem*)
{
    return false;
}

bool isResourceReferencedByLayer(const LumfResourceItem& item)
{
    // Selector 1 names the layers under the top one of a layering.
    return getLayerSelector(&item) == 1;
}

} // namespace lumf::resource

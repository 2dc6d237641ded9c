#pragma once

#include <lumf/RepresentationParameterType.h>
#include <lumf/ResourceOperatorType.h>
#include <lumf/resource/Resource.h>

#include <memory>

namespace lumf::resource {

class LumfRepresentationItem;

/// One resource of a representation item. So far only the lookup leaf that
/// holds one decoded resource; operator items that combine operands come
/// with the builders that read them from files.
///
/// Ownership: the resource is shared; the owning representation item is
/// borrowed and set by that item when it adopts this one. Thread safety:
/// none; built by one thread, then only read. Nothing here throws but for
/// allocation.
class LumfResourceItem final {
public:
    /// A lookup leaf around `resource`: a deep copy of it with `deep` set,
    /// else the shared object itself.
    LumfResourceItem(const ResourcePtr& resource, bool deep);
    LumfResourceItem(const LumfResourceItem&) = delete;
    LumfResourceItem& operator=(const LumfResourceItem&) = delete;

    /// A new leaf item sharing `resource`, owned by the caller.
    static std::unique_ptr<LumfResourceItem> create(const ResourcePtr& resource);

    void setResource(const ResourcePtr& resource, bool deep);
    ResourcePtr getResource() const { return resource; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool enable) { enabled = enable; }
    const ResourceOperatorType& getKind() const { return kind; }

    /// The resource this item stands for; null when disabled or without one.
    ResourcePtr computeResource() const;

    /// The semantic (0 to 36) under which the owning representation item
    /// holds this item; 37 when no item holds it.
    int getParameterKey() const;
    /// The parameter type of the semantic when the item has one, else that
    /// of its resource; unset when neither says.
    RepresentationParameterType getParameterType() const;

    const LumfRepresentationItem* getOwner() const { return owner; }
    /// Called by the representation item that adopts this one.
    void setOwner(const LumfRepresentationItem* ownerItem) { owner = ownerItem; }

private:
    ResourceOperatorType kind;
    bool enabled = true;
    ResourcePtr resource;
    const LumfRepresentationItem* owner = nullptr;
};

/// True when the item belongs to a layer of an enclosing representation
/// item, where semantics take their in-layer defaults.
bool isResourceReferencedByLayer(const LumfResourceItem& item);

} // namespace lumf::resource

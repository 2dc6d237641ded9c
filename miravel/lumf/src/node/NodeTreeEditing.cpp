#include <lumf/node/LumfBaseNode.h>

#include <lumf/MaterialFileError.h>

#include <lumf/LumfFile.h>
#include <lumf/NodeRegistry.h>
#include <lumf/node/NodeHelpers.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/StoredString.h>

#include "NodeChildren.h"
#include "NodePlace.h"
#include "NodeTreeReader.h"
#include "ReadOnlyRefusal.h"
#include "hdf5/Hdf5Support.h"

#include <memory>
#include <stdexcept>

namespace lumf {

LumfBaseNode* LumfBaseNode::createChild(
    const std::string& name, const std::string& typeKey, bool overwrite)
{
    if (detail::refusedAsReadOnly(*this) || !m_file)
        return nullptr;
    std::unique_ptr<LumfBaseNode> child(createNodeByTypeKey(getNodeRegistry(), typeKey));
    if (!child)
        return nullptr;
    // The name the child will be linked under decides, so that overwrite
    // replaces exactly the child it would otherwise collide with.
    const std::string linkName = replacePathSeparators(name);
    if (hasChildNamed(linkName)) {
        if (!overwrite)
            return nullptr;
        removeChild(linkName);
    }
    const hid_t group
        = H5Gcreate_anon(m_file->getFileId(), m_file->getGroupCreationPlist(), H5P_DEFAULT);
    if (group < 0)
        return nullptr;
    child->attach(m_file, name);
    child->setGroupId(group);
    child->setStringAttribute("lumf.type", { typeKey, false });
    LumfBaseNode* linked = addChild(child.get(), false);
    if (linked)
        child.release();
    return linked;
}

LumfBaseNode* LumfBaseNode::addChild(LumfBaseNode* node, bool overwrite)
{
    if (detail::refusedAsReadOnly(*this) || !node)
        return nullptr;
    const std::string name = node->getName();
    if (hasChildNamed(name)) {
        if (!overwrite)
            return nullptr;
        // Replacing a node by itself would delete it before linking it.
        if (m_children->find(name) == node)
            return node;
        removeChild(name);
    }
    hdf5::QuietErrors quiet;
    hdf5::checkCall(
        H5Olink(node->getGroupId(), getGroupId(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT),
        "H5Olink", detail::placeOf(*this), name);
    NodeTreeReader::link(*this, name, node);
    return node;
}

bool LumfBaseNode::removeChild(const std::string& name)
{
    if (detail::refusedAsReadOnly(*this) || !hasChildNamed(name))
        return false;
    LumfBaseNode* const removed = m_children->find(name);
    // A node held elsewhere keeps its group: reached through the link, it
    // is opened before the link goes.
    if (removed)
        removed->getGroupId();
    {
        hdf5::QuietErrors quiet;
        if (H5Ldelete(getGroupId(), name.c_str(), hdf5::safeLinkAccess()) < 0)
            return false;
    }
    // In a lazily read file the child may never have been read: then the
    // deleted link is all there is to do.
    if (removed) {
        m_children->erase(name);
        removed->release();
    }
    return true;
}

void LumfBaseNode::removeAllChildren()
{
    if (detail::refusedAsReadOnly(*this))
        return;
    for (const std::string& name : getChildNames())
        removeChild(name);
}

bool removeNode(LumfBaseNode* node)
{
    LumfBaseNode* parent = node ? node->getParent() : nullptr;
    if (!parent)
        return false;
    const bool removed = parent->removeChild(node->getName());
    if (removed && parent->isEnumeration())
        parent->renumberChildren();
    return removed;
}

} // namespace lumf

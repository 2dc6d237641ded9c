#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>
#include <lumf/LumfLogger.h>
#include <lumf/NodeRegistry.h>

#include "NodeTreeReader.h"
#include "hdf5/Hdf5Support.h"

#include <memory>
#include <stdexcept>

namespace lumf {

namespace {

/// Refuses a change to a read-only file with the layer's warning.
bool refuseReadOnly(const LumfBaseNode& node)
{
    if (!node.isFileReadOnly())
        return false;
    MIRAVEL_LOG(getLogger(), base::logging::Severity::warning)
        << L"File is read-only. No data written or removed.";
    return true;
}

} // namespace

LumfBaseNode* LumfBaseNode::createChild(
    const std::string& name, const std::string& typeKey, bool overwrite)
{
    if (refuseReadOnly(*this) || !m_file)
        return nullptr;
    std::unique_ptr<LumfBaseNode> child(createNodeByTypeKey(getNodeRegistry(), typeKey));
    if (!child)
        return nullptr;
    // A child in a lazily read file counts even when it was never read.
    if (getChild(name)) {
        if (!overwrite)
            return nullptr;
        removeChild(name);
    }
    const hid_t group
        = H5Gcreate_anon(m_file->getFileId(), m_file->getGroupCreationPlist(), H5P_DEFAULT);
    if (group < 0)
        return nullptr;
    child->attach(m_file, name);
    child->setGroupId(group);
    hdf5::replaceStringAttribute(group, "lumf.type", typeKey);
    LumfBaseNode* linked = addChild(child.get(), false);
    if (linked)
        child.release();
    return linked;
}

LumfBaseNode* LumfBaseNode::addChild(LumfBaseNode* node, bool overwrite)
{
    if (refuseReadOnly(*this) || !node)
        return nullptr;
    const std::string name = node->getName();
    if (const LumfBaseNode* existing = getChild(name)) {
        // Replacing a node by itself would delete it before linking it.
        if (existing == node)
            return node;
        if (!overwrite)
            return nullptr;
        removeChild(name);
    }
    hdf5::QuietErrors quiet;
    if (H5Olink(node->getGroupId(), m_groupId, name.c_str(), H5P_DEFAULT, H5P_DEFAULT) < 0)
        throw std::runtime_error("HDF5 call failed");
    NodeTreeReader::link(*this, name, node);
    return node;
}

bool LumfBaseNode::removeChild(const std::string& name)
{
    if (refuseReadOnly(*this))
        return false;
    LumfBaseNode* child = getChild(name);
    if (!child)
        return false;
    {
        hdf5::QuietErrors quiet;
        if (H5Ldelete(m_groupId, name.c_str(), hdf5::safeLinkAccess()) < 0)
            return false;
    }
    NodeTreeReader::unlink(*this, name);
    child->release();
    return true;
}

} // namespace lumf

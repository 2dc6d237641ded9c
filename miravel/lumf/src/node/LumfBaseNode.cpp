/*
 * Manages the life of a tree node: its name and file, its reference count, and its HDF5 object,
 * which is opened when first asked for. Until then the node holds an address or a link name, and
 * getGroupId trades it for an id that the destructor closes.
 */
#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>

#include "NodeChildren.h"
#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectAddresses.h"

#include <hdf5.h>

#include <algorithm>
#include <stdexcept>

namespace lumf {

LumfBaseNode::LumfBaseNode()
    : m_children(std::make_unique<NodeChildren>())
{
}

// Gives up one reference per child; a child that is referenced elsewhere lives on.
LumfBaseNode::~LumfBaseNode()
{
    m_children->forEach(false, [](const std::string&, LumfBaseNode* child) {
        try {
            child->release();
        } catch (const std::runtime_error&) {
            // A broken count must not escape a destructor; the child leaks.
        }
    });
    if (m_groupId > 0)
        H5Gclose(m_groupId);
}

LumfBaseNode* LumfBaseNode::resolve()
{
    return this;
}

void LumfBaseNode::attach(LumfFile* file, const std::string& name)
{
    // Separators become underscores, so that "a/b" turns into "a_b" and remains a single path
    // component.
    m_name = name;
    std::replace(m_name.begin(), m_name.end(), '/', '_');
    std::replace(m_name.begin(), m_name.end(), '\\', '_');
    m_file = file;
}

bool LumfBaseNode::isCollection() const
{
    return false;
}

bool LumfBaseNode::isEnumeration() const
{
    return false;
}

bool LumfBaseNode::isRepresentation() const
{
    return false;
}

bool LumfBaseNode::isResource() const
{
    return false;
}

void LumfBaseNode::release()
{
    if (m_referenceCount <= 0)
        throw std::runtime_error("Bad ref count!");
    // The last release deletes the node, so the caller must not touch it afterwards.
    if (--m_referenceCount == 0)
        delete this;
}

// The address or link is dropped after one attempt, so a failed open is not repeated. The id stays
// the node's own: callers must not close it.
hid_t LumfBaseNode::getGroupId() const noexcept
{
    if (m_groupId > 0 || !m_file || m_file->getFileId() <= 0)
        return m_groupId;
    if (m_unopenedAddress != HADDR_UNDEF) {
        hdf5::QuietErrors quiet;
        m_groupId = H5Oopen_by_addr(m_file->getFileId(), m_unopenedAddress);
        hdf5::noteObjectAddress(m_groupId, m_unopenedAddress);
        m_unopenedAddress = HADDR_UNDEF;
    } else if (!m_unopenedLink.empty() && m_parent) {
        // The file was written here: no check stands before HDF5 there.
        const hid_t parent = m_parent->getGroupId();
        hdf5::QuietErrors quiet;
        m_groupId = parent > 0 ? H5Oopen(parent, m_unopenedLink.c_str(), hdf5::safeLinkAccess())
                               : H5I_INVALID_HID;
        m_unopenedLink.clear();
    }
    return m_groupId;
}

haddr_t LumfBaseNode::getGroupAddress() const
{
    // A pending address answers directly, without opening the object.
    return m_unopenedAddress != HADDR_UNDEF ? m_unopenedAddress
                                            : hdf5::addressOfObject(getGroupId());
}

bool LumfBaseNode::isFileReadOnly() const
{
    return m_file && m_file->isReadOnly();
}

} // namespace lumf

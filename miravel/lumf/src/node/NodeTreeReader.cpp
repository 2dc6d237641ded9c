#include "NodeTreeReader.h"
#include "resource/LumfLog.h"

#include <lumf/MaterialFileError.h>

#include "GroupLinks.h"
#include "NodeChildren.h"
#include "NodeKinds.h"
#include "NodePlace.h"
#include "StringAttributeReading.h"
#include "hdf5/ObjectAddresses.h"
#include "hdf5/ObjectHeaderCheck.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeRegistry.h>
#include <lumf/node/NodeHelpers.h>
#include <lumf/node/StoredString.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lumf {

namespace {

const char* const typeKeyAttribute = "lumf.type";
const std::string regularKey = "com.orvane.Regular";

/// Stored keys whose meaning depends on where the group lies.
std::string renameForPlace(const LumfBaseNode& parent, std::string key)
{
    if (key == "com.orvane.Collection<com.orvane.Resource,com.orvane.Resource>"
        && isRepresentationNode(parent))
        return "com.orvane.Collection<com.orvane.ResourceOperator>";
    if (key == "com.orvane.Enumeration<com.orvane.Resource>") {
        for (const LumfBaseNode* ancestor = &parent; ancestor; ancestor = ancestor->getParent()) {
            if (isChunkLookupOperatorNode(*ancestor))
                return "com.orvane.Enumeration<com.orvane.Regular,com.orvane.Regular>";
        }
    }
    return key;
}

/// True when the group at `address` is the group of `node` or of one of its
/// ancestors. Its count of hard links does not rule that out: a damaged
/// file can link a group from below while counting one link to it.
bool isEnclosingGroup(haddr_t address, const LumfBaseNode& node)
{
    for (const LumfBaseNode* ancestor = &node; ancestor; ancestor = ancestor->getParent()) {
        if (ancestor->getGroupAddress() == address)
            return true;
    }
    return false;
}

/// A link of a group to a child group, as the tree reads it.
struct ChildLink {
    std::string name;
    unsigned referenceCount;
    haddr_t address;
    /// The child's type key where read before (GroupOutline::typeKey).
    const std::string* typeKey = nullptr;
};

/// The links to child groups of the group `group`, at `address`, known as
/// `place`, listed by HDF5.
std::vector<ChildLink> listedLinks(hid_t group, haddr_t address, const hdf5::ObjectPlace& place)
{
    // Asking for the link index decodes the group's link info, and with
    // dense storage its name index: the group is refused first.
    detail::refuseDamagedGroup(group, place);
    std::vector<ChildLink> links;
    // A link whose object cannot be queried (say, a broken one) is no child.
    detail::visitChildGroups(group, place, detail::linkIndexForTree(group, address),
        detail::UnreadableLinks::skip, [&](const detail::ChildGroupLink& link) {
            links.push_back({ link.name, link.referenceCount, link.address });
            return true;
        });
    return links;
}

/// The links to child groups of the group at `address` of the file that
/// `outlines` describes, as the walk over it found them.
std::vector<ChildLink> outlinedLinks(const detail::GroupOutlines& outlines, haddr_t address)
{
    std::vector<ChildLink> links;
    const auto group = outlines.groups.find(address);
    if (group == outlines.groups.end())
        return links;
    links.reserve(group->second.children.size());
    for (const detail::OutlinedChild& child : group->second.children) {
        const auto outlined = outlines.groups.find(child.address);
        if (outlined == outlines.groups.end()) {
            links.push_back({ child.name, 1u, child.address });
            continue;
        }
        const std::optional<std::string>& typeKey = outlined->second.typeKey;
        links.push_back({ child.name, outlined->second.linkCount, child.address,
            typeKey ? &*typeKey : nullptr });
    }
    return links;
}

void logCycle()
{
    LUMF_LOG(warning) << L"Link to an enclosing group skipped.";
}

void logMultipleLinks()
{
    LUMF_LOG(warning) << L"Multiple-linked node found. Parent pointer will be invalid.\n";
}

} // namespace

LumfBaseNode* NodeTreeReader::makeChildNode(const LumfBaseNode& parent, const std::string& name,
    hid_t childGroup, bool writeMissingKey, const std::string* storedKey)
{
    std::string key = regularKey;
    StoredString stored;
    // Opening the group refused it where its header has a fault.
    if (storedKey) {
        key = *storedKey;
    } else if (detail::readStringAttributeOfChecked(parent.getFile(), childGroup,
                   hdf5::addressOfObject(childGroup), typeKeyAttribute, stored)) {
        key = std::move(stored.text);
    } else if (writeMissingKey) {
        hdf5::QuietErrors quiet;
        if (H5Aexists(childGroup, typeKeyAttribute) == 0) {
            LumfBaseNode::writeStringAttribute(childGroup, typeKeyAttribute, { regularKey, false });
            if (LumfFile* file = parent.getFile())
                file->countChange();
        }
    }
    return makeNodeOfKey(parent, name, std::move(key));
}

LumfBaseNode* NodeTreeReader::makeNodeOfKey(
    const LumfBaseNode& parent, const std::string& name, std::string key)
{
    key = renameForPlace(parent, std::move(key));
    const NodeRegistry& registry = getNodeRegistry();
    if (!isKnownTypeKey(registry, key))
        key = regularKey;
    std::unique_ptr<LumfBaseNode> node(createNodeByTypeKey(registry, key));
    if (!node)
        node.reset(createNodeByTypeKey(registry, regularKey));
    node->attach(parent.getFile(), name);
    return node.release();
}

std::optional<std::string> NodeTreeReader::checkedTypeKey(hid_t group, haddr_t address)
{
    StoredString stored;
    const std::optional<bool> read
        = detail::readStoredStringAttributeAt(group, address, typeKeyAttribute, stored);
    if (!read || !*read)
        return std::nullopt;
    return std::move(stored.text);
}

void NodeTreeReader::link(LumfBaseNode& parent, const std::string& name, LumfBaseNode* child)
{
    if (!parent.children().insert(name, child))
        return;
    child->setParent(&parent);
    child->addRef();
}

bool NodeTreeReader::unlink(LumfBaseNode& parent, const std::string& name)
{
    return parent.children().erase(name);
}

void NodeTreeReader::buildTree(LumfFile* file, hid_t groupId, LumfBaseNode* node, Visited& visited)
{
    node->setGroupId(groupId);
    node->addRef();
    if (file->isLazy())
        return;
    const haddr_t address = hdf5::addressOfObject(groupId);
    if (address != HADDR_UNDEF)
        visited.emplace(address, node);
    readChildren(file, address, node, visited);
}

void NodeTreeReader::buildTreeFromOutlines(
    LumfFile* file, hid_t groupId, LumfBaseNode* node, const detail::GroupOutlines& outlines)
{
    node->setGroupId(groupId);
    node->addRef();
    if (file->isLazy())
        return;
    Visited visited;
    visited.emplace(outlines.root, node);
    readChildren(file, outlines.root, node, visited, &outlines);
}

void NodeTreeReader::readChildren(LumfFile* file, haddr_t address, LumfBaseNode* node,
    Visited& visited, const detail::GroupOutlines* outlines)
{
    const hdf5::ObjectPlace place = detail::placeOf(*node);
    const std::vector<ChildLink> links = outlines ? outlinedLinks(*outlines, address)
                                                  : listedLinks(node->getGroupId(), address, place);
    const bool writeMissingKeys = !file->isReadOnly();
    for (const ChildLink& link : links) {
        const std::string& name = link.name;
        if (link.referenceCount >= 2)
            logMultipleLinks();
        // Every group read is looked for, whatever its count of links says:
        // a damaged file can link a group twice, an enclosing one among
        // them, while counting one link to it.
        const auto seen = visited.find(link.address);
        if (seen != visited.end()) {
            // One node for one group: its parent stays the first one. Only
            // a container that really holds it counts as a holder. A link
            // back to an enclosing group would make the tree a loop.
            LumfBaseNode* shared = seen->second;
            if (isSelfOrAncestor(shared, node))
                logCycle();
            else if (node->children().insert(shared->getName(), shared))
                shared->addRef();
            continue;
        }
        LumfBaseNode* child = nullptr;
        if (outlines && link.typeKey && link.referenceCount < 2) {
            // A save's copy, made by HDF5 in this save, is changed in a few
            // groups at most: each group opens on its first use. One linked
            // twice opens now: its node's parent is the first one, whose link
            // to it may go while others stay.
            child = makeNodeOfKey(*node, name, *link.typeKey);
            child->setUnopenedLink(name);
        } else {
            // The listing looked the name up and found it leads to the
            // address: a read-only file's group is opened there, with no
            // second lookup.
            const hid_t groupId = node->getGroupId();
            const hid_t childGroup = file->isReadOnly()
                ? detail::openChildGroupAt(groupId, place, link.address, name)
                : detail::openChildGroup(groupId, place, name);
            if (childGroup < 0)
                continue;
            child = makeChildNode(*node, name, childGroup, writeMissingKeys, link.typeKey);
            child->setGroupId(childGroup);
        }
        if (!node->children().insert(child->getName(), child)) {
            // Two link names that read as one node name: the first one wins.
            delete child;
            continue;
        }
        child->setParent(node);
        child->addRef();
        visited.emplace(link.address, child);
        readChildren(file, link.address, child, visited, outlines);
    }
}

std::unique_ptr<LumfBaseNode> NodeTreeReader::makeUnopenedChildNode(const LumfBaseNode& parent,
    const hdf5::ObjectPlace& parentPlace, const std::string& name, haddr_t address)
{
    const LumfFile* file = parent.getFile();
    // The checks of the opening, made of the file's bytes: the group is
    // refused just as its opening would refuse it.
    detail::refuseDamagedChildGroup(file->getFileId(), parentPlace, address, name);
    if (isEnclosingGroup(address, parent))
        return nullptr;
    StoredString stored;
    const std::optional<bool> keyRead
        = detail::readStoredStringAttribute(*file, address, typeKeyAttribute, stored);
    if (!keyRead)
        return nullptr;
    std::unique_ptr<LumfBaseNode> child(
        makeNodeOfKey(parent, name, *keyRead ? std::move(stored.text) : regularKey));
    child->setUnopenedGroup(address);
    return child;
}

LumfBaseNode* NodeTreeReader::readChildOnDemand(const LumfBaseNode& parent, const std::string& name)
{
    // One scope for the lookup, the opening and the type key.
    hdf5::QuietErrors quiet;
    if (!parent.hasChildGroup(name))
        return nullptr;
    // A read-only file may have listed the link already: then the group is
    // opened where it lies, and its count of links is known.
    const RememberedLinks::ListedObject* listed = parent.isFileReadOnly()
        ? parent.children().rememberedLinks().findListedObject(name)
        : nullptr;
    const hdf5::ObjectPlace place = detail::placeOf(parent);
    std::unique_ptr<LumfBaseNode> child
        = listed ? makeUnopenedChildNode(parent, place, name, listed->address) : nullptr;
    if (!child) {
        const hid_t childGroup = listed
            ? detail::openChildGroupAt(parent.getGroupId(), place, listed->address, name)
            : detail::openChildGroup(parent.getGroupId(), place, name);
        if (childGroup < 0)
            return nullptr;
        if (isEnclosingGroup(
                listed ? listed->address : hdf5::addressOfObject(childGroup), parent)) {
            H5Gclose(childGroup);
            logCycle();
            return nullptr;
        }
        child.reset(makeChildNode(parent, name, childGroup, false));
        child->setGroupId(childGroup);
    }
    auto& mutableParent = const_cast<LumfBaseNode&>(parent);
    if (LumfBaseNode* cached = mutableParent.children().find(child->getName()))
        return cached;
    link(mutableParent, child->getName(), child.get());
    return child.release();
}

} // namespace lumf

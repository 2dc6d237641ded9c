/*
 * Answers questions about a node's children, ancestors and file path. In a lazily read file,
 * counts and names come from the links of the HDF5 group, and a child's node is made only when
 * getChild asks for it; otherwise m_children already holds the tree. Walks over the links pass
 * through forEachChildGroup, which in a read-only file fills and reuses lists remembered beside
 * m_children. Const methods here can therefore still grow the node's caches.
 */
#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>
#include <lumf/node/NodeHelpers.h>
#include <lumf/node/StoredString.h>

#include "GroupLinks.h"
#include "NodeChildren.h"
#include "NodeKinds.h"
#include "NodePlace.h"
#include "NodeTreeReader.h"
#include "StringAttributeReading.h"

#include <ov/base/PathText.h>

#include <functional>

namespace lumf {

namespace {

bool isLazilyRead(const LumfBaseNode& node)
{
    // A node without a file counts as not lazy, so its queries are answered from m_children alone.
    return node.getFile() && node.getFile()->isLazy();
}

/// visitChildGroups over the group of `node`, opened for it where it is not
/// yet, in the chosen order; nothing where it cannot be opened.
void visitChildGroupsOf(const LumfBaseNode& node, bool creationOrder,
    const std::function<bool(const detail::ChildGroupLink&)>& visit)
{
    const hid_t group = node.getGroupId();
    if (group > 0)
        detail::visitChildGroups(group, detail::placeOf(node),
            hdf5::chooseLinkIndex(group, creationOrder), detail::UnreadableLinks::fail, visit);
}

/// Calls `visit(name)` for each child group in the file, in the chosen order,
/// until `visit` returns false. A read-only file lists the groups once and
/// goes on from that list.
void forEachChildGroup(const LumfBaseNode& node, RememberedLinks& links, bool creationOrder,
    const std::function<bool(const std::string& name)>& visit)
{
    if (!node.hasGroup())
        return;
    const std::vector<std::string>* names = nullptr;
    if (node.isFileReadOnly()) {
        links.learnSmallGroup(node);
        // Null, not an empty list, is what starts a listing, and the creation order is part of the
        // question.
        names = links.findChildGroups(creationOrder);
        if (!names) {
            std::vector<std::string> listed;
            // This walk runs to the end even if `visit` would stop early, because the remembered
            // list has to be complete for later callers.
            visitChildGroupsOf(node, creationOrder, [&](const detail::ChildGroupLink& link) {
                listed.emplace_back(link.name);
                return true;
            });
            names = &links.rememberChildGroups(creationOrder, std::move(listed));
        }
    }
    if (names) {
        for (const std::string& name : *names) {
            if (!visit(name))
                return;
        }
        return;
    }
    // A writable file can gain or lose links between calls, so its group is walked anew each time
    // and nothing is remembered.
    visitChildGroupsOf(
        node, creationOrder, [&](const detail::ChildGroupLink& link) { return visit(link.name); });
}

} // namespace

LumfBaseNode* LumfBaseNode::getChild(const std::string& name) const
{
    if (LumfBaseNode* child = m_children->find(name))
        return child;
    // Without lazy reading a miss in m_children is final. With it, the child may just not have
    // been read yet; readChildOnDemand caches what it reads, so the next call returns the same
    // node from m_children.
    if (!isLazilyRead(*this) || !hasGroup())
        return nullptr;
    return NodeTreeReader::readChildOnDemand(*this, name);
}

std::string LumfBaseNode::getChildNameByIndex(std::size_t index, bool creationOrder) const
{
    std::string result;
    std::size_t position = 0;
    forEachChildGroup(
        *this, m_children->rememberedLinks(), creationOrder, [&](const std::string& name) {
            // For index 2 over a, b, c, positions 0 and 1 go on and position 2 takes "c" and stops
            // the walk. An index past the end leaves the result empty, which getChildByIndex turns
            // into null.
            if (position++ != index)
                return true;
            result = name;
            return false;
        });
    return result;
}

LumfBaseNode* LumfBaseNode::getChildByIndex(std::size_t index, bool creationOrder) const
{
    const std::string name = getChildNameByIndex(index, creationOrder);
    return name.empty() ? nullptr : getChild(name);
}

std::uint64_t LumfBaseNode::getNumChildren() const
{
    // In a lazy file m_children holds only the children asked for so far, so its size would count
    // too few.
    if (!isLazilyRead(*this))
        return m_children->size();
    std::uint64_t count = 0;
    forEachChildGroup(*this, m_children->rememberedLinks(), false, [&](const std::string&) {
        ++count;
        return true;
    });
    return count;
}

void LumfBaseNode::getChildNames(
    std::vector<std::string>& out, const std::string& typeFilter, bool creationOrder) const
{
    out.clear();
    if (!isLazilyRead(*this)) {
        m_children->forEach(creationOrder, [&](const std::string& name, LumfBaseNode* child) {
            // Here the node's own key is compared, and makeNodeOfKey may have renamed the stored
            // one or fallen back to the regular key; the lazy branch below can thus filter
            // differently.
            if (typeFilter.empty() || child->getTypeKey() == typeFilter)
                out.push_back(name);
        });
        return;
    }
    forEachChildGroup(
        *this, m_children->rememberedLinks(), creationOrder, [&](const std::string& linkName) {
            std::string name = linkName;
            if (!typeFilter.empty()) {
                // Only the stored key counts here: no renaming, no legacy keys.
                const hdf5::ObjectPlace place = detail::placeOf(*this);
                // The handle closes the group on every way out of the lambda, so a long listing
                // does not pile up open groups.
                const hdf5::Handle group(
                    detail::openChildGroup(getGroupId(), place, name), H5Gclose);
                StoredString stored;
                // Returning true here passes over this child and goes on with the next; false
                // would end the whole listing.
                if (!group
                    || !detail::readStringAttribute(
                        m_file, group.get(), place.below(name), "lumf.type", stored)
                    || stored.text != typeFilter)
                    return true;
            }
            out.push_back(std::move(name));
            return true;
        });
}

std::vector<std::string> LumfBaseNode::getChildNames(
    const std::string& typeFilter, bool creationOrder) const
{
    std::vector<std::string> names;
    getChildNames(names, typeFilter, creationOrder);
    return names;
}

LumfBaseNode* LumfBaseNode::getFirstChild(bool creationOrder) const
{
    if (isLazilyRead(*this))
        return getChildByIndex(0, creationOrder);
    return m_children->first(creationOrder);
}

LumfBaseNode* LumfBaseNode::getAncestor(int levels) const
{
    auto* node = const_cast<LumfBaseNode*>(this);
    // Zero or negative levels give the node itself, and climbing past the root gives null.
    for (int level = 0; level < levels && node; ++level)
        node = node->getParent();
    return node;
}

bool LumfBaseNode::isAncestorOf(const LumfBaseNode* node) const
{
    return isSelfOrAncestor(this, node);
}

std::wstring LumfBaseNode::getFilePath() const
{
    return m_file ? ov::path_to_wstring(m_file->getPath()) : std::wstring();
}

void LumfBaseNode::collectChunkLookupOperators(
    std::vector<LumfBaseNode*>& out, bool skipInside) const
{
    // The names are copied before any child is read, so getChild may add to m_children without
    // disturbing a walk. In a lazy file this reads the subtree as it descends.
    for (const std::string& name : getChildNames()) {
        LumfBaseNode* child = getChild(name);
        // A listed name can still give no node, for example where its link leads back to an
        // enclosing group.
        if (!child)
            continue;
        const bool isOperator = isChunkLookupOperatorNode(*child);
        if (isOperator)
            out.push_back(child);
        // `skipInside` stops the descent only at operators; other nodes are searched through. An
        // operator is appended before those found inside it, and `out` is never cleared.
        if (!isOperator || !skipInside)
            child->collectChunkLookupOperators(out, skipInside);
    }
}

} // namespace lumf

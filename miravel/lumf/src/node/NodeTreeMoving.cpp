#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/NodeTreeEditing.h>

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>

#include <ov/base/StringConversion.h>

#include "NodeChildren.h"
#include "hdf5/Hdf5Support.h"
#include "resource/LumfLog.h"

#include <string>
#include <vector>

namespace lumf {

namespace {

/// Why an enumeration refuses a target name; empty when it accepts it.
/// Throws std::out_of_range for an index name beyond 64 bits.
std::wstring refusedIndexName(
    const std::string& targetName, std::uint64_t numChildren, bool allowAnyIndex)
{
    if (!isIndexName(targetName))
        return L"Name '" + ov::latin1_to_wstring(targetName)
            + L"' is no index of the target enumeration. Nothing moved.";
    if (!allowAnyIndex && parseUnsignedNumber(targetName) > numChildren)
        return L"Index '" + ov::latin1_to_wstring(targetName)
            + L"' would leave a gap in the target enumeration. Nothing moved.";
    return {};
}

void renumberIfEnumeration(LumfBaseNode* node)
{
    if (node && node->isEnumeration())
        node->renumberChildren();
}

/// Removes `node` and its ancestors below `stopAt` while they hold neither
/// child groups nor datasets.
void pruneEmptyGroups(LumfBaseNode* node, const LumfBaseNode* stopAt)
{
    while (node && node != stopAt && node->getNumChildren() == 0 && node->getNumDatasets() == 0) {
        LumfBaseNode* parent = node->getParent();
        if (!parent || !parent->removeChild(node->getName()))
            return;
        renumberIfEnumeration(parent);
        node = parent;
    }
}

} // namespace

LumfBaseNode* LumfBaseNode::moveChild(const std::string& childName, LumfBaseNode* target,
    const std::string& targetName, bool overwrite, bool allowAnyIndex)
{
    if (!target)
        return nullptr;
    if (target->isFileReadOnly()) {
        LUMF_LOG(warning) << L"Target file is read-only. Nothing moved.";
        return nullptr;
    }
    // A move changes both files, and is written without the node writers.
    for (LumfFile* file : { m_file, target->getFile() })
        if (file)
            file->countChange();
    LumfBaseNode* child = getChild(childName);
    if (!child) {
        LUMF_LOG(warning) << L"No child with name '" << ov::latin1_to_wstring(childName)
                          << L"' found! Nothing moved.";
        return nullptr;
    }
    std::string newName = targetName.empty() ? childName : targetName;
    if (target->isEnumeration()) {
        const std::uint64_t numChildren = target->getNumChildren();
        if (targetName.empty()) {
            newName = std::to_string(numChildren);
        } else if (const std::wstring refusal
                   = refusedIndexName(targetName, numChildren, allowAnyIndex);
                   !refusal.empty()) {
            LUMF_LOG(warning) << refusal;
            return nullptr;
        }
    }
    // HDF5 moves links only within one file, and a group moved below itself
    // would be cut off from the root: refuse both before the overwrite below
    // removes anything.
    if (target->getFile() != m_file || child->isAncestorOf(target)) {
        LUMF_LOG(error) << L"Moving failed!";
        return nullptr;
    }
    if (target->hasChildNamed(newName)) {
        if (!overwrite)
            return nullptr;
        if (target == this && newName == childName)
            return child;
        // Overwriting a group that holds this one would delete the source
        // parent, and the child with it, under our feet.
        if (const LumfBaseNode* replaced = target->getChild(newName);
            replaced && replaced->isAncestorOf(this)) {
            LUMF_LOG(error) << L"Moving failed!";
            return nullptr;
        }
        target->removeChild(newName);
    }
    {
        // The child's group is reached through the link that moves.
        child->getGroupId();
        hdf5::QuietErrors quiet;
        if (H5Lmove(getGroupId(), childName.c_str(), target->getGroupId(), newName.c_str(),
                H5P_DEFAULT, H5P_DEFAULT)
            < 0) {
            LUMF_LOG(error) << L"Moving failed!";
            return nullptr;
        }
    }
    m_children->erase(childName);
    child->m_name = newName;
    child->m_parent = target;
    target->m_children->insert(newName, child);
    return child;
}

LumfBaseNode* moveNode(
    LumfBaseNode* node, LumfBaseNode* target, const std::string& targetName, bool overwrite)
{
    if (!node || !target || !node->getParent())
        return nullptr;
    LumfBaseNode* oldParent = node->getParent();
    if (target == oldParent && targetName == node->getName())
        return node;
    LumfBaseNode* moved
        = oldParent->moveChild(node->getName(), target, targetName, overwrite, false);
    if (moved)
        renumberIfEnumeration(oldParent);
    return moved;
}

LumfBaseNode* moveNodeByPath(LumfBaseNode* sourceRoot, const std::string& path,
    LumfBaseNode* targetRoot, const std::string& targetName, bool overwrite)
{
    if (!sourceRoot || !targetRoot || sourceRoot->isFileReadOnly() || targetRoot->isFileReadOnly())
        return nullptr;
    std::vector<std::string> components;
    splitNodePath(path, components);
    if (components.empty())
        return nullptr;
    std::vector<LumfBaseNode*> sourceChain { sourceRoot };
    for (const std::string& component : components) {
        LumfBaseNode* next = sourceChain.back()->getChild(component);
        if (!next)
            return nullptr;
        sourceChain.push_back(next);
    }
    LumfBaseNode* lastTarget = targetRoot;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string& typeKey = sourceChain[i + 1]->getTypeKey();
        LumfBaseNode* next = lastTarget->getChild(components[i]);
        if (!next)
            next = lastTarget->createChild(components[i], typeKey, false);
        if (!next || next->getTypeKey() != typeKey)
            return nullptr;
        lastTarget = next;
    }
    // The link the path names is the one to move, also for a group that is
    // linked from several parents.
    LumfBaseNode* lastSource = sourceChain[sourceChain.size() - 2];
    LumfBaseNode* node = sourceChain.back();
    if (lastSource != lastTarget || targetName != node->getName()) {
        node = lastSource->moveChild(components.back(), lastTarget, targetName, overwrite, false);
        if (!node)
            return nullptr;
        renumberIfEnumeration(lastSource);
    }
    pruneEmptyGroups(lastSource, sourceRoot);
    return node;
}

} // namespace lumf

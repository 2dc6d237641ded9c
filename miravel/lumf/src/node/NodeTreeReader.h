#pragma once

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include "GroupOutlines.h"

#include <hdf5.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace lumf {

/// Turns groups of a file into nodes: the eager reader of a whole tree and
/// the lazy reader of one child. Stateless; one thread at a time per file.
class NodeTreeReader final {
public:
    /// Every group read, by object address: a link to one of them met later
    /// shares its node, or is skipped where it leads back to an enclosing
    /// group.
    using Visited = LumfFile::VisitedGroups;
    static_assert(std::is_same_v<Visited::key_type, haddr_t>);

    /// Gives `node` the group `groupId` and a reference and, unless the file
    /// is lazy, reads every group below it. Throws std::runtime_error "Cannot
    /// read group info for <path>, status code <n>" or "HDF5 call failed".
    static void buildTree(LumfFile* file, hid_t groupId, LumfBaseNode* node, Visited& visited);

    /// buildTree for the root group `groupId` of a file copied from a walked
    /// file whose groups `outlines` describes: the links of each group are
    /// taken from there, and each child group is opened in the copy by its
    /// name, on its first use where the walk read its type key and found it
    /// linked once. Of a writable file (a save's copy).
    static void buildTreeFromOutlines(
        LumfFile* file, hid_t groupId, LumfBaseNode* node, const detail::GroupOutlines& outlines);

    /// Reads the child `name` of `parent` in a lazily read file and caches it;
    /// null when there is no hard-linked group of that name, it cannot be
    /// opened or it is `parent`'s own group or an ancestor's. Throws
    /// "Damaged group: <why>" for a group HDF5 could not use
    /// (detail::openChildGroup).
    static LumfBaseNode* readChildOnDemand(const LumfBaseNode& parent, const std::string& name);

    /// The node of a new child: its class chosen by its stored type key and
    /// its place, attached under `name`. With `writeMissingKey` a group
    /// without a key is given "com.orvane.Regular" (writable files only).
    /// `storedKey`, where given, is the key the group stores, read before
    /// (checkedTypeKey of the group it was copied from): no attribute is
    /// read then.
    static LumfBaseNode* makeChildNode(const LumfBaseNode& parent, const std::string& name,
        hid_t childGroup, bool writeMissingKey, const std::string* storedKey = nullptr);

    /// The type key of the group whose header lies at `address` of the
    /// file of `group`, opened read-only, read from the header's checked
    /// bytes as HDF5 would read it (hdf5::readHeaderText); none where the
    /// key is missing, is not one text, or only HDF5 can tell. The walk of
    /// a save reads it for the node tree of the copy, whose attributes
    /// HDF5 would otherwise decode once more.
    static std::optional<std::string> checkedTypeKey(hid_t group, haddr_t address);

    /// The node of a new child whose stored type key `key` is (the place
    /// may change its meaning), attached under `name`.
    static LumfBaseNode* makeNodeOfKey(
        const LumfBaseNode& parent, const std::string& name, std::string key);

    /// Inserts `child` under `parent` by `name`, sets its parent and takes a
    /// reference; the container keeps the first of two equal names.
    static void link(LumfBaseNode& parent, const std::string& name, LumfBaseNode* child);
    /// Erases `name` from the container of `parent`; true when it was there.
    static bool unlink(LumfBaseNode& parent, const std::string& name);

private:
    /// The node of the child group `name` of `parent` (at `parentPlace`) of
    /// a read-only file, which a listing found at `address`, made from the
    /// checked bytes of its header without opening the group (opened on its
    /// first use, LumfBaseNode::getGroupId); null where the group's type key
    /// is to be asked of HDF5, or the group is `parent`'s own or an
    /// ancestor's (the opening then tells). Refuses a damaged group as its
    /// opening would (detail::refuseDamagedChildGroup).
    static std::unique_ptr<LumfBaseNode> makeUnopenedChildNode(const LumfBaseNode& parent,
        const hdf5::ObjectPlace& parentPlace, const std::string& name, haddr_t address);

    /// Reads the groups below `node`, whose group lies at `address`
    /// (HADDR_UNDEF where it is not known): listed by HDF5, or taken from
    /// `outlines` where given (`address` then one of its own).
    static void readChildren(LumfFile* file, haddr_t address, LumfBaseNode* node, Visited& visited,
        const detail::GroupOutlines* outlines = nullptr);
};

} // namespace lumf

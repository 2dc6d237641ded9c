#pragma once

#include <H5Ipublic.h>
#include <H5public.h>

// attributes and datasets
#include <lumf/node/DataTable.h>
#include <lumf/node/DataType.h>
#include <lumf/node/NodeClassesFwd.h>
#include <lumf/node/NodeHelpers.h>
#include <lumf/node/StoredString.h>
#include <lumf/node/Timestamp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumf {

class LumfFile;
class LumfRepresentationNode;
class NodeChildren;

/// One HDF5 group of an open material file, as an object of the class its
/// type key selects.
///
/// Node classes add operations, never data: everything but the tree links
/// lives in the file and is read on each call. The node owns its name, its
/// children container and its open group; the file and the parent are
/// borrowed. Children hold their nodes through intrusive reference counts:
/// `release` at 0 deletes. Node pointers handed out are borrowed and stay
/// valid while the node is in the tree. One thread at a time per file.
class LumfBaseNode {
public:
    LumfBaseNode();
    LumfBaseNode(const LumfBaseNode&) = delete;
    LumfBaseNode& operator=(const LumfBaseNode&) = delete;

    // --- the operations every node class shares -------------------------------------
    virtual const std::string& getTypeKey() const = 0;
    virtual LumfBaseNode* resolve();
    virtual ~LumfBaseNode();
    /// Sets the name (with '/' and '\\' replaced by '_') and the file; touches
    /// neither the file nor the group.
    virtual void attach(LumfFile* file, const std::string& name);
    virtual bool isCollection() const;
    virtual bool isEnumeration() const;
    virtual bool isRepresentation() const;
    virtual bool isResource() const;

    // --- state ------------------------------------------------------------------------
    const std::string& getName() const noexcept { return m_name; }
    LumfFile* getFile() const noexcept { return m_file; }
    LumfBaseNode* getParent() const noexcept { return m_parent; }
    /// The node's open group; a group made known by its address only (of a
    /// read-only file) or by its link from the parent (of a save's copy) is
    /// opened here on first use (-1 where HDF5 cannot).
    hid_t getGroupId() const noexcept;
    /// Where the node's group lies in its file, without opening one known
    /// by its address; HADDR_UNDEF where that cannot be told.
    haddr_t getGroupAddress() const;
    /// Whether the node has a group, opened or known by its address or link.
    bool hasGroup() const noexcept
    {
        return m_groupId > 0 || m_unopenedAddress != HADDR_UNDEF || !m_unopenedLink.empty();
    }
    std::int32_t getReferenceCount() const noexcept { return m_referenceCount; }
    void addRef() noexcept { ++m_referenceCount; }
    /// Drops one reference; at 0 the node is deleted. Throws
    /// std::runtime_error "Bad ref count!" when the count is already 0 or less.
    void release();
    void setGroupId(hid_t groupId) noexcept { m_groupId = groupId; }
    /// Gives the node the group at `address` of its file, which a read of
    /// the file's checked bytes found sound, to be opened only once HDF5 is
    /// asked about it: the reads a listing makes take what they need from
    /// those bytes.
    void setUnopenedGroup(haddr_t address) noexcept { m_unopenedAddress = address; }
    /// Gives the node the group its parent links as `linkName`, in a file
    /// this program wrote in this session, to be opened only once HDF5 is
    /// asked about it. The link must stay while the group is unopened:
    /// whatever changes or drops it opens the group first.
    void setUnopenedLink(std::string linkName) { m_unopenedLink = std::move(linkName); }
    bool isFileReadOnly() const;

    // --- the node tree ----------------------------------------------------------------
    // Only hard links to groups are children: soft and external links are
    // skipped everywhere, so a crafted file cannot lead us into another file,
    // and a hard link back to an enclosing group is skipped (logged "Link to
    // an enclosing group skipped."), so the tree has no loops. A group linked
    // from several parents is one node in an eagerly read file: its parent is
    // the first one, and "Multiple-linked node found. Parent pointer will be
    // invalid.\n" is logged for each link. Failing HDF5 queries throw
    // std::runtime_error "HDF5 call failed".

    /// The child of that name; in a lazily read file it is read on first use
    /// and cached. Null when there is none.
    LumfBaseNode* getChild(const std::string& name) const;
    /// The name of the index-th child group in the file (creation order when
    /// asked and tracked, else name order); empty past the last one.
    std::string getChildNameByIndex(std::size_t index, bool creationOrder) const;
    LumfBaseNode* getChildByIndex(std::size_t index, bool creationOrder) const;
    std::uint64_t getNumChildren() const;
    /// Clears `out` and lists the children's names, only those of type key
    /// `typeFilter` unless it is empty.
    void getChildNames(
        std::vector<std::string>& out, const std::string& typeFilter, bool creationOrder) const;
    std::vector<std::string> getChildNames(
        const std::string& typeFilter = {}, bool creationOrder = false) const;
    LumfBaseNode* getFirstChild(bool creationOrder) const;

    /// The node `levels` parents up (itself for 0 or less); null past the root.
    LumfBaseNode* getAncestor(int levels) const;
    /// True when this node lies on the parent chain of `node` (or is it).
    bool isAncestorOf(const LumfBaseNode* node) const;
    /// The owning file's path, empty without a file.
    std::wstring getFilePath() const;
    /// Appends the chunk-lookup operators below this node, depth first in name
    /// order; with `skipInside` the subtree of an operator is not searched.
    void collectChunkLookupOperators(std::vector<LumfBaseNode*>& out, bool skipInside) const;

    /// "/" and the names from the root's child down to this node; empty for
    /// the root and for a node without a file.
    std::string getPath() const;
    /// The node reached from `node` by a path of "/" or "\\" separated names,
    /// ".." and "."; null when a component is missing. The empty path gives
    /// `node`, a path of separators only gives null.
    static LumfBaseNode* resolvePath(LumfBaseNode* node, const std::string& path);

    /// A new child of class `typeKey` in a new group, linked under `name` (with
    /// '/' and '\\' replaced by '_'). Null on a read-only file (logged), for an
    /// unknown key, or when the name is taken and `overwrite` is off; with
    /// `overwrite` the old child is removed first.
    LumfBaseNode* createChild(const std::string& name, const std::string& typeKey, bool overwrite);
    /// Links `node`'s group under this node by the node's name and takes a
    /// reference. Null on a read-only file (logged) or when the name is taken
    /// and `overwrite` is off. Throws "HDF5 call failed" when HDF5 refuses.
    LumfBaseNode* addChild(LumfBaseNode* node, bool overwrite);
    /// Deletes the link `name` and drops its node's reference. False on a
    /// read-only file (logged), for a missing child or a failed deletion.
    bool removeChild(const std::string& name);

    // --- names and links --------------------------------------------------------------
    // Links are "link" datasets holding a path that may start with a path
    // macro (see lumf/NodePaths.h). Resolution never says why it failed: a
    // missing component, a ".." above the root or an unexpanded macro all give
    // null. Reading a child on demand may throw "HDF5 call failed".

    /// A collection (not an enumeration) whose children all have index names;
    /// one without children counts.
    bool isIndexedCollection() const;
    /// The text of a link from this node to `target`: with `relative`, "."
    /// and the path below this node when `target` lies under it; with
    /// `useMacros`, the deepest ancestor of `target` that a macro stands for
    /// gives the prefix; else the absolute path. Empty for a null target, a
    /// target without a file, or the root.
    std::string makeLinkPath(const LumfBaseNode* target, bool relative, bool useMacros) const;
    /// True when dataset `name` holds one text and is typed "link"; `path` is
    /// then its text, macros expanded with `expand`. Else `path` is emptied.
    bool readLinkDataset(const char* name, std::string& path, bool expand) const;
    /// The link's text, or `defaultPath` (expanded with `expand`) without one.
    std::string readLinkPath(const char* name, bool expand, const std::string& defaultPath) const;
    /// The node the link (or `defaultPath` without one) leads to, or null.
    LumfBaseNode* getLinkedNode(const char* name, const std::string& defaultPath) const;
    /// Macros expanded from this node, then an absolute path resolved from the
    /// file's root and any other from this node; null when nothing is found.
    LumfBaseNode* getNodeByLinkPath(const std::string& path) const;
    /// A new, empty node of class `typeKey` under this node's name in its
    /// parent; this node and its subtree are removed and deleted, so only the
    /// result may be used. Null, with this node kept, for the root, a
    /// read-only file or an unknown key.
    LumfBaseNode* replaceWithNewType(const std::string& typeKey);

    // --- editing ----------------------------------------------------------------------
    // Enumerations keep their children named "0", "1", ... without gaps; the
    // free functions of <lumf/node/NodeTreeEditing.h> restore that after a
    // removal or a move, these members leave it to their caller. Refusals on
    // read-only files log a warning on the "Lumf" channel and change nothing.

    /// Removes every child, in name order; does not renumber. Logs the
    /// read-only warning and does nothing on a read-only file.
    void removeAllChildren();
    /// Moves the child `childName` under `target` as `targetName` (empty:
    /// keeps its name, or appends as the next index in an enumeration). The
    /// node object survives with its new name and parent. Null when target
    /// is null, its file is read-only ("Target file is read-only. Nothing
    /// moved."), there is no such child ("No child with name '<name>' found!
    /// Nothing moved."), an enumeration target refuses the name (an index
    /// name above the next index unless `allowAnyIndex`, any other name
    /// always), the name is taken and `overwrite` is off, or the link cannot
    /// move ("Moving failed!": also for a target in another file, below the
    /// child itself or overwriting a group that holds this node, refused
    /// before anything changes). Throws
    /// std::out_of_range for an index name beyond 64 bits.
    LumfBaseNode* moveChild(const std::string& childName, LumfBaseNode* target,
        const std::string& targetName, bool overwrite, bool allowAnyIndex);
    /// Renames the children of an enumeration or indexed collection to "0",
    /// "1", ... in numeric order. False, with nothing moved, on any other
    /// node or when a child's name is not an index name; false at the first
    /// failing move.
    bool renumberChildren();
    /// Renames and drops index-named children so that the new child "k" is
    /// the old child "order[k]"; children not listed are removed. False with
    /// nothing changed for an order with repeated entries, in an enumeration
    /// for an entry without child, on a node that is neither an enumeration
    /// nor an indexed collection, and on a read-only file unless the order
    /// changes nothing. Child names that are not numbers throw std::stoi's
    /// std::invalid_argument or std::out_of_range.
    bool reorderIndexedChildren(const std::vector<std::size_t>& order);

    // --- attributes and datasets ------------------------------------------------------
    // Everything is read from the file on each call; nothing is cached. Only
    // hard links count: a soft or external link is never followed. Every
    // writer on a read-only file changes nothing and logs the warning "File
    // is read-only. No data written or removed." (channel "Lumf"). Looking at
    // the group's links throws std::runtime_error "HDF5 call failed" when
    // HDF5 fails; `getDataKind` throws std::runtime_error "Unknown scalar
    // type"; every other failure shows in the result.

    // Group content.
    bool hasDataset(const std::string& name) const;
    bool hasData(const std::string& name) const { return hasDataset(name); }
    bool hasChildGroup(const std::string& name) const;
    /// A child in the tree, or in a lazily read file a child group not yet read.
    bool hasChildNamed(const std::string& name) const;
    std::size_t getNumDatasets() const;
    void getDatasetNames(std::vector<std::string>& names, bool creationOrder) const;
    /// Creation order when asked for and the group indexes it, else name order.
    void appendDatasetNames(std::vector<std::string>& names, bool creationOrder) const;

    // Attributes.
    /// Reads a variable-length string attribute; false when it is absent,
    /// fixed-length or unreadable.
    static bool readStringAttribute(hid_t object, const std::string& name, StoredString& value);
    /// Creates a scalar variable-length string attribute; false when it
    /// cannot (one of that name exists). No read-only check.
    static bool writeStringAttribute(
        hid_t object, const std::string& name, const StoredString& value);
    /// Replaces a string attribute of the group.
    bool setStringAttribute(const std::string& name, const StoredString& value);
    /// Replaces a scalar attribute of the group; `type` is stored and memory type.
    bool writeScalarAttribute(const std::string& name, const void* value, hid_t type);
    std::wstring getComment() const;
    std::wstring getId() const;

    // Special type and flags of a dataset.
    /// Unset for no special type, an absent dataset or an empty name.
    DataType getDataType(const std::string& name) const;
    bool setDataType(const std::string& name, DataType type);
    void clearDataType(const std::string& name);
    std::int32_t getDataFlags(const std::string& name) const;
    bool setDataFlags(const std::string& name, std::int32_t flags);
    /// 0 absent, 1 string, 2 integer, 3 float, 4 compound, 5 boolean, 6 half
    /// (only with `allowHalf`). `isUtf8`, when given, tells a string's set.
    int getDataKind(const std::string& name, bool allowHalf, bool* isUtf8 = nullptr) const;

    // Shape and size. A scalar holding a value has rank 1 and extent 1.
    int getDataRank(const std::string& name) const;
    std::uint64_t getDataSize(const std::string& name) const;
    bool getDataShape(const std::string& name, std::vector<std::uint64_t>& shape) const;
    /// False (array untouched) unless the dataset has exactly `rank` dimensions.
    bool getDataDimensions(const std::string& name, int rank, std::uint64_t* dimensions) const;

    // Numbers. Each read needs exactly `count` stored elements.
    bool readData(
        const std::string& name, void* buffer, std::uint64_t count, hid_t memoryType) const;
    /// "half" data is widened exactly.
    bool readFloatData(const std::string& name, float* buffer, std::uint64_t count) const;
    /// "half" data is widened and truncated toward zero.
    bool readIntData(const std::string& name, std::int32_t* buffer, std::uint64_t count) const;
    /// "half" data is widened and truncated toward zero (negative values give 0).
    bool readUInt16Data(const std::string& name, std::uint16_t* buffer, std::uint64_t count) const;
    /// Half bit patterns: "half" data as stored, other data narrowed to the
    /// nearest half (ties to even).
    bool readHalfData(const std::string& name, std::uint16_t* buffer, std::uint64_t count) const;
    /// For a rank-1 dataset: `values` takes its element count and its values
    /// as 32-bit integers (halves converted) and the read's result is
    /// answered. Absent or other rank: false, `values` unchanged.
    bool readIntVector(const std::string& name, std::vector<std::int32_t>& values) const;
    /// Reads the box `start`/`count` (with `stride`, 1 when null) of a dataset
    /// of at least one dimension, value k landing at `buffer` element
    /// k × `memoryStride`.
    bool readDataHyperslab(const std::string& name, void* buffer, hid_t memoryType,
        const std::uint64_t* start, const std::uint64_t* count, const std::uint64_t* stride,
        std::uint64_t memoryStride) const;

    // Text.
    /// A dataset of exactly one string element.
    bool readStoredStringData(const std::string& name, StoredString& value) const;
    /// A variable-length string dataset of at least one element, or a
    /// fixed-length one of exactly one.
    bool readStoredStringListData(const std::string& name, StoredStringList& list) const;
    bool tryReadStringData(const std::string& name, std::string& text) const;
    bool tryReadWStringData(const std::string& name, std::wstring& text) const;
    std::string readStringData(const std::string& name, const std::string& fallback) const;
    std::wstring readWStringData(const std::string& name, const std::wstring& fallback) const;
    /// The stored bytes of every element, not decoded.
    bool readStringListData(const std::string& name, std::vector<std::string>& texts) const;
    bool readWStringListData(const std::string& name, std::vector<std::wstring>& texts) const;
    /// A "timestamp" dataset holding "%Y-%m-%dT%H:%M:%SZ" (UTC).
    bool readTimestamp(const std::string& name, Timestamp& instant) const;
    /// Reads a compound dataset into columns; `columns` empty means all.
    bool readDataset(
        const std::string& name, DataTable& table, const std::set<std::string>& columns = {}) const;

    // Writing. A dataset of the same type and shape is rewritten in place;
    // any other is replaced.
    /// Writes numeric data (`buffer` null: the dataset is only created);
    /// true when the dataset was written or created.
    bool writeData(const std::string& name, const void* buffer, hid_t memoryType,
        std::size_t elementSize, int rank, const std::uint64_t* dims,
        const std::uint64_t* chunkDims = nullptr);
    bool writeHalfData(
        const std::string& name, const std::uint16_t* halves, int rank, const std::uint64_t* dims);
    bool writeBooleanData(
        const std::string& name, const std::uint8_t* values, int rank, const std::uint64_t* dims);
    // The text writers and `removeData` answer false when the change was
    // refused (read-only file) or HDF5 failed.
    bool writeStoredStringData(const std::string& name, const StoredString& text);
    bool writeStringData(const std::string& name, const std::wstring& text);
    bool writeNarrowStringData(const std::string& name, const std::string& text);
    /// An empty list leaves no dataset.
    bool writeStoredStringListData(const std::string& name, const StoredStringList& list);
    bool writeStringListData(const std::string& name, const std::vector<std::string>& texts);
    bool writeWStringListData(const std::string& name, const std::vector<std::wstring>& texts);
    /// An empty path removes the link.
    void writeLink(const std::string& name, const std::string& path);
    /// Deletes the dataset of that name; other links stay. True also when
    /// there was none.
    bool removeData(const std::string& name);

    // --- material structure -----------------------------------------------------------
    /// The nearest proper ancestor that is a representation, or null.
    LumfRepresentationNode* findEnclosingRepresentationNode() const;
    /// The representation's resource-operator collection "com.orvane.Resources"
    /// (older files: "com.orvane.Sources"), or null; never creates.
    LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>* getResourcesChild() const;
    /// Writes three native 32-bit ints as a one-dimensional dataset (replacing
    /// one of that name) without a special data type; refused and logged on a
    /// read-only file.
    void writeVersionData(
        const char* name, std::int32_t first, std::int32_t second, std::int32_t third);

    // --- resource colour specification ------------------------------------------------
    /// The child of the file's "/com.orvane.ColorSpecs" named by this node's
    /// own "RColorSpec", when it is a colour specification; else null.
    LumfColorSpecNode* getDefaultColorSpec() const;

    // --- resource collections ---------------------------------------------------------
    /// The child named by the decimal text of `index` when it is a data node,
    /// else null (mip levels and enumeration members are named so).
    LumfDataNode* getChildNamedByIndex(std::uint64_t index) const;

protected:
    friend class NodeTreeReader;
    // The tree editors and readers set these; node classes only read them.
    void setParent(LumfBaseNode* parent) noexcept { m_parent = parent; }
    NodeChildren& children() noexcept { return *m_children; }
    const NodeChildren& children() const noexcept { return *m_children; }

private:
    std::string m_name;
    LumfFile* m_file = nullptr;
    std::unique_ptr<NodeChildren> m_children;
    LumfBaseNode* m_parent = nullptr;
    std::int32_t m_referenceCount = 0;
    mutable hid_t m_groupId = -1;
    /// Where the group not opened yet lies; HADDR_UNDEF once it is open, or
    /// where the group was opened with the node.
    mutable haddr_t m_unopenedAddress = HADDR_UNDEF;
    /// The parent's link to the group not opened yet; empty once it is open,
    /// or where the group is known otherwise.
    mutable std::string m_unopenedLink;
};

} // namespace lumf

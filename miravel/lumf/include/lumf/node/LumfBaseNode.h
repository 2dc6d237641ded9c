#pragma once

#include <H5Ipublic.h>
#include <H5Tpublic.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumf {

class LumfFile;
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
    hid_t getGroupId() const noexcept { return m_groupId; }
    std::int32_t getReferenceCount() const noexcept { return m_referenceCount; }
    void addRef() noexcept { ++m_referenceCount; }
    /// Drops one reference; at 0 the node is deleted. Throws
    /// std::runtime_error "Bad ref count!" when the count is already 0 or less.
    void release();
    void setGroupId(hid_t groupId) noexcept { m_groupId = groupId; }
    bool isFileReadOnly() const;

    // --- the node tree ----------------------------------------------------------------
    // Only hard links to groups are children: soft and external links are
    // skipped everywhere, so a crafted file cannot lead us into another file.
    // Failing HDF5 queries throw std::runtime_error "HDF5 call failed".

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

    // --- attributes and datasets ------------------------------------------------------
    bool readData(
        const std::string& name, void* buffer, std::uint64_t count, hid_t memoryType) const;
    int getDataRank(const std::string& name) const;
    std::uint64_t getDataSize(const std::string& name) const;
    bool readFloatData(const std::string& name, float* buffer, std::uint64_t count) const;
    /// For a rank-1 dataset: `values` takes its element count and its values
    /// as 32-bit integers (halves converted) and the read's result is
    /// answered. Absent or other rank: false, `values` unchanged.
    bool readIntVector(const std::string& name, std::vector<std::int32_t>& values) const;
    bool writeData(const std::string& name, const void* data, hid_t memoryType,
        std::size_t elementSize, int rank, const std::uint64_t* dims,
        const std::uint64_t* chunkDims = nullptr);
    bool clearDataType(const std::string& name);
    bool setDataFlags(const std::string& name, std::int32_t flags);
    void removeData(const std::string& name);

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
    hid_t m_groupId = -1;
};

} // namespace lumf

#pragma once

#include <lumf/metadata/LumfPropertyValue.h>

#include <boost/function.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumf {

class LumfBaseNode;
class LumfDocBaseNode;
class LumfDocument;

/// Which nodes of a subtree are copied whole: without a filter every node;
/// with one, the nodes the predicate accepts, and when `typeKeys` is not
/// empty only among nodes of those type keys. Other nodes keep only their
/// datasets of fewer than 256 elements. Owned by the caller.
struct DocNodeFilter {
    boost::function<bool(const LumfBaseNode*)> predicate;
    std::set<std::string> typeKeys;
};

namespace detail {
/// The entry's name: the key of the children's ordered index.
const std::string& docNodeName(const LumfDocBaseNode* node);
struct DocNodeNameKey {
    using result_type = std::string;
    const std::string& operator()(const LumfDocBaseNode* node) const { return docNodeName(node); }
};
} // namespace detail

/// The children of a document node: insertion order first, then unique by
/// name in byte order. Holds one counted reference to each child.
using DocChildrenContainer = boost::multi_index_container<LumfDocBaseNode*,
    boost::multi_index::indexed_by<boost::multi_index::sequenced<>,
        boost::multi_index::ordered_unique<detail::DocNodeNameKey>>>;

/// A named node of a metadata document with children and typed values.
///
/// Ownership: reference counted by hand (`addRef`, `release`); a parent
/// holds one reference to each child, and the node deletes itself when its
/// count falls to 0, releasing its children. The parent pointer is not
/// owning. Thread safety: none; one thread per document. `release` on a
/// count of 0 or less throws std::runtime_error "Bad ref count!" and keeps
/// the count.
class LumfDocBaseNode {
public:
    LumfDocBaseNode(const std::string& nodeName, const std::string& nodeTypeKey);
    LumfDocBaseNode(const LumfDocBaseNode&) = delete;
    LumfDocBaseNode& operator=(const LumfDocBaseNode&) = delete;

    /// Sets the changed flag of the value; false when there is none.
    virtual bool markChanged(const std::wstring& valueName);
    virtual ~LumfDocBaseNode();

    void addRef() { ++refCount; }
    void release();
    int getRefCount() const { return refCount; }

    LumfDocBaseNode* findChild(const std::string& childName) const;
    void getChildNames(std::vector<std::string>& out, bool insertionOrder) const;
    /// Null, and nothing changes, when a child of that name exists.
    LumfDocBaseNode* addChild(LumfDocBaseNode* child);
    /// As `addChild`, placed before the child named as `before` (appended
    /// when there is none).
    LumfDocBaseNode* insertChildBefore(const LumfDocBaseNode* before, LumfDocBaseNode* child);

    /// The value; bool false when there is none.
    LumfPropertyValue getValue(const std::wstring& valueName) const;
    bool hasValue(const std::wstring& valueName) const;
    std::size_t removeValue(const std::wstring& valueName);
    /// Stores `value` (converted into the stored alternative when `convert`
    /// is set and one exists, else as given with the flags when above 0) and
    /// marks it changed. Always true; a refused conversion throws
    /// std::runtime_error "type not supported for conversion" before any
    /// change.
    bool setValue(
        const std::wstring& valueName, const LumfPropertyValue& value, int flags, bool convert);
    /// The property of that name, made with the defaults when missing.
    DocProperty& property(const std::wstring& valueName) { return values[valueName]; }
    const std::map<std::wstring, DocProperty>& getValues() const { return values; }

    std::string name;
    std::string typeKey;
    std::wstring id;
    std::wstring comment;
    LumfDocBaseNode* parent = nullptr;

private:
    boost::shared_ptr<DocChildrenContainer> children;
    std::map<std::wstring, DocProperty> values;
    int refCount = 0;
};

/// A node of a document: edits mark the document modified. Maps the
/// references its material-file node makes (resource locations, colour-spec
/// names) to keys of the document's referenced entries. Same ownership and
/// threading as LumfDocBaseNode; the document pointer is not owning.
class LumfDocEntry final : public LumfDocBaseNode {
public:
    LumfDocEntry(LumfDocument* owner, const std::string& nodeName, const std::string& nodeTypeKey);
    ~LumfDocEntry() override;

    bool markChanged(const std::wstring& valueName) override;
    /// A new entry of the same document; null when a child of that name exists.
    LumfDocEntry* createChild(const std::string& childName, const std::string& childTypeKey,
        bool markModified, const LumfDocBaseNode* before);

    LumfDocument* document = nullptr;
    std::map<std::string, std::string> references;
};

/// An in-memory copy of a subtree of a material file: one entry per group
/// with the group's datasets as values, plus the entries of nodes outside
/// the subtree that it refers to (keyed by their absolute paths). Loading
/// copies; nothing writes back to the file.
///
/// Ownership: held by std::shared_ptr; holds one reference to its root and
/// to each referenced entry. Thread safety: none. Loading propagates the
/// dataset readers' std::runtime_error; what was filled stays.
class LumfDocument {
public:
    /// An empty, modified document with a root entry of that name.
    LumfDocument(const std::string& rootName, const std::string& rootTypeKey);
    /// A document loaded from `node` (none for null).
    LumfDocument(const LumfBaseNode* node, const DocNodeFilter* filter, bool followLinks);
    LumfDocument(const LumfDocument&) = delete;
    LumfDocument& operator=(const LumfDocument&) = delete;
    virtual ~LumfDocument();

    void load(const LumfBaseNode* node, const DocNodeFilter* filter, bool followLinks);
    /// The key of the entry of `node` among the referenced entries, made
    /// (and filled, links followed) when missing.
    std::string loadReferencedNode(const LumfBaseNode* node);

    std::wstring filePath;
    std::string path;
    LumfDocEntry* root = nullptr;
    int modified = 0;
    std::map<std::string, LumfDocEntry*> referencedEntries;
};

/// Fills `entry` from `node` and its subtree.
void loadDocEntry(
    LumfDocEntry* entry, const LumfBaseNode* node, const DocNodeFilter* filter, bool followLinks);

} // namespace lumf

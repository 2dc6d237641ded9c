/*
 * Builds an in-memory tree of entries from a LUMF file node, with dataset values, child order and
 * change marks, and lets callers edit it. LumfDocument::load creates the root entry, and
 * loadDocEntry fills it recursively, reading datasets through readDatasetValue. With link
 * following on, nodes reached by resource location or color spec name are loaded into a
 * per-document map keyed by node path, and entries store only those keys. Ownership runs on
 * reference counts: a parent holds one reference per child, and the document holds one on the root
 * and on each referenced entry. Edits go through setValue or createChild, which can set the
 * document's modified flag.
 */
#include <lumf/metadata/MetaDataDocument.h>

#include "resource/LumfLog.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/metadata/DatasetValue.h>
#include <lumf/metadata/PropertyValueConversion.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/NodeHelpers.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <boost/make_shared.hpp>

#include <optional>
#include <stdexcept>

namespace lumf {
namespace {

/// Datasets of this many elements or more are left out unless the node is
/// read whole.
constexpr std::uint64_t partialReadLimit = 256;

// Turns each byte into one wide character without decoding, so a UTF-8 character of two bytes
// comes out as two characters. That is enough for the log line in load, but not for names matched
// against property keys, which go through decodeNodeName.
std::wstring widenBytes(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Decides whether loadDocEntry reads the datasets of a node without a size limit. The preview test
// comes first because it overrides the filter, and no filter at all means everything is read
// whole.
bool isReadWhole(const LumfDocEntry& entry, const LumfBaseNode& node, const DocNodeFilter* filter)
{
    // Preview pictures are shown in full whatever the filter says.
    if (dynamic_cast<const LumfDataNode*>(&node)) {
        // Two levels up, because the data node sits in a node of its own below the preview
        // collection.
        const LumfBaseNode* grandparent = node.getAncestor(2);
        if (grandparent && grandparent->getName() == "com.orvane.PreviewImages")
            return true;
    }
    if (!filter)
        return true;
    // An empty typeKeys set lets each type through to the predicate. A type that is not in a
    // filled set is turned down here, so the predicate runs only for listed types.
    if (!filter->typeKeys.empty() && filter->typeKeys.count(entry.typeKey) == 0)
        return false;
    return filter->predicate(&node);
}

/// The node the document was loaded from, found again from the file root.
const LumfBaseNode* findSourceNode(const LumfDocument& document, const LumfBaseNode& node)
{
    // The result depends on document.path, so load has to set that before it fills entries. For an
    // entry below a referenced node this still gives the document's own source node, not the
    // referenced one. Null comes back when the node has no file or the file root has no positive
    // group id.
    LumfFile* file = node.getFile();
    LumfBaseNode* fileRoot = file ? file->getRootNode() : nullptr;
    if (!fileRoot || fileRoot->getGroupId() <= 0)
        return nullptr;
    return LumfBaseNode::resolvePath(fileRoot, document.path);
}

void addReference(LumfDocEntry& entry, const LumfBaseNode* source, const LumfBaseNode* target,
    const std::string& referenceText)
{
    // Callers pass lookup results straight in, so a failed lookup ends here as a null target. A
    // target that is the source or related to it by ancestry is left out, as the walk would
    // otherwise load the document's own tree again as a reference.
    if (!target || isSelfOrAncestor(source, target))
        return;
    // The map leads from the text used in the file to the path key of referencedEntries, so two
    // texts naming the same node share one loaded entry.
    entry.references[referenceText] = entry.document->loadReferencedNode(target);
}

// Handles two kinds of node: a resource lookup operator refers to others by location, and a
// representation info node by the name of a color spec. Each reference is stored under the text
// found in the node.
void followEntryLinks(LumfDocEntry& entry, const LumfBaseNode& node, const LumfBaseNode* source)
{
    if (dynamic_cast<const LumfResourceLookupOperatorNode*>(&node)) {
        std::vector<std::string> locations;
        getResourceLocations(node, locations);
        for (const std::string& location : locations)
            if (!location.empty())
                addReference(entry, source, findResourceByPath(node, location), location);
        return;
    }
    if (!dynamic_cast<const LumfRepresentationInfoNode*>(&node) || !node.getFile())
        return;
    const auto* colorSpecs = node.getFile()->findColorSpecsNode();
    if (!colorSpecs)
        return;
    const std::string specName = node.readStringData("RColorSpec", {});
    if (specName.empty())
        return;
    // The cast gives null both for a missing child and for a child of another type, and
    // addReference ignores null.
    addReference(
        entry, source, dynamic_cast<LumfColorSpecNode*>(colorSpecs->getChild(specName)), specName);
}

} // namespace

namespace detail {
const std::string& docNodeName(const LumfDocBaseNode* node)
{
    return node->name;
}
} // namespace detail

// --- LumfDocBaseNode -----------------------------------------------------------------------

LumfDocBaseNode::LumfDocBaseNode(const std::string& nodeName, const std::string& nodeTypeKey)
    : name(nodeName)
    , typeKey(nodeTypeKey)
    , children(boost::make_shared<DocChildrenContainer>())
{
}

LumfDocBaseNode::~LumfDocBaseNode()
{
    // Releasing a child with a broken count cannot be reported from here;
    // the children that remain are then leaked rather than freed twice.
    try {
        // Gives back the reference insertChildBefore took. A child is destroyed here only if
        // nobody else holds one, and its own destructor then does the same for its children.
        for (LumfDocBaseNode* child : *children)
            child->release();
    } catch (const std::runtime_error&) {
    }
    values.clear();
    children.reset();
}

bool LumfDocBaseNode::markChanged(const std::wstring& valueName)
{
    const auto found = values.find(valueName);
    if (found == values.end())
        return false;
    found->second.changed = true;
    return true;
}

// Drops one reference and deletes the node with the last one: a count of 2 goes to 1 and the node
// lives on, 1 goes to 0 and it is gone, and 0 throws. The caller must not touch the node
// afterwards unless it holds another reference.
void LumfDocBaseNode::release()
{
    if (refCount <= 0)
        throw std::runtime_error("Bad ref count!");
    if (--refCount == 0)
        delete this;
}

LumfDocBaseNode* LumfDocBaseNode::findChild(const std::string& childName) const
{
    // Index 1 of the container looks children up by name, while index 0 keeps their order.
    const auto& byName = children->get<1>();
    const auto found = byName.find(childName);
    return found == byName.end() ? nullptr : *found;
}

void LumfDocBaseNode::getChildNames(std::vector<std::string>& out, bool insertionOrder) const
{
    out.clear();
    out.reserve(children->size());
    if (insertionOrder) {
        for (const LumfDocBaseNode* child : *children)
            out.push_back(child->name);
    } else {
        for (const LumfDocBaseNode* child : children->get<1>())
            out.push_back(child->name);
    }
}

LumfDocBaseNode* LumfDocBaseNode::addChild(LumfDocBaseNode* child)
{
    return insertChildBefore(nullptr, child);
}

// Refuses a null child or a name already taken, and the caller then still owns the child. On
// success the node takes a reference and becomes the parent. The position is found by the name of
// `before`: with children a and c, putting b before c gives a, b, c, while a marker that is not
// among the children leaves b at the end.
LumfDocBaseNode* LumfDocBaseNode::insertChildBefore(
    const LumfDocBaseNode* before, LumfDocBaseNode* child)
{
    if (!child || findChild(child->name))
        return nullptr;
    auto position = children->end();
    if (before) {
        const auto& byName = children->get<1>();
        const auto found = byName.find(before->name);
        // The iterator found belongs to the name index, and insert needs one of the ordered index,
        // hence the projection.
        if (found != byName.end())
            position = children->project<0>(found);
    }
    children->insert(position, child);
    child->addRef();
    child->parent = this;
    return child;
}

LumfPropertyValue LumfDocBaseNode::getValue(const std::wstring& valueName) const
{
    const auto found = values.find(valueName);
    // A missing value comes back as boolean false, the same as a stored false. Callers that must
    // tell them apart need hasValue.
    return found == values.end() ? LumfPropertyValue(false) : found->second.value;
}

bool LumfDocBaseNode::hasValue(const std::wstring& valueName) const
{
    return values.count(valueName) != 0;
}

std::size_t LumfDocBaseNode::removeValue(const std::wstring& valueName)
{
    return values.erase(valueName);
}

// With `convert` and an existing value, the stored type is kept, the new value is converted to it
// and `flags` is ignored. Otherwise the value is replaced along with its type. If the conversion
// throws, the change mark is not reached and the old value stays.
bool LumfDocBaseNode::setValue(
    const std::wstring& valueName, const LumfPropertyValue& value, int flags, bool convert)
{
    const auto existing = values.find(valueName);
    if (convert && existing != values.end()) {
        convertValue(existing->second.value, value, decodeNodeName(name) + L"." + valueName);
    } else {
        DocProperty& stored = values[valueName];
        stored.value = value;
        // Zero or negative flags leave the stored ones alone. Flags of 1 set both anyFlag and
        // flag2Clear, 2 clears both, and 3 sets only anyFlag.
        if (flags > 0) {
            stored.anyFlag = (flags & 1) != 0;
            stored.flag2Clear = (flags & 2) == 0;
        }
    }
    markChanged(valueName);
    return true;
}

// --- LumfDocEntry --------------------------------------------------------------------------

LumfDocEntry::LumfDocEntry(
    LumfDocument* owner, const std::string& nodeName, const std::string& nodeTypeKey)
    : LumfDocBaseNode(nodeName, nodeTypeKey)
    , document(owner)
{
}

LumfDocEntry::~LumfDocEntry()
{
    references.clear();
}

bool LumfDocEntry::markChanged(const std::wstring& valueName)
{
    // The document counts as modified only if the value exists, so a mark for an unknown name
    // changes nothing.
    if (!LumfDocBaseNode::markChanged(valueName))
        return false;
    if (document)
        document->modified = 1;
    return true;
}

LumfDocEntry* LumfDocEntry::createChild(const std::string& childName,
    const std::string& childTypeKey, bool markModified, const LumfDocBaseNode* before)
{
    // Tested before anything else, so that a duplicate name leaves the modified flag as it was.
    if (findChild(childName))
        return nullptr;
    auto child = std::make_unique<LumfDocEntry>(document, childName, childTypeKey);
    if (markModified && document)
        document->modified = 1;
    LumfDocBaseNode* added
        = before ? insertChildBefore(before, child.get()) : addChild(child.get());
    if (!added)
        return nullptr;
    // The parent holds its own reference by now, so the unique_ptr must let go or the child would
    // be deleted while still in the tree.
    return static_cast<LumfDocEntry*>(child.release());
}

// --- LumfDocument --------------------------------------------------------------------------

LumfDocument::LumfDocument(const std::string& rootName, const std::string& rootTypeKey)
    : root(new LumfDocEntry(this, rootName, rootTypeKey))
    , modified(1)
{
    // The document's own reference, given back in the destructor or when load replaces the root.
    root->addRef();
}

LumfDocument::LumfDocument(const LumfBaseNode* node, const DocNodeFilter* filter, bool followLinks)
{
    load(node, filter, followLinks);
}

LumfDocument::~LumfDocument()
{
    try {
        if (root)
            root->release();
        for (auto& [key, entry] : referencedEntries)
            entry->release();
    } catch (const std::runtime_error&) {
        // A broken count: leak the rest rather than free it twice.
    }
}

void LumfDocument::load(const LumfBaseNode* node, const DocNodeFilter* filter, bool followLinks)
{
    if (root) {
        LumfDocEntry* old = root;
        // Cleared before the release, so that the document never points to a deleted root, even if
        // release throws. With a null node the document then stays without a root.
        root = nullptr;
        old->release();
    }
    if (!node)
        return;
    LUMF_LOG(info) << L"Load LumfDocument from LumfNode " << widenBytes(node->getName()) << L"(:"
                   << widenBytes(node->getTypeKey()) << L")";
    // Must be set before loadDocEntry runs, since findSourceNode resolves this path.
    path = node->getPath();
    filePath = node->getFilePath();
    root = new LumfDocEntry(this, node->getName(), node->getTypeKey());
    root->addRef();
    loadDocEntry(root, node, filter, followLinks);
    modified = 0;
}

std::string LumfDocument::loadReferencedNode(const LumfBaseNode* node)
{
    std::string key = node->getPath();
    if (referencedEntries.count(key) != 0)
        return key;
    // The key goes in before the node is loaded, so that nodes which refer
    // to each other end their walk here instead of loading without end.
    auto* entry = new LumfDocEntry(this, node->getName(), node->getTypeKey());
    entry->addRef();
    referencedEntries[key] = entry;
    // Referenced nodes are read without a filter, hence whole, and their own links are followed in
    // turn.
    loadDocEntry(entry, node, nullptr, true);
    return key;
}

void loadDocEntry(
    LumfDocEntry* entry, const LumfBaseNode* node, const DocNodeFilter* filter, bool followLinks)
{
    const bool whole = isReadWhole(*entry, *node, filter);
    entry->comment = node->getComment();
    entry->id = node->getId();
    const LumfBaseNode* source = findSourceNode(*entry->document, *node);

    std::vector<std::string> datasetNames;
    node->getDatasetNames(datasetNames, false);
    const std::optional<std::uint64_t> limit
        = whole ? std::nullopt : std::optional<std::uint64_t>(partialReadLimit);
    for (const std::string& datasetName : datasetNames)
        readDatasetValue(
            entry->property(decodeNodeName(datasetName)), node, datasetName, limit, false);

    for (const std::string& childName : node->getChildNames({}, true)) {
        const LumfBaseNode* childNode = node->getChild(childName);
        if (!childNode)
            continue;
        // The unique_ptr frees the child if addChild refuses it, as it does for a name already
        // present.
        auto child
            = std::make_unique<LumfDocEntry>(entry->document, childName, childNode->getTypeKey());
        if (!entry->addChild(child.get()))
            continue;
        LumfDocEntry* added = child.release();
        loadDocEntry(added, childNode, filter, followLinks);
        if (followLinks)
            followEntryLinks(*entry, *node, source);
    }
}

} // namespace lumf

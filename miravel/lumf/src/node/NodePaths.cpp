/*
 * Translates between nodes and the link paths that refer to them. Stored link text may contain
 * macros, which are expanded from the context of the node that holds the link; the result is then
 * resolved component by component, from the file's root if absolute and otherwise from that node.
 * makeLinkPath goes the other way, climbing from a target until it meets the root, the linking
 * node or a node that a macro stands for. The tree walks and the search for a superseding node
 * build on the same parent, child and link lookups.
 */
#include <lumf/NodePaths.h>

#include "PathSeparators.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>

#include <array>
#include <set>
#include <utility>

namespace lumf {

namespace {

const std::string materialResourcesName = "com.orvane.Resources";
const std::string materialRepresentationsName = "com.orvane.Representations";
const std::string supersededByName = "NodeSupersededBy";
const std::string minSdkVersionName = "MinSDKVersion";

const LumfMaterialNode* findContextMaterial(const LumfBaseNode* node)
{
    return node ? getMaterialNode(*node) : nullptr;
}

const LumfRepresentationNode* findContextRepresentation(const LumfBaseNode* node)
{
    return node ? getRepresentationNodeOf(*node) : nullptr;
}

/// Replaces every occurrence left to right; the replacement is not searched.
void replaceAll(std::string& text, const std::string& macro, const std::string& replacement)
{
    for (std::size_t at = text.find(macro); at != std::string::npos;
         at = text.find(macro, at + replacement.size()))
        text.replace(at, macro.size(), replacement);
}

bool contains(const std::string& text, const char* macro)
{
    return text.find(macro) != std::string::npos;
}

/// The nodes the macros stand for from `context`, in the order they are tried.
std::array<std::pair<const char*, const LumfBaseNode*>, 8> macroTargets(const LumfBaseNode& context)
{
    const LumfFile* file = context.getFile();
    const LumfMaterialNode* material = findContextMaterial(&context);
    const std::string topPath = getTopRepresentationPath(&context);
    const LumfBaseNode* top = nullptr;
    // resolvePath returns its start node for an empty path, so without this check a context
    // outside any representation would take the root for its top representation.
    if (file && !topPath.empty())
        top = LumfBaseNode::resolvePath(file->getRootNode(), topPath);
    return { {
        { colorSpecsMacro, file ? file->findColorSpecsNode() : nullptr },
        { deviceSpecsMacro, file ? file->findDeviceSpecsNode() : nullptr },
        { materialsMacro, file ? file->findMaterialsNode() : nullptr },
        { materialMacro, material },
        { materialResourcesMacro, material ? material->getResourcesNode() : nullptr },
        { materialRepresentationsMacro, material ? getRepresentationsNode(*material) : nullptr },
        { representationMacro, findContextRepresentation(&context) },
        { topRepresentationMacro, top },
    } };
}

} // namespace

// The three file-level macros need no context and work with a null node. False means that a
// material or representation macro was present but node has no such context; that macro then stays
// in path, while others may already be replaced.
bool expandPathMacros(const LumfBaseNode* node, std::string& path)
{
    replaceAll(path, colorSpecsMacro, "/com.orvane.ColorSpecs");
    replaceAll(path, deviceSpecsMacro, "/com.orvane.DeviceSpecs");
    replaceAll(path, materialsMacro, "/com.orvane.Materials");

    bool expanded = true;
    // The material is looked up only when a macro needs it, so a path without one succeeds outside
    // a material too.
    if (contains(path, materialMacro) || contains(path, materialResourcesMacro)
        || contains(path, materialRepresentationsMacro)) {
        if (const LumfMaterialNode* material = findContextMaterial(node)) {
            const std::string materialPath = material->getPath();
            replaceAll(path, materialMacro, materialPath);
            replaceAll(path, materialResourcesMacro, materialPath + '/' + materialResourcesName);
            replaceAll(path, materialRepresentationsMacro,
                materialPath + '/' + materialRepresentationsName);
        } else {
            // Only noted, not returned, so that representation macros in the same path are still
            // expanded.
            expanded = false;
        }
    }

    if (contains(path, representationMacro) || contains(path, topRepresentationMacro)) {
        const LumfRepresentationNode* representation = findContextRepresentation(node);
        if (!representation)
            return false;
        replaceAll(path, representationMacro, representation->getPath());
        const LumfRepresentationNode* top = representation;
        // Climbs to the outermost representation. One that is not nested in another is its own
        // top, and both macros then give the same path.
        while (const LumfRepresentationNode* outer = findEnclosingRepresentation(top))
            top = outer;
        replaceAll(path, topRepresentationMacro, top->getPath());
    }
    return expanded;
}

// Expands a path that consists of the macro alone; the result is empty when node has no
// representation.
std::string getTopRepresentationPath(const LumfBaseNode* node)
{
    std::string path = topRepresentationMacro;
    return expandPathMacros(node, path) ? path : std::string();
}

// The search starts at the parent, so a representation passed as node is not its own answer. The
// loop in expandPathMacros relies on this to move outwards and end.
LumfRepresentationNode* findEnclosingRepresentation(const LumfBaseNode* node)
{
    for (LumfBaseNode* ancestor = node ? node->getParent() : nullptr; ancestor;
         ancestor = ancestor->getParent()) {
        if (auto* representation = dynamic_cast<LumfRepresentationNode*>(ancestor))
            return representation;
    }
    return nullptr;
}

// The index is a child's name, not its position: 3 looks up the child "3".
LumfRepresentationNode* getRepresentationByIndex(const LumfBaseNode* node, std::size_t index)
{
    return node ? dynamic_cast<LumfRepresentationNode*>(node->getChild(toDecimalString(index)))
                : nullptr;
}

// Steps through the tree with parents before children. With skipChildren the subtree of node is
// passed over. The walk is not confined to the subtree it began in; it ends with null only after
// the last branch below the root.
LumfBaseNode* getNextNodeDepthFirst(const LumfBaseNode* node, bool skipChildren)
{
    if (!node)
        return nullptr;
    if (!skipChildren) {
        if (LumfBaseNode* child = node->getChildByIndex(0, false))
            return child;
    }
    for (; node->getParent(); node = node->getParent()) {
        const LumfBaseNode* parent = node->getParent();
        const std::vector<std::string> siblings = parent->getChildNames();
        // The last sibling finds no match here, so the outer loop goes up and tries the parent's
        // next sibling. If the root holds a and c, and a holds only b, the node after b is c.
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
            if (siblings[i] == node->getName())
                return parent->getChild(siblings[i + 1]);
        }
    }
    return nullptr;
}

// Follows the superseding links for as long as each next node states a minimum version no higher
// than version. If A leads to B with minimum 1 and B to C with minimum 3, version 2 gives B. A
// node without a readable minimum ends the chain as well.
LumfBaseNode* findNewestUsableNode(LumfBaseNode* node, const LumfVersion& version)
{
    if (!node)
        return nullptr;
    // A crafted file may link a chain back onto itself: each node is accepted once.
    std::set<const LumfBaseNode*> passed { node };
    LumfBaseNode* candidate = node->getLinkedNode(supersededByName.c_str(), {});
    while (candidate && passed.insert(candidate).second) {
        const std::optional<LumfVersion> minimum = readVersion(*candidate, minSdkVersionName);
        if (!minimum || *minimum > version)
            break;
        node = candidate;
        candidate = node->getLinkedNode(supersededByName.c_str(), {});
    }
    return node;
}

// --- LumfBaseNode: paths and links ---------------------------------------------------

std::string LumfBaseNode::getPath() const
{
    return m_file ? m_file->getNodePath(this) : std::string();
}

// Leading separators are skipped, so the caller decides where an absolute path starts by passing
// the root. An empty path gives node itself, "." stays in place and ".." goes to the parent; a
// step that leads nowhere gives null.
LumfBaseNode* LumfBaseNode::resolvePath(LumfBaseNode* node, const std::string& path)
{
    std::size_t position = 0;
    while (node) {
        if (position == path.size())
            return node;
        while (position < path.size() && detail::isPathSeparator(path[position]))
            ++position;
        if (position == path.size())
            return nullptr;
        std::size_t end = position;
        while (end < path.size() && !detail::isPathSeparator(path[end]))
            ++end;
        const std::string component = path.substr(position, end - position);
        if (component == "..")
            node = node->getParent();
        else if (component != ".")
            node = node->getChild(component);
        if (!node || end == path.size())
            return node;
        position = end + 1;
    }
    return nullptr;
}

// Only the form of the names counts, not that they run without gaps: children "0" and "5" pass,
// and so does an empty collection.
bool LumfBaseNode::isIndexedCollection() const
{
    if (!isCollection() || isEnumeration())
        return false;
    for (const std::string& name : getChildNames()) {
        if (!isIndexName(name))
            return false;
    }
    return true;
}

// Builds the path from its end, putting each node's name in front while climbing, so the nearest
// usable anchor gives the shortest suffix. With target /a/b/c, a relative link from /a/b becomes
// "./c". The root as target gives an empty string.
std::string LumfBaseNode::makeLinkPath(
    const LumfBaseNode* target, bool relative, bool useMacros) const
{
    if (!target || !target->getFile())
        return {};
    const LumfBaseNode* root = target->getFile()->getRootNode();
    const auto macros = useMacros ? macroTargets(*this) : decltype(macroTargets(*this)) {};
    std::string suffix;
    for (const LumfBaseNode* node = target; node; node = node->getParent()) {
        if (node == root)
            return suffix;
        if (relative && node == this)
            return '.' + suffix;
        // The first match wins: where the representation is also the top one, the plain
        // representation macro is used. Without useMacros the array holds null nodes and nothing
        // matches.
        for (const auto& [macro, macroNode] : macros) {
            if (macroNode && macroNode == node)
                return macro + suffix;
        }
        suffix = '/' + node->getName() + suffix;
    }
    return suffix;
}

// Succeeds only for a string dataset whose type is link, and clears path otherwise. Macros that
// cannot be expanded remain in path and do not make the call fail.
bool LumfBaseNode::readLinkDataset(const char* name, std::string& path, bool expand) const
{
    StoredString text;
    if (!readStoredStringData(name, text) || getDataType(name) != DataType(DataType::link)) {
        path.clear();
        return false;
    }
    path = text.toLatin1();
    if (expand)
        expandPathMacros(this, path);
    return true;
}

// The default replaces a link that cannot be read, not one stored as empty text.
std::string LumfBaseNode::readLinkPath(
    const char* name, bool expand, const std::string& defaultPath) const
{
    std::string path;
    if (!readLinkDataset(name, path, expand) && !defaultPath.empty()) {
        path = defaultPath;
        if (expand)
            expandPathMacros(this, path);
    }
    return path;
}

LumfBaseNode* LumfBaseNode::getLinkedNode(const char* name, const std::string& defaultPath) const
{
    std::string path;
    // Read without expansion because getNodeByLinkPath expands macros itself, for stored and
    // default paths alike.
    if (!readLinkDataset(name, path, false))
        path = defaultPath;
    return path.empty() ? nullptr : getNodeByLinkPath(path);
}

LumfBaseNode* LumfBaseNode::getNodeByLinkPath(const std::string& path) const
{
    std::string expanded = path;
    expandPathMacros(this, expanded);
    if (isAbsoluteNodePath(expanded))
        return m_file ? resolvePath(m_file->getRootNode(), expanded) : nullptr;
    // Resolution hands out borrowed pointers into the tree, as getChild does.
    return resolvePath(const_cast<LumfBaseNode*>(this), expanded);
}

} // namespace lumf

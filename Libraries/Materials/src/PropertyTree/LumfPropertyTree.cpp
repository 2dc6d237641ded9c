/*
 * Builds a tree of groups and items from metadata definitions, and list elements from the nodes of
 * the current document. The items share one mapper, m_documentSlot, whose document is swapped in
 * place. Setting new definitions only clears the tree; building happens when a document is set, so
 * definitions have to come first. Each change of the root is framed by treeChanging and
 * treeChanged, so listeners can let go of old entries in time.
 */
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>

#include <Libraries/Basics/TextConversion.h>
#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>

namespace Libraries::Materials::PropertyTree {

LumfPropertyTree::LumfPropertyTree()
    : m_documentSlot(std::make_shared<MetaData::LumfMetaDataMapper>())
{
}

LumfPropertyTree::~LumfPropertyTree() = default;

void LumfPropertyTree::setMetaDataDefinitions(
    const MetaData::LumfMetaDataDefinitionsPtr& definitions)
{
    m_metaDataDefinitions = definitions;
    emit metaDataDefinitionsChanged(definitions);
    if (m_root)
        clear();
}

void LumfPropertyTree::setDocument(const std::shared_ptr<lumf::LumfDocument>& document)
{
    // The slot must hold the new document before the rebuild, because list elements are made from
    // the child nodes found in it.
    m_documentSlot->setDocument(document);
    if (document)
        rebuild();
    else if (m_root)
        clear();
    if (document)
        emit valuesChanged();
}

void LumfPropertyTree::clear()
{
    emit treeChanging();
    m_root.reset();
    emit treeChanged();
}

void LumfPropertyTree::rebuild()
{
    if (!m_metaDataDefinitions)
        return;
    emit treeChanging();
    const MetaData::LumfGroupDefinitionPtr& rootGroup = m_metaDataDefinitions->getRootGroup();
    // A missing root group still gives a root entry, only without children.
    m_root = std::make_shared<LumfPropertyGroup>(rootGroup, nullptr, 0);
    if (rootGroup)
        buildGroup(*rootGroup, *m_root);
    emit treeChanged();
}

void LumfPropertyTree::buildGroup(
    const MetaData::LumfGroupDefinition& definition, LumfPropertyGroup& group)
{
    for (const auto& property : definition.getProperties()) {
        // The index is the position in the group's item list, taken before the new entry is added.
        const int index = static_cast<int>(group.items().size());
        if (auto structure = std::dynamic_pointer_cast<MetaData::LumfStructureDefinition>(property))
            group.items().push_back(std::make_shared<LumfPropertyStructure>(
                std::move(structure), m_documentSlot, &group, index));
        else
            group.items().push_back(
                std::make_shared<LumfPropertyItem>(property, m_documentSlot, &group, index));
    }
    for (const auto& subgroupDefinition : definition.getGroups()) {
        auto subgroup = std::make_shared<LumfPropertyGroup>(
            subgroupDefinition, &group, static_cast<int>(group.groups().size()));
        group.groups().push_back(subgroup);
        if (subgroupDefinition)
            buildGroup(*subgroupDefinition, *subgroup);
    }
    // List elements go into the same vector as subgroups, so they come last and their indexes
    // continue: after two subgroups, three elements get 2, 3 and 4.
    buildLists(definition, group);
}

void LumfPropertyTree::buildLists(
    const MetaData::LumfGroupDefinition& definition, LumfPropertyGroup& group)
{
    for (const auto& list : definition.getLists()) {
        const MetaData::LumfListItemDefinitionPtr& itemDefinition = list->getItemDefinition();
        if (!itemDefinition)
            continue;
        const MetaData::NodePath& listPath = *list->getLumfNode();
        for (const std::string& name : m_documentSlot->getChildNames(listPath)) {
            auto element = std::make_shared<LumfPropertyListItem>(
                itemDefinition, &group, static_cast<int>(group.groups().size()));
            element->setName(Basics::utf8ToWString(name));
            group.groups().push_back(element);
            buildGroup(*itemDefinition, *element);
            // Every element reads from its own node, so it gets its own
            // copies of the property definitions.
            for (const LumfPropertyItemPtr& item : element->items()) {
                auto clone = std::dynamic_pointer_cast<MetaData::LumfPropertyDefinition>(
                    item->getDefinition()->clone());
                // The full path is the list's path, the element's name and the property's own
                // path: [a, b], x and [c] give [a, b, x, c]. It is completed before setLumfNode,
                // since own refers to the path being replaced.
                MetaData::NodePath path = listPath;
                path.push_back(name);
                const MetaData::NodePath& own = *clone->getLumfNode();
                path.insert(path.end(), own.begin(), own.end());
                clone->setLumfNode(path);
                item->setDefinition(std::move(clone));
            }
            if (const auto& defaultProperty = itemDefinition->getDefaultProperty()) {
                for (const LumfPropertyItemPtr& item : element->items()) {
                    // Matched by id because the items now hold clones, so comparing pointers would
                    // find nothing.
                    if (item->getDefinition()->getId() == defaultProperty->getId()) {
                        element->setDefaultItem(item);
                        break;
                    }
                }
            }
        }
    }
}

namespace {

// Searches depth first: the group itself, its items, then its child groups in order. Elements of
// one list share their group definition, so its id finds the first element. Members of a structure
// are not visited, and group must not be null.
LumfPropertyEntryPtr findIn(const LumfPropertyGroupPtr& group, const std::wstring& id)
{
    if (group->getDefinition() && group->getDefinition()->getId() == id)
        return group;
    for (const LumfPropertyItemPtr& item : group->items())
        if (item->getDefinition() && item->getDefinition()->getId() == id)
            return item;
    for (const LumfPropertyGroupPtr& child : group->groups())
        if (LumfPropertyEntryPtr found = findIn(child, id))
            return found;
    return nullptr;
}

} // namespace

LumfPropertyEntryPtr LumfPropertyTree::findEntry(const std::wstring& id) const
{
    return m_root ? findIn(m_root, id) : nullptr;
}

void LumfPropertyTree::setModified(bool modified)
{
    // Only the change from false to true is announced. Going back to false is silent, but lets the
    // next modification signal again.
    if (modified == m_modified)
        return;
    m_modified = modified;
    if (modified)
        emit treeModified();
}

} // namespace Libraries::Materials::PropertyTree

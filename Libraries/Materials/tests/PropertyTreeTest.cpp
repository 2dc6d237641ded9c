/*
 * Checks LumfPropertyTree without a view: which signals it emits, which entries it builds from
 * definitions and a document, and how entries read and write values. The tree has a root only
 * while it holds both definitions and a document. The fixture prepares a small document and
 * records the names of emitted signals in order, and each test sets the parts it needs itself.
 * Entries reach the document through a mapper they share, so they lose access together when the
 * document is taken away.
 */
#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>

#include <lumf/metadata/MetaDataDocument.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Libraries::Materials::MetaData;
using namespace Libraries::Materials::PropertyTree;

namespace {

// The display name differs from the id by " shown", so a check can tell whether a name or an id
// was used: the id Name is displayed as "Name shown".
template <typename Definition>
std::shared_ptr<Definition> property(const std::wstring& id, const NodePath& path = { "Meta" })
{
    auto definition = std::make_shared<Definition>();
    definition->setId(id);
    definition->setDisplayName(id + L" shown");
    definition->setLumfProperty(id);
    definition->setLumfNode(path);
    return definition;
}

std::shared_ptr<LumfGroupDefinition> group(const std::wstring& id)
{
    auto definition = std::make_shared<LumfGroupDefinition>();
    definition->setId(id);
    definition->setDisplayName(id);
    return definition;
}

/// Root: Name, Size (structure of Width, Height, Unit), group General with a
/// property that shares an id with the root's Name, and a list at
/// Meta/Layers whose elements hold Thickness.
LumfMetaDataDefinitionsPtr makeDefinitions()
{
    auto definitions = std::make_shared<LumfMetaDataDefinitions>();
    const LumfGroupDefinitionPtr& root = definitions->getRootGroup();
    root->addProperty(property<LumfStringDefinition>(L"Name"));

    auto size = property<LumfStructureDefinition>(L"Size");
    size->addMember(property<LumfFloatDefinition>(L"Width"));
    size->addMember(property<LumfFloatDefinition>(L"Height"));
    size->addMember(property<LumfStringDefinition>(L"Unit"));
    size->setUnitId(std::wstring(L"Unit"));
    root->addProperty(size);

    auto general = group(L"General");
    // Has the same id and the same path as the root's Name, so a search by id has two candidates.
    general->addProperty(property<LumfStringDefinition>(L"Name"));
    general->addProperty(property<LumfStringDefinition>(L"Inner"));
    root->addGroup(general);

    auto list = std::make_shared<LumfListDefinition>();
    list->setId(L"Layers");
    list->setLumfNode({ "Meta", "Layers" });
    auto element = std::make_shared<LumfListItemDefinition>();
    element->setId(L"Layer");
    // A relative path that is not empty: in a built entry it is appended to the path of the list
    // and the name of the element.
    auto thickness = property<LumfFloatDefinition>(L"Thickness", { "Geometry" });
    element->addProperty(thickness);
    element->setDefaultProperty(thickness);
    list->setItemDefinition(element);
    root->addList(list);
    return definitions;
}

class PropertyTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_document = std::make_shared<lumf::LumfDocument>("Root", "com.orvane.Material");
        lumf::LumfDocEntry* meta
            = m_document->root->createChild("Meta", "com.orvane.MetaData", true, nullptr);
        meta->setValue(L"Name", std::wstring(L"velvet"), 3, false);
        lumf::LumfDocEntry* layers
            = meta->createChild("Layers", "com.orvane.MetaData", true, nullptr);
        // Created as b and then a, so entries sorted by name would be told apart from entries in
        // document order. Neither has a Geometry node, so Thickness has no value.
        layers->createChild("b", "com.orvane.MetaData", true, nullptr);
        layers->createChild("a", "com.orvane.MetaData", true, nullptr);

        for (const char* name :
            { "treeChanging", "treeChanged", "treeModified", "valuesChanged" }) {
            const std::string signal = name;
            // The name is captured by value, because the string of this loop pass is gone when the
            // signal comes.
            const auto record = [this, signal] { m_signals.push_back(signal); };
            if (signal == "treeChanging")
                QObject::connect(&m_tree, &LumfPropertyTree::treeChanging, record);
            else if (signal == "treeChanged")
                QObject::connect(&m_tree, &LumfPropertyTree::treeChanged, record);
            else if (signal == "treeModified")
                QObject::connect(&m_tree, &LumfPropertyTree::treeModified, record);
            else
                QObject::connect(&m_tree, &LumfPropertyTree::valuesChanged, record);
        }
        QObject::connect(&m_tree, &LumfPropertyTree::metaDataDefinitionsChanged,
            [this] { m_signals.push_back("metaDataDefinitionsChanged"); });
    }

    // Returns what was recorded since the last call and leaves the record empty, so each check
    // sees only the signals of the step before it.
    std::vector<std::string> takeSignals() { return std::exchange(m_signals, {}); }

    std::shared_ptr<lumf::LumfDocument> m_document;
    LumfPropertyTree m_tree;
    std::vector<std::string> m_signals;
};

using Signals = std::vector<std::string>;

} // namespace

TEST_F(PropertyTreeTest, SignalsPerCall)
{
    // Without definitions there is nothing to build, so the document is announced by valuesChanged
    // alone.
    m_tree.setDocument(m_document);
    EXPECT_EQ(takeSignals(), Signals { "valuesChanged" });
    // With no tree to drop, taking the document away is silent.
    m_tree.setDocument(nullptr);
    EXPECT_EQ(takeSignals(), Signals {});

    // Definitions alone build nothing either, as no document is set at this point.
    m_tree.setMetaDataDefinitions(makeDefinitions());
    EXPECT_EQ(takeSignals(), Signals { "metaDataDefinitionsChanged" });
    m_tree.setDocument(m_document);
    // Now both parts are there. The first two signals enclose the rebuild, and the values are
    // announced after the new entries exist.
    EXPECT_EQ(takeSignals(), (Signals { "treeChanging", "treeChanged", "valuesChanged" }));
    ASSERT_NE(m_tree.getRoot(), nullptr);
    m_tree.setDocument(nullptr);
    // The tree is dropped between the same two signals, but no values are announced, since none
    // are left.
    EXPECT_EQ(takeSignals(), (Signals { "treeChanging", "treeChanged" }));
    EXPECT_EQ(m_tree.getRoot(), nullptr);

    m_tree.setDocument(m_document);
    // Discards the signals of the reload, which were checked above.
    takeSignals();
    m_tree.setMetaDataDefinitions(makeDefinitions());
    // New definitions drop the tree although a document was set. The root stays null here; a tree
    // appears again after the next setDocument.
    EXPECT_EQ(
        takeSignals(), (Signals { "metaDataDefinitionsChanged", "treeChanging", "treeChanged" }));
    EXPECT_EQ(m_tree.getRoot(), nullptr);

    // The second call changes nothing and so emits nothing.
    m_tree.setModified(true);
    m_tree.setModified(true);
    EXPECT_EQ(takeSignals(), Signals { "treeModified" });
}

TEST_F(PropertyTreeTest, BuildsItemsGroupsAndListElementsInDocumentOrder)
{
    m_tree.setMetaDataDefinitions(makeDefinitions());
    m_tree.setDocument(m_document);
    const LumfPropertyGroupPtr& root = m_tree.getRoot();
    ASSERT_EQ(root->items().size(), 2u);
    // The three groups are General and the elements b and a. The list has no entry of its own.
    ASSERT_EQ(root->groups().size(), 3u);
    EXPECT_EQ(root->items()[0]->getName(), L"Name shown");
    EXPECT_EQ(std::get<std::wstring>(*root->items()[0]->getValue()), L"velvet");
    EXPECT_EQ(root->groups()[0]->getName(), L"General");
    // The index counts through all groups of the parent, so the element a has 2 and not its place
    // 1 within the list.
    EXPECT_EQ(root->groups()[2]->getIndex(), 2);

    const std::vector<std::wstring> names = { L"b", L"a" };
    for (std::size_t i = 0; i < names.size(); ++i) {
        // List elements follow the ordinary groups; the offset of 1 skips General.
        auto element = std::dynamic_pointer_cast<LumfPropertyListItem>(root->groups()[1 + i]);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getName(), names[i]);
        EXPECT_EQ(element->getParent(), root.get());
        ASSERT_EQ(element->items().size(), 1u);
        // The path of the list, the name of the element and the relative path of the property are
        // joined. For b this gives Meta, Layers, b, Geometry.
        const NodePath expected
            = { "Meta", "Layers", std::string(names[i].begin(), names[i].end()), "Geometry" };
        EXPECT_EQ(*element->items()[0]->getDefinition()->getLumfNode(), expected);
        // The default item must be the entry built for this element, the same object and not an
        // equal one.
        EXPECT_EQ(element->getDefaultItem(), element->items()[0]);
    }
    // The shared definition keeps its own, relative path.
    EXPECT_EQ(*makeDefinitions()
                   ->getRootGroup()
                   ->getLists()[0]
                   ->getItemDefinition()
                   ->getProperties()[0]
                   ->getLumfNode(),
        NodePath { "Geometry" });
}

TEST_F(PropertyTreeTest, StructureMembersAndUnit)
{
    m_tree.setMetaDataDefinitions(makeDefinitions());
    m_tree.setDocument(m_document);
    // Size is the second item of the root, after Name.
    auto structure = std::dynamic_pointer_cast<LumfPropertyStructure>(m_tree.getRoot()->items()[1]);
    ASSERT_NE(structure, nullptr);
    ASSERT_EQ(structure->members().size(), 3u);
    // The unit is found by its id among the members and remains one of them, so there are three
    // members and not two.
    EXPECT_EQ(structure->getUnitItem(), structure->members()[2]);
    EXPECT_EQ(structure->members()[1]->getParent(), structure.get());
    // Members count their index within the structure, not within the group that holds it.
    EXPECT_EQ(structure->members()[1]->getIndex(), 1);
    EXPECT_EQ(structure->getStructureDefinition(), structure->getDefinition());
}

TEST_F(PropertyTreeTest, FindEntrySearchesItemsBeforeSubgroupsAndSkipsMembers)
{
    m_tree.setMetaDataDefinitions(makeDefinitions());
    // Without a document there is no tree to search, and the result is null instead of an error.
    EXPECT_EQ(m_tree.findEntry(L"Name"), nullptr);
    m_tree.setDocument(m_document);
    const LumfPropertyGroupPtr& root = m_tree.getRoot();
    // General holds a Name too. The root's own item wins, because items are searched before groups
    // are entered.
    EXPECT_EQ(m_tree.findEntry(L"Name"), root->items()[0]);
    EXPECT_EQ(m_tree.findEntry(L"Inner"), root->groups()[0]->items()[1]);
    EXPECT_EQ(m_tree.findEntry(L"General"), root->groups()[0]);
    // Width exists only as a member of Size, and members are not searched.
    EXPECT_EQ(m_tree.findEntry(L"Width"), nullptr);
    // Both elements hold a Thickness; the search returns the one of b, which comes first.
    EXPECT_EQ(m_tree.findEntry(L"Thickness"), root->groups()[1]->items()[0]);
}

TEST_F(PropertyTreeTest, EntryDefinitionsAreReplacedByKind)
{
    m_tree.setMetaDataDefinitions(makeDefinitions());
    m_tree.setDocument(m_document);
    const LumfPropertyGroupPtr& root = m_tree.getRoot();
    LumfPropertyItem* item = root->items()[0].get();
    EXPECT_EQ(getEntryDefinition(item), item->getDefinition().get());

    // A copy is of the same kind as the original, so the item takes it over.
    auto variant = item->getDefinition()->clone();
    setEntryDefinition(item, variant);
    EXPECT_EQ(getEntryDefinition(item), variant.get());
    // A group definition does not suit an item. The item is then left without a definition and
    // does not keep the previous one.
    setEntryDefinition(item, group(L"Wrong"));
    EXPECT_EQ(getEntryDefinition(item), nullptr);

    auto* structure = dynamic_cast<LumfPropertyStructure*>(root->items()[1].get());
    const auto structureDefinition = structure->getStructureDefinition();
    // A structure reacts differently: given a definition of another kind, it keeps its structure
    // definition.
    setEntryDefinition(structure, property<LumfStringDefinition>(L"Other"));
    EXPECT_EQ(structure->getStructureDefinition(), structureDefinition);

    setEntryDefinition(root->groups()[0].get(), group(L"Variant"));
    // The name is taken from the current definition, so it changes with the replacement.
    EXPECT_EQ(root->groups()[0]->getName(), L"Variant");
}

TEST_F(PropertyTreeTest, ItemsWriteThroughTheSharedMapper)
{
    m_tree.setMetaDataDefinitions(makeDefinitions());
    m_tree.setDocument(m_document);
    // Index 1 is Inner; index 0 of General is the second Name.
    LumfPropertyItem* inner = m_tree.getRoot()->groups()[0]->items()[1].get();
    EXPECT_TRUE(inner->hasDocument());
    // The value goes straight to the Meta node of the document, which is read directly below,
    // without passing through the tree.
    inner->setValue(lumf::LumfPropertyValue(std::wstring(L"typed")));
    EXPECT_EQ(
        std::get<std::wstring>(m_document->root->findChild("Meta")->getValue(L"Inner")), L"typed");
    inner->setPendingValue(lumf::LumfPropertyValue(true));
    // An empty optional withdraws the pending value.
    inner->setPendingValue({});
    EXPECT_FALSE(inner->getPendingValue());

    // A copy of the pointer and not a reference, as in the other tests: it keeps the old entries
    // alive after the tree has let go of its root.
    const LumfPropertyGroupPtr kept = m_tree.getRoot();
    m_tree.setDocument(nullptr);
    // The kept entries still exist but have lost their document, so they report no value, although
    // "velvet" is still stored in it.
    EXPECT_FALSE(kept->items()[0]->hasDocument());
    EXPECT_FALSE(kept->items()[0]->getValue());
}

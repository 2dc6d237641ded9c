/*
 * Checks how LumfPropertyTreeAdapter presents a property tree as a Qt item model with two columns,
 * and how an edit passes through it. Each test builds definitions and a document, hands both to
 * the tree, and then looks at the rows or at the entries behind them. Rows follow one rule: the
 * items of a group come first, then its subgroups, then the elements of its lists. Edits travel as
 * a pending value on the entry, which setData then commits. The last tests cover dependencies
 * between properties, including the question about default values and cycles.
 */
#include "DefinitionFiles.h"
#include "PropertyPanelFixture.h"

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <TestTools.h>

#include <Libraries/Materials/MetaData/LumfDependencies.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyConverter.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeAdapter.h>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

using namespace PropertyPanelFixture;
using namespace Libraries::Materials::PropertyTree;
using namespace Libraries::Materials::PropertyTreeView;

namespace {

// The model keeps the entry itself in the index, so the pointer is good only as long as the tree
// keeps that entry. An invalid index gives null.
LumfPropertyEntry* entryAt(const QModelIndex& index)
{
    return static_cast<LumfPropertyEntry*>(index.internalPointer());
}

/// Root: A, B, subgroup G (with C), list L at Meta/L with elements x, y.
LumfMetaDataDefinitionsPtr smallDefinitions()
{
    auto definitions = std::make_shared<LumfMetaDataDefinitions>();
    const auto& root = definitions->getRootGroup();
    // A, B and C look at Meta/General, where smallDocument() stores nothing, so these entries
    // exist without a value.
    root->addProperty(property<LumfStringDefinition>(L"A"));
    root->addProperty(property<LumfStringDefinition>(L"B"));
    auto subgroup = group(L"G");
    subgroup->addProperty(property<LumfStringDefinition>(L"C"));
    root->addGroup(subgroup);
    auto list = std::make_shared<LumfListDefinition>();
    list->setLumfNode({ "Meta", "L" });
    auto element = std::make_shared<LumfListItemDefinition>();
    // The empty path makes D relative to the node of the element it is shown in.
    element->addProperty(property<LumfStringDefinition>(L"D", {}));
    list->setItemDefinition(element);
    root->addList(list);
    return definitions;
}

std::shared_ptr<lumf::LumfDocument> smallDocument()
{
    auto document = std::make_shared<lumf::LumfDocument>("M", "com.orvane.Material");
    lumf::LumfDocEntry* list = child(child(document->root, "Meta"), "L");
    // The elements need no content: a child node below Meta/L is enough to produce an entry in the
    // tree.
    child(list, "x");
    child(list, "y");
    return document;
}

/// A Boolean source whose true value makes dependents of `ids`.
void addDependency(const LumfMetaDataDefinitionsPtr& definitions, const std::wstring& source,
    const std::vector<LumfBaseDefinitionPtr>& dependents, bool applyDefaults)
{
    // This definition is separate from the one shown in the tree; the two are tied together by the
    // same id, under which the dependency is registered below.
    auto sourceDefinition = property<LumfBoolDefinition>(source);
    auto dependency = std::make_shared<LumfBoolDependency>(sourceDefinition);
    dependency->setApplyDefaultValues(applyDefaults);
    dependency->addSourceValue(true, std::make_shared<DependentsList>(dependents));
    // The default names the same dependents as the value true, in a list of its own.
    dependency->setDefaultDependents(std::make_shared<DependentsList>(dependents));
    definitions->addDependency(source, dependency);
}

} // namespace

TEST(PropertyTreeAdapter, ModelStructureOfItemsThenGroups)
{
    LumfPropertyTree tree;
    LumfPropertyTreeAdapter adapter(nullptr, &tree, false);
    // Created while the tree is still empty, so it also watches the model being filled and
    // cleared. In this mode the first broken model rule aborts the run.
    QAbstractItemModelTester tester(
        &adapter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.setMetaDataDefinitions(smallDefinitions());
    tree.setDocument(smallDocument());

    // The five rows are A, B, G, x and y. The list has no row of its own; its elements stand in
    // its place.
    ASSERT_EQ(adapter.rowCount(), 5);
    EXPECT_EQ(adapter.columnCount(), 2);
    const QModelIndex subgroup = adapter.index(2, 0);
    EXPECT_EQ(entryAt(subgroup)->getName(), L"G");
    const QModelIndex under = adapter.index(0, 1, subgroup);
    // The index below is in column 1, yet its parent must still be found as row 2, with the same
    // entry behind it.
    EXPECT_EQ(adapter.parent(under).row(), 2);
    EXPECT_EQ(adapter.parent(under).internalPointer(), subgroup.internalPointer());
    // Row 4 is the element y, so its property D must lead back to 4 and not to the place of y
    // within the list.
    EXPECT_EQ(adapter.parent(adapter.index(0, 0, adapter.index(4, 0))).row(), 4);
    // The root group is not shown, so entries directly below it have no parent index.
    EXPECT_FALSE(adapter.parent(adapter.index(0, 0)).isValid());
    EXPECT_FALSE(adapter.index(-1, 0).isValid());
    EXPECT_FALSE(adapter.index(5, 0).isValid());
    EXPECT_EQ(adapter.rowCount(adapter.index(0, 0)), 0);

    // The adapter was built with false as its last argument, so even value cells cannot be edited.
    for (int row = 0; row < adapter.rowCount(); ++row)
        EXPECT_EQ(adapter.flags(adapter.index(row, 1)), Qt::ItemIsEnabled);
    EXPECT_EQ(
        adapter.data(adapter.index(0, 1), Qt::ToolTipRole).toString(), QStringLiteral("The A"));
    // group() sets no description, so the tip is an empty text.
    EXPECT_EQ(adapter.data(subgroup, Qt::ToolTipRole).toString(), QString());
    EXPECT_FALSE(adapter.data(adapter.index(0, 1), Qt::DisplayRole).isValid());

    // Taking the document away empties the model, since entries exist only for a document.
    tree.setDocument(nullptr);
    EXPECT_EQ(adapter.rowCount(), 0);
}

TEST(PropertyTreeAdapter, EditableFlagsOnlyOnEditableValueCells)
{
    auto definitions = smallDefinitions();
    auto locked = property<LumfStringDefinition>(L"Locked");
    locked->setEditable(false);
    // Items come before groups, so Locked takes row 2 and moves G down to row 3. It has to be
    // added before the tree receives the definitions.
    definitions->getRootGroup()->addProperty(locked);
    LumfPropertyTree tree;
    LumfPropertyTreeAdapter adapter(nullptr, &tree, true);
    tree.setMetaDataDefinitions(definitions);
    tree.setDocument(smallDocument());
    // Editing needs three things together: an editable adapter, an editable definition and the
    // value column. The two lines below each lack one of them.
    EXPECT_EQ(adapter.flags(adapter.index(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    EXPECT_EQ(adapter.flags(adapter.index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_EQ(adapter.flags(adapter.index(2, 1)), Qt::ItemIsEnabled);
}

TEST(PropertyTreeAdapter, HiddenGroupHidesItsDescendants)
{
    LumfPropertyTree tree;
    LumfPropertyTreeAdapter adapter(nullptr, &tree, false);
    tree.setMetaDataDefinitions(panelDefinitions());
    tree.setDocument(panelDocument());
    const LumfPropertyGroupPtr& root = tree.getRoot();
    // General is added first and Hidden second, hence index 1; hidden groups stay in the tree and
    // are only marked.
    const LumfPropertyGroupPtr& hidden = root->groups()[1];
    ASSERT_EQ(hidden->getName(), L"Hidden");
    EXPECT_FALSE(hidden->isVisible());
    // Neither the inner group nor its property has a flag of its own, so both results come from
    // the outer group.
    EXPECT_FALSE(hidden->groups()[0]->isVisible());
    EXPECT_FALSE(hidden->groups()[0]->items()[0]->isVisible());
    // The counterpart: a visible group, and a property two levels down that stays visible.
    EXPECT_TRUE(root->groups()[0]->isVisible());
    EXPECT_TRUE(root->groups()[0]->groups()[0]->items()[0]->isVisible());
}

TEST(PropertyTreeAdapter, DefaultsAreAskedForOnce)
{
    auto definitions = smallDefinitions();
    std::vector<LumfBaseDefinitionPtr> dependents;
    for (const wchar_t* id : { L"A", L"B" }) {
        // These definitions share their ids with the entries A and B, but only these carry
        // defaults. A default found later must therefore have come through the dependency.
        auto dependent = property<LumfStringDefinition>(id);
        dependent->setDefaultValue(std::wstring(L"default of ") + id);
        dependents.push_back(dependent);
    }
    addDependency(definitions, L"Switch", dependents, true);
    // Switch becomes the third item of the root and so takes row 2, ahead of the group G.
    definitions->getRootGroup()->addProperty(property<LumfBoolDefinition>(L"Switch"));

    LumfPropertyTree tree;
    LumfPropertyTreeAdapter adapter(nullptr, &tree, true);
    int questions = 0;
    // The answer goes back in the message itself: the slot sets apply, and the adapter reads it
    // once the signal has returned.
    QObject::connect(&adapter, &LumfPropertyTreeAdapter::applyDefaultValuesAnswerRequested,
        [&](const ApplyDefaultValuesMessagePtr& message) {
            ++questions;
            EXPECT_EQ(message->propertyName, L"Switch");
            message->apply = true;
        });
    tree.setMetaDataDefinitions(definitions);
    tree.setDocument(smallDocument());
    EXPECT_EQ(questions, 0) << "loading values applies no defaults";

    const QModelIndex source = adapter.index(2, 1);
    auto* sourceItem = dynamic_cast<LumfPropertyItem*>(entryAt(source));
    // The new value is put on the entry first. The empty QVariant in setData only triggers the
    // commit and carries nothing.
    sourceItem->setPendingValue(lumf::LumfPropertyValue(true));
    adapter.setData(source, QVariant(), Qt::EditRole);
    // One question covers both dependents; it is not repeated for each.
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(tree.isModified());
    for (int row = 0; row < 2; ++row) {
        auto* item = dynamic_cast<LumfPropertyItem*>(entryAt(adapter.index(row, 1)));
        // The defaults arrive as pending values. For row 0 the expected text is "default of A",
        // because the display name equals the id.
        EXPECT_EQ(std::get<std::wstring>(*item->getPendingValue()),
            std::wstring(L"default of ") + item->getName());
    }
}

/// Hand-written definition files may make a property depend on itself or
/// close a cycle; the reader takes them, and showing a material must not
/// recurse without end.
TEST(PropertyTreeAdapter, CyclicDependenciesLoad)
{
    // The first case points from A straight back to A. The second needs both properties, and B
    // leads back to A for either of its values.
    const struct {
        const char* name;
        std::string dependencies;
    } cases[] = {
        { "self-dependency", R"(
    <Dependency SourceID="A">
      <SourceValue LumfValue="True"><Property ID="A" Visible="true"/></SourceValue>
    </Dependency>)" },
        { "A -> B -> A", R"(
    <Dependency SourceID="A">
      <SourceValue LumfValue="True"><Property ID="B" Visible="true"/></SourceValue>
    </Dependency>
    <Dependency SourceID="B">
      <SourceValue LumfValue="True"><Property ID="A" Visible="true"/></SourceValue>
      <SourceValue LumfValue="False"><Property ID="A" Visible="true"/></SourceValue>
    </Dependency>)" },
    };
    for (const auto& testCase : cases) {
        // Adds the name of the case to failure messages, since both cases run through the same
        // checks.
        SCOPED_TRACE(testCase.name);
        MIRAVEL::utils::test::ScratchFolder scratch;
        const std::filesystem::path path = scratch / "cycle.xml";
        definition_files::write(path, definition_files::document(R"(
  <Properties>
    <Group ID="G" LumfNode="Meta/General">
      <Property ID="A" LumfProperty="A" DataType="Boolean" TrueText="Yes" FalseText="No"/>
      <Property ID="B" LumfProperty="B" DataType="Boolean" TrueText="Yes" FalseText="No"/>
    </Group>
  </Properties>
  <Dependencies>)" + testCase.dependencies + R"(
  </Dependencies>)"));
        LumfMetaDataDefinitionsReader reader;
        const LumfMetaDataDefinitionsPtr definitions = reader.readFile(path);
        ASSERT_TRUE(definitions);
        EXPECT_TRUE(reader.getErrors().empty());
        // Makes sure that the dependency was really read; without it the rest would pass with no
        // cycle at all.
        ASSERT_NE(definitions->getDependency(L"A"), nullptr);

        // Both values stored where the definitions look for them.
        auto document = std::make_shared<lumf::LumfDocument>("M", "com.orvane.Material");
        lumf::LumfDocEntry* node = document->root;
        const LumfGroupDefinitionPtr& group = definitions->getRootGroup()->getGroups().at(0);
        // Takes the path from the definition and creates each missing node on the way, so the
        // values land where the tree will look for them.
        for (const std::string& name : *group->getProperties().at(0)->getLumfNode())
            node = child(node, name.c_str());
        // With A true, the second case leads to B; with B false, it leads back to A, so the stored
        // values close the cycle.
        node->setValue(L"A", true, 3, false);
        node->setValue(L"B", false, 3, false);

        LumfPropertyTree tree;
        LumfPropertyTreeAdapter adapter(nullptr, &tree, true);
        tree.setMetaDataDefinitions(definitions);
        // Both parts are now present, so this call builds the entries and follows the
        // dependencies. It has to return.
        tree.setDocument(document);
        // Row 0 of the root is the group G, and row 0 below it is A.
        const QModelIndex source = adapter.index(0, 1, adapter.index(0, 0));
        auto* item = dynamic_cast<LumfPropertyItem*>(entryAt(source));
        ASSERT_NE(item, nullptr);
        // "Yes" is the TrueText from the definition file, which shows that the stored true was
        // found.
        EXPECT_EQ(getConverter(item)->valueText(item), L"Yes");
        // Following the dependencies after an edit has to end as well, not just while loading.
        adapter.setData(source, QVariant(), Qt::EditRole);
    }
}

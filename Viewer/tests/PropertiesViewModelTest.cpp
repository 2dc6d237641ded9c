/*
 * Checks when the property tree of the properties view model is filled, kept or emptied. Two
 * helpers build matching halves: a definition set with one string property, and a single material
 * whose document holds a value for it. The tests hand the definitions to the tree, show the
 * material, then look at the tree's root and entries. The last test instead lets the view model
 * load definitions itself.
 */
#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Viewer/ViewModel/Materials/PropertiesViewModel.h>

#include <lumf/metadata/MetaDataDocument.h>

#include <gtest/gtest.h>

namespace {

using namespace Libraries::Materials::Descriptor;
using namespace Libraries::Materials::MetaData;
using Vistrel::Viewer::ViewModel::Materials::PropertiesViewModel;

LumfMetaDataDefinitionsPtr nameDefinitions()
{
    auto definitions = std::make_shared<LumfMetaDataDefinitions>();
    auto name = std::make_shared<LumfStringDefinition>();
    name->setId(L"Name");
    name->setDisplayName(L"Name");
    name->setLumfProperty(L"Name");
    // Node and property must match what materialWithName() writes: child "Meta", value "Name",
    // here "velvet".
    name->setLumfNode({ "Meta" });
    definitions->getRootGroup()->addProperty(name);
    return definitions;
}

MaterialDescriptorPtr materialWithName()
{
    auto document = std::make_shared<lumf::LumfDocument>("Root", "com.orvane.Material");
    document->root->createChild("Meta", "com.orvane.MetaData", true, nullptr)
        ->setValue(L"Name", std::wstring(L"velvet"), 3, false);
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setDocument(document);
    return descriptor;
}

TEST(PropertiesViewModel, OnlyASingleMaterialFillsTheTree)
{
    const std::vector<std::pair<const char*, MaterialDescriptorPtr>> others {
        { "catalog", std::make_shared<MaterialCatalogDescriptor>() },
        { "folder", std::make_shared<FileSystemFolderDescriptor>() },
    };
    // Each kind gets a fresh view model, so a tree emptied by "catalog" cannot make "folder" pass.
    for (const auto& [kind, other] : others) {
        SCOPED_TRACE(kind);
        PropertiesViewModel viewModel;
        viewModel.getPropertyTree().setMetaDataDefinitions(nameDefinitions());
        viewModel.showMaterial(materialWithName());
        // Proves the tree was filled first; otherwise the null root expected at the end would show
        // nothing.
        ASSERT_NE(viewModel.getPropertyTree().getRoot(), nullptr);
        EXPECT_NE(viewModel.getPropertyTree().findEntry(L"Name"), nullptr);

        // A null material leaves the tree standing, unlike a catalog or folder, which empties it.
        viewModel.showMaterial(nullptr);
        EXPECT_NE(viewModel.getPropertyTree().getRoot(), nullptr);
        viewModel.showMaterial(other);
        EXPECT_EQ(viewModel.getPropertyTree().getRoot(), nullptr);
    }
}

TEST(PropertiesViewModel, ClearEmptiesTheTree)
{
    PropertiesViewModel viewModel;
    viewModel.getPropertyTree().setMetaDataDefinitions(nameDefinitions());
    viewModel.showMaterial(materialWithName());
    viewModel.clear();
    EXPECT_EQ(viewModel.getPropertyTree().getRoot(), nullptr);
}

TEST(PropertiesViewModel, WithoutDefinitionSetsTheTreeKeepsNone)
{
    // The test's data folders hold no definition files.
    PropertiesViewModel viewModel;
    viewModel.loadDefinitions();
    EXPECT_EQ(viewModel.getPropertyTree().getMetaDataDefinitions(), nullptr);
}

} // namespace

// The material handler on files written by h5py (fixtures/
// make_handler_fixtures.py), with definition sets of the test's own.

#include "DefinitionFiles.h"

#include <Libraries/Materials/Files/LumfMaterialHandler.h>
#include <Libraries/Materials/MetaData/DefinitionFolders.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>

#include <lumf/metadata/MetaDataDocument.h>

#include <TestTools.h>

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

using namespace Libraries::Materials;
using Files::LumfMaterialHandler;
using Libraries::Basics::Exceptions::FilesystemException;
using Libraries::Basics::Exceptions::LumfException;

namespace {

const std::filesystem::path fixtures = MATERIALS_HANDLER_FIXTURES;

/// Two definition sets that both map "Approved", to the nodes "Approval"
/// and "Approval2", and nothing loaded yet.
class MaterialHandler : public ::testing::Test {
protected:
    // Writes one file per node. ID and LumfNode both differ between the two sets, since a set
    // repeating either would be refused, while the property ID "Ok" may occur in both.
    void SetUp() override
    {
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
        const auto folder = m_dataRoot.path() / "Data" / "Lumf" / "Definitions";
        std::filesystem::create_directories(folder);
        for (const std::string node : { "Approval", "Approval2" }) {
            definition_files::write(folder / (node + ".xml"),
                definition_files::document(
                    R"(<Properties><Property ID="Ok" DataType="Boolean" LumfNode=")" + node
                        + R"(" LumfProperty="Approved"/></Properties>
                        <DedicatedProperties><Approved ID="Ok"/></DedicatedProperties>)",
                    "ID=\"" + node + "\" DisplayName=\"D\" LumfNode=\"" + node + "\""));
        }
        // Makes the next request load from the folder just filled, rather than reuse sets from an
        // earlier test.
        MetaData::resetLoadedDefinitionsForTesting();
    }
    void TearDown() override { MetaData::resetLoadedDefinitionsForTesting(); }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
};

// Gives -1 when the action throws nothing. An exception of another type is not caught and fails
// the test, so a matching code also confirms the type.
template <typename Exception> int codeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.code();
    }
    return -1;
}

// Gives "?" for a null descriptor, for one that is not a single material and for an origin that is
// not a Lumf file, so callers can compare names without checking each step.
std::string materialNameOf(const Descriptor::MaterialDescriptorPtr& descriptor)
{
    const auto* single
        = dynamic_cast<const Descriptor::SingleMaterialDescriptor*>(descriptor.get());
    const auto* origin = single
        ? dynamic_cast<const Descriptor::LumfFileMaterialOrigin*>(single->getOrigin().get())
        : nullptr;
    return origin ? origin->getMaterialName() : "?";
}

} // namespace

// The third constructor argument decides about the format version: false refuses old files, true
// opens them and leaves the judgement to the caller.
TEST_F(MaterialHandler, OpeningChecksPathAndVersion)
{
    EXPECT_EQ(codeOf<FilesystemException>(
                  [] { LumfMaterialHandler(fixtures / "missing.lumf", true, false); }),
        1);
    // Versions 0.5 and 0.9 are both refused, but with different codes, 2 and 3.
    EXPECT_EQ(
        codeOf<LumfException>([] { LumfMaterialHandler(fixtures / "v05.lumf", true, false); }), 2);
    try {
        LumfMaterialHandler(fixtures / "v09.lumf", true, false);
        FAIL() << "format 0.9 opened with the version check";
    } catch (const LumfException& error) {
        EXPECT_EQ(error.code(), 3);
        // The third argument of the exception carries the version found in the file.
        EXPECT_EQ(error.argument3(), L"0.9");
    }
    EXPECT_NO_THROW(LumfMaterialHandler(fixtures / "v10.lumf", true, false));

    // Only 0.5 counts as no longer supported. Version 0.9 is refused by the check above, yet
    // reports false here.
    const std::vector<std::pair<std::string, bool>> unsupported
        = { { "v05.lumf", true }, { "v09.lumf", false }, { "v10.lumf", false } };
    for (const auto& [name, expected] : unsupported) {
        LumfMaterialHandler handler(fixtures / name, true, true);
        EXPECT_EQ(handler.isFormatNoLongerSupported(), expected) << name;
    }
}

// An empty file opens normally; the absence of materials shows only on selecting.
TEST_F(MaterialHandler, EmptyFileHasNothingToSelect)
{
    LumfMaterialHandler handler(fixtures / "empty.lumf", true, false);
    EXPECT_EQ(handler.getNumMaterials(), 0u);
    EXPECT_TRUE(handler.getMaterialNames().empty());
    EXPECT_FALSE(handler.selectDefaultMaterial(false));
    // The same failure as in the line above, but true asks for an exception instead of a false
    // result.
    EXPECT_EQ(codeOf<LumfException>([&handler] { handler.selectDefaultMaterial(true); }), 4);
    // Nothing could be selected, so there is no material to describe.
    EXPECT_EQ(handler.createDescriptor(), nullptr);
}

// The file holds "b", created first, and "a". Two notions of default meet here, and they give
// different materials.
TEST_F(MaterialHandler, DefaultSelectionIsByCreationTheDefaultNameByNameOrder)
{
    LumfMaterialHandler handler(fixtures / "order.lumf", true, true);
    EXPECT_EQ(handler.getMaterialNames(), (std::vector<std::string> { "b", "a" }));
    // The default name is the first by name, "a", although "b" leads the list by creation.
    EXPECT_EQ(handler.getMaterialName(), "a");
    // Selecting the default goes by creation and takes "b", not the material named by
    // getMaterialName().
    ASSERT_TRUE(handler.selectDefaultMaterial(false));
    EXPECT_EQ(materialNameOf(handler.createDescriptor()), "b");
    // An empty name stands for the default name, so this selects "a", unlike
    // selectDefaultMaterial().
    ASSERT_TRUE(handler.selectMaterial("", false));
    EXPECT_EQ(materialNameOf(handler.createDescriptor()), "a");
    EXPECT_FALSE(handler.selectMaterial("c", false));
    EXPECT_EQ(codeOf<LumfException>([&handler] { handler.selectMaterial("c", true); }), 4);
    EXPECT_EQ(handler.getRepresentationListEntry(-1), -1);
    EXPECT_FALSE(handler.isMultiLayeredFile());
}

// Both definition sets map "Approved" to a node of their own, so a material can carry two answers.
// For "a" they differ and the result is false; for "b" the result is true.
TEST_F(MaterialHandler, ApprovalOfSeveralSetsIsFalseWhenTheyDisagree)
{
    LumfMaterialHandler handler(fixtures / "order.lumf", true, true);
    const auto approvalOf = [&handler](const std::string& name) {
        const auto descriptor = std::dynamic_pointer_cast<Descriptor::SingleMaterialDescriptor>(
            handler.createMaterialDescriptor(name));
        // A failed cast gives an empty optional, which equals neither expected value, so it cannot
        // pass for an approval.
        return descriptor ? descriptor->getApproved() : std::optional<bool>();
    };
    EXPECT_EQ(approvalOf("a"), std::optional<bool>(false));
    EXPECT_EQ(approvalOf("b"), std::optional<bool>(true));
}

// Asks for "a" by name, without a selection beforehand, and checks the parts a descriptor gathers
// from file, material and metadata.
TEST_F(MaterialHandler, DescriptorOfTheSelectedMaterial)
{
    LumfMaterialHandler handler(fixtures / "order.lumf", true, true);
    const auto descriptor = std::dynamic_pointer_cast<Descriptor::SingleMaterialDescriptor>(
        handler.createMaterialDescriptor("a"));
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->getTypeCode(), Descriptor::MaterialDescriptor::SingleMaterial);
    EXPECT_EQ(descriptor->getName(), L"a");
    // True because the file also holds "b".
    EXPECT_TRUE(descriptor->isInMultiMaterialFile());
    EXPECT_EQ(descriptor->getMaterialName(), "a");
    EXPECT_EQ(descriptor->getRepresentationDescriptions().size(), 1u);
    ASSERT_TRUE(descriptor->getDocument());
    ASSERT_TRUE(descriptor->getDocument()->root);
    const auto* origin
        = dynamic_cast<const Descriptor::LumfFileMaterialOrigin*>(descriptor->getOrigin().get());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->getVersion(), (lumf::LumfVersion { 1, 9, 0 }));
    // Only the presence of a time is checked, as its value depends on when the fixture was
    // written.
    EXPECT_FALSE(origin->getLastWriteTime().is_not_a_date_time());
}

TEST_F(MaterialHandler, MultiLayeredFileNeedsItsDefaultMaterialLayered)
{
    // Without "DefaultItemName" the default material is the first by name,
    // the layer "A_Base", though "Combined" was created first: a catalog.
    {
        LumfMaterialHandler handler(fixtures / "combined.lumf", true, true);
        EXPECT_EQ(handler.getMaterialName(), "A_Base");
        EXPECT_FALSE(handler.isMultiLayeredFile());
        const auto all = handler.createAllMaterialDescriptors();
        std::vector<std::int32_t> types;
        for (const auto& descriptor : *all)
            types.push_back(descriptor->getTypeCode());
        // The descriptors follow creation order: "Combined" first, then its two layers. By name,
        // "A_Base" would have led.
        EXPECT_EQ(types,
            (std::vector<std::int32_t> { Descriptor::MaterialDescriptor::LayeredCombinedMaterial,
                Descriptor::MaterialDescriptor::LayeredPartialMaterial,
                Descriptor::MaterialDescriptor::LayeredPartialMaterial }));
    }
    // The same kind of content, but here the default material is the layered one, which makes the
    // file count as multi-layered.
    LumfMaterialHandler handler(fixtures / "combined-named.lumf", true, true);
    EXPECT_EQ(handler.getMaterialName(), "Combined");
    EXPECT_TRUE(handler.isMultiLayeredFile());
    const auto descriptor = std::dynamic_pointer_cast<Descriptor::MultiLayeredMaterialDescriptor>(
        handler.createMultiLayeredDescriptor());
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->getName(), L"Combined");
    EXPECT_EQ(descriptor->getMaterialName(), "Combined");
    const auto* origin = dynamic_cast<const Descriptor::LumfMultiLayeredFileOrigin*>(
        descriptor->getOrigin().get());
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->getMaterialName(), "Combined");
    std::vector<std::string> layers;
    // Each layer is itself a single material with a Lumf file origin; otherwise materialNameOf
    // would yield "?".
    for (const auto& layer : *descriptor->getLayers())
        layers.push_back(materialNameOf(layer));
    EXPECT_EQ(layers, (std::vector<std::string> { "A_Base", "B_Coat" }));
}

// A file that is not multi-layered can be described as a catalog, and the folder above it as a
// descriptor of its own.
TEST_F(MaterialHandler, CatalogAndFolderDescriptors)
{
    LumfMaterialHandler handler(fixtures / "combined.lumf", true, true);
    const auto catalog = std::dynamic_pointer_cast<Descriptor::MaterialCatalogDescriptor>(
        handler.createCatalogDescriptor());
    ASSERT_TRUE(catalog);
    // The catalog takes the file name without its extension.
    EXPECT_EQ(catalog->getName(), L"combined");
    // The layers count as materials too: "Combined", "A_Base" and "B_Coat".
    EXPECT_EQ(catalog->getMaterialCount(), 3);
    EXPECT_TRUE(catalog->getOrigin()->getTypeCode() == Descriptor::MaterialOrigin::LumfCatalogFile);

    const auto folder = Files::createFolderDescriptor(fixtures);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->getTypeCode(), Descriptor::MaterialDescriptor::FileSystemFolder);
    // The name is the last part of the path, so renaming the fixture folder means changing this
    // text.
    EXPECT_EQ(folder->getName(), L"handler-fixtures");
}

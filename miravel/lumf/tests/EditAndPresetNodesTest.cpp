/*
 * Checks how a material, its representations and its edit node find, create or replace the child
 * groups kept for hemisphere tables, presets and an edit in progress. Each test starts with one
 * material "m" holding one representation, then compares the pointers the getters return with what
 * the tree holds. A flag of false must only look, while true may create missing levels or replace
 * a group of the wrong class. The last test reopens the file read-only, where true may only give
 * what is already stored.
 */
#include "MaterialTestSupport.h"
#include "ResourceTestFile.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/PresetNodes.h>
#include <lumf/node/ResourceNodes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumf {
namespace {

using test::ResourceTestFile;
using LUTs = LumfMaterialNode::HemisphereLUTCollectionNode;

// Type key of a plain group, used to occupy a reserved name with a node of the wrong class.
const std::string regularKey = "com.orvane.Regular";

class EditAndPresetNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // pointers without checking them first.
        material = test::addMaterial(file.file(), "m");
        ASSERT_TRUE(material);
        representation = test::addRepresentation(*material, "com.orvane.Svbrdf", {});
        ASSERT_TRUE(representation);
    }

    /// The children of the material after a reopening, read-only.
    std::vector<std::string> reopenedChildren()
    {
        // Only material is looked up again after this; a caller must fetch representation anew
        // before using it.
        file.reopen(true);
        material = test::addMaterial(file.file(), "m");
        // Adding must fail on the read-only file, so the lookup below goes through the materials
        // node without creating anything.
        EXPECT_EQ(material, nullptr);
        auto* materials = file.file().getMaterialsNode(false);
        material = materials ? dynamic_cast<LumfMaterialNode*>(materials->getChild("m")) : nullptr;
        return material ? material->getChildNames() : std::vector<std::string> {};
    }

    ResourceTestFile file;
    LumfMaterialNode* material = nullptr;
    LumfRepresentationNode* representation = nullptr;
};

TEST_F(EditAndPresetNodes, HemisphereTablesUnderEitherName)
{
    EXPECT_EQ(LumfMaterialNode::getHemisphereLUTCollection(*material, false), nullptr);
    // A group of that name and another class counts as missing; asked to
    // create, the collection replaces it.
    ASSERT_TRUE(material->createChild("com.orvane.HemisphereLUTs", regularKey, false));
    EXPECT_EQ(LumfMaterialNode::getHemisphereLUTCollection(*material, false), nullptr);
    LUTs* created = LumfMaterialNode::getHemisphereLUTCollection(*material, true);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getName(), "com.orvane.HemisphereLUTs");
    EXPECT_EQ(material->getChild("com.orvane.HemisphereLUTs"), created);
    // Asking again with creation must give the existing node, not a second one.
    EXPECT_EQ(LumfMaterialNode::getHemisphereLUTCollection(*material, true), created);

    // The older name wins when both are there.
    auto* older = dynamic_cast<LUTs*>(
        material->createChild("com.orvane.HemisphereLUTCollection", LUTs::staticTypeKey(), false));
    ASSERT_TRUE(older);
    EXPECT_EQ(LumfMaterialNode::getHemisphereLUTCollection(*material, false), older);

    // Representations hold their own tables.
    LUTs* own = LumfMaterialNode::getHemisphereLUTCollection(*representation, true);
    // The material already has two collections by now, so the parent check would expose a fallback
    // to one of those.
    ASSERT_TRUE(own);
    EXPECT_EQ(own->getParent(), representation);
}

TEST_F(EditAndPresetNodes, PresetsOfTheMaterialsEdit)
{
    // Looking must leave no trace: the material still has just the group of its representations.
    EXPECT_EQ(getPresetsNode(*representation, false), nullptr);
    EXPECT_EQ(
        material->getChildNames(), (std::vector<std::string> { "com.orvane.Representations" }));
    // A node in no material has no presets.
    EXPECT_EQ(getPresetsNode(*file.file().getMaterialsNode(false), true), nullptr);

    // Asked through the representation, but stored under the material's edit node, whose missing
    // levels this one call creates as well.
    LumfPresetCollectionNode* presets = getPresetsNode(*representation, true);
    ASSERT_TRUE(presets);
    EXPECT_EQ(
        presets->getPath(), "/com.orvane.Materials/m/com.orvane.Miravel/miravel.edit/Presets");
    EXPECT_EQ(presets->getParent(), material->findMiravelEditNode());
    EXPECT_EQ(getPresetsNode(*representation, false), presets);
}

TEST_F(EditAndPresetNodes, EditInProgressLevelsMadeOnRequest)
{
    LumfMiravelEditNode* edit = material->getMiravelEditNode(true);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->getEditInputSemantics(false), nullptr);
    // The failed lookup above must not have made "EditInProgress" on its way.
    EXPECT_EQ(edit->getChildNames(), std::vector<std::string> {});

    // Without "EditInProgress", both levels are made.
    LumfResourceCollectionNode* inputs = edit->getEditInputResources(true);
    ASSERT_TRUE(inputs);
    EXPECT_EQ(getEditInputResourcesNode(*edit), inputs);
    LumfRegularNode* inProgress = getEditInProgressNode(*edit);
    ASSERT_TRUE(inProgress);
    EXPECT_EQ(inputs->getParent(), inProgress);

    // A regular group named "InputSemantics" is no collection of representations.
    ASSERT_TRUE(inProgress->createChild("InputSemantics", regularKey, false));
    EXPECT_EQ(edit->getEditInputSemantics(false), nullptr);
    LumfMiravelEditNode::InputSemanticsNode* semantics = edit->getEditInputSemantics(true);
    ASSERT_TRUE(semantics);
    // The key shows that the regular group was replaced, not returned under the same name.
    EXPECT_EQ(semantics->getTypeKey(), LumfMiravelEditNode::InputSemanticsNode::staticTypeKey());
    EXPECT_EQ(inProgress->getChild("InputSemantics"), semantics);
    EXPECT_EQ(edit->getEditInputSemantics(false), semantics);
}

TEST_F(EditAndPresetNodes, ReadOnlyFilesGiveWhatExistsOrNull)
{
    LumfMiravelEditNode* edit = material->getMiravelEditNode(true);
    ASSERT_TRUE(edit);
    // Stores "EditInProgress" empty, so that after reopening one level exists and those below it
    // are missing.
    ASSERT_TRUE(edit->getEditInProgressNode(true));
    ASSERT_TRUE(getPresetsNode(*representation, true));

    const std::vector<std::string> before = reopenedChildren();
    ASSERT_TRUE(material);
    edit = material->findMiravelEditNode();
    ASSERT_TRUE(edit);
    representation = getRepresentation(*material, 0);
    ASSERT_TRUE(representation);
    // Creation is requested, yet existing presets are returned even though nothing can be written.
    EXPECT_TRUE(getPresetsNode(*representation, true));
    EXPECT_EQ(edit->getEditInProgressNode(true), getEditInProgressNode(*edit));
    // The parent exists but these children do not, so creation is refused with nullptr.
    EXPECT_EQ(edit->getEditInputResources(true), nullptr);
    EXPECT_EQ(edit->getEditInputSemantics(true), nullptr);
    EXPECT_EQ(LumfMaterialNode::getHemisphereLUTCollection(*material, true), nullptr);
    EXPECT_EQ(material->getChildNames(), before);
    // Refused creations must not leave nodes in the tree in memory either.
    EXPECT_EQ(getEditInProgressNode(*edit)->getNumChildren(), 0u);
}

} // namespace
} // namespace lumf

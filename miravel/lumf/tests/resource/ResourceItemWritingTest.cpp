/*
 * Writes resource trees into a material file and checks the resulting nodes: the operator below
 * the representation and the data it refers to by location. hold() hands a tree to the fixture's
 * `owner`, write() writes it, and the operator is then looked up again by its semantic. Writes
 * belonging to one save share the map `written`, which lets a resource used twice be stored once;
 * startNextSave() comes between saves. The write mode decides whether stored data at a location is
 * kept, replaced or avoided. Later tests cover writing inside an edit and moving shared textures
 * to the file's own resources.
 */
#include "../MaterialTestSupport.h"
#include "ResourceTestSupport.h"

#include <miravel/utils/Texture.h>

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/ResourceItemWriting.h>
#include <lumf/resource/UniformResources.h>

#include <H5Tpublic.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

using MIRAVEL::utils::test::ScratchFolder;

// In this mode a location that is already taken is left alone and the leaf gets a new one with a
// suffix, such as "Given/Value_1" for "Given/Value".
constexpr int freshLocationsMode = 1;
constexpr int scalarParameterType = 1;

/// An enabled lookup leaf around a new uniform resource of one value.
std::unique_ptr<LumfResourceItem> scalarLeaf(float value)
{
    return LumfResourceItem::create(makeUniformResource(value, scalarParameterType));
}

/// An arithmetic item of `kind` over uniform leaves of `values`.
std::unique_ptr<LumfResourceItem> arithmeticOf(
    ResourceOperatorTypeBase::value_type kind, const std::vector<float>& values)
{
    auto item = std::make_unique<LumfResourceItem>(ResourceOperatorType(kind));
    for (const float value : values)
        item->addChild(scalarLeaf(value));
    return item;
}

/// A 2 x 2 three-channel texture of 0.5.
ResourcePtr grayTexture()
{
    return boost::make_shared<Resource>(
        test::makeTextureResource({ test::makeLevels({ test::makeFilled(2, 2, 3, 0.5f) }) }));
}

/// The value of the uniform resource `location` names as seen from `node`;
/// NaN when it names none.
float uniformValueAt(const LumfBaseNode& node, const std::string& location)
{
    // Starts as NaN so that a missing node cannot pass for a value: EXPECT_FLOAT_EQ fails when NaN
    // is compared with a number.
    float value = std::numeric_limits<float>::quiet_NaN();
    if (const LumfUniformNode* uniform = findUniformNodeByPath(node, location))
        uniform->readScalar(value);
    return value;
}

/// Counts the uniform resources below `node`.
std::size_t countUniformsBelow(const LumfBaseNode& node)
{
    // `node` itself counts as well if it is uniform; the recursion then adds the counts of its
    // children.
    std::size_t count = dynamic_cast<const LumfUniformNode*>(&node) ? 1 : 0;
    for (const std::string& name : node.getChildNames())
        count += countUniformsBelow(*node.getChild(name));
    return count;
}

std::vector<std::string> locationsOf(const LumfBaseNode& op)
{
    std::vector<std::string> locations;
    getResourceLocations(op, locations);
    return locations;
}

/// One material "M" with one representation, and the representation item
/// whose resource trees are written into it through one written-resource map.
class ResourceItemWriting : public ::testing::Test {
protected:
    // A constructor cannot use the ASSERT macros, so a failed step is passed on as a null pointer
    // and SetUp() turns it into a test failure before the test body runs.
    ResourceItemWriting()
        : file(std::make_unique<LumfFile>((folder / "written.lumf").string(), true, false, false))
    {
        material = test::addMaterial(*file, "M");
        representation = material ? test::addRepresentation(
                             *material, LumfSvbrdfNode::staticTypeKey(), LumfVersion { 1, 0, 0 })
                                  : nullptr;
    }

    void SetUp() override { ASSERT_TRUE(representation); }

    // Gives the tree to `owner`, in place of one held earlier for this semantic, and returns a
    // plain pointer through which a test can change it between saves.
    LumfResourceItem* hold(int semantic, std::unique_ptr<LumfResourceItem> tree)
    {
        return owner.setResourceItem(semantic, std::move(tree));
    }

    // Writes the held tree with the current `written` map, so successive calls count as one save
    // until startNextSave(). False can mean either that no tree is held for the semantic or that
    // writing failed.
    bool write(int semantic, bool onlyEnabled, int writeMode = freshLocationsMode)
    {
        const auto held = owner.getResources().find(semantic);
        return held != owner.getResources().end()
            && held->second->writeToFile(
                representation, semantic, onlyEnabled, writeMode, written, false);
    }

    /// The written-resource map lives for one save only: the nodes it lists
    /// may be replaced by the next one.
    void startNextSave() { written = std::make_shared<WrittenResourceMap>(); }

    // Looks the operator up each time, because a save can replace the node by one of another
    // class; a pointer from before a write must not be used after it.
    LumfResourceOperatorNode* operatorOf(int semantic) const
    {
        return findResourceOperatorNode(*representation, semantic);
    }

    // Creates the collection if it is missing. A check that the collection is absent has to call
    // getMaterialResourcesNode() instead, or it would create what it looks for.
    LumfResourceCollectionNode* materialResources() const
    {
        return getMaterialResourcesNodeCreating(*material, true);
    }

    /// An SVBRDF of a second material, `otherMaterial` "N"; null when either
    /// cannot be made.
    LumfRepresentationNode* addOtherMaterialRepresentation()
    {
        otherMaterial = test::addMaterial(*file, "N");
        return otherMaterial ? test::addRepresentation(
                   *otherMaterial, LumfSvbrdfNode::staticTypeKey(), LumfVersion { 1, 0, 0 })
                             : nullptr;
    }

    /// Writes `texture` in one save as the diffuse colour of this
    /// representation, then of `other`.
    bool writeDiffuseTextureOfBoth(const ResourcePtr& texture, LumfRepresentationNode& other)
    {
        // The order matters: the first write stores the texture in this material and notes it in
        // `written`, and the second write finds it there and can share it.
        hold(DiffuseColor, LumfResourceItem::create(texture));
        if (!write(DiffuseColor, true))
            return false;
        LumfRepresentationItem otherOwner;
        LumfResourceItem* otherLeaf
            = otherOwner.setResourceItem(DiffuseColor, LumfResourceItem::create(texture));
        return otherLeaf->writeToFile(
            &other, DiffuseColor, true, freshLocationsMode, written, false);
    }

    /// Closes the file and prints what h5py finds at `paths`, one line each:
    /// "<path>: <shape> <values>", "<path>: group" or "<path>: missing".
    std::string readWithH5py(const std::vector<std::string>& paths)
    {
        // The file is closed first so that the other process sees finished data. `file` is null
        // from here on, so a caller has to copy the paths and locations it needs before calling.
        file.reset();
        const auto script
            = std::filesystem::path(LUMF_DUMP_H5_SCRIPT).parent_path() / "read_datasets.py";
        std::string command = std::string("'") + LUMF_PYTHON + "' '" + script.string() + "' '"
            + (folder / "written.lumf").string() + "'";
        for (const std::string& path : paths)
            command += " '" + path + "'";
        return MIRAVEL::utils::test::capture(command, folder.path());
    }

    // Declared before `file`, since members are constructed in this order and the file is created
    // inside the folder; on destruction the file object goes before the folder object.
    ScratchFolder folder;
    std::unique_ptr<LumfFile> file;
    LumfMaterialNode* material = nullptr;
    LumfRepresentationNode* representation = nullptr;
    LumfMaterialNode* otherMaterial = nullptr;
    LumfRepresentationItem owner;
    std::shared_ptr<WrittenResourceMap> written = std::make_shared<WrittenResourceMap>();
};

TEST_F(ResourceItemWriting, ArithmeticWithOneEnabledOperandIsWrittenAsPlainLookup)
{
    LumfResourceItem* tree
        = hold(DiffuseColor, arithmeticOf(ResourceOperatorTypeBase::Mul, { 0.5f, 0.25f }));
    ASSERT_TRUE(write(DiffuseColor, true));
    ASSERT_TRUE(dynamic_cast<LumfArithmeticResourceOperatorNode*>(operatorOf(DiffuseColor)));

    // The second operand is switched off: the product of one factor is that
    // factor, and the arithmetic node written before must not survive.
    tree->getOperands(false)[1]->setEnabled(false);
    // Edit mode writes the switched-off operand too.
    startNextSave();
    ASSERT_TRUE(write(DiffuseColor, false));
    ASSERT_TRUE(dynamic_cast<LumfArithmeticResourceOperatorNode*>(operatorOf(DiffuseColor)));
    EXPECT_EQ(getNumOperands(*operatorOf(DiffuseColor)), 2u);

    startNextSave();
    ASSERT_TRUE(write(DiffuseColor, true));
    auto* lookup = dynamic_cast<LumfResourceLookupOperatorNode*>(operatorOf(DiffuseColor));
    ASSERT_TRUE(lookup);
    EXPECT_FLOAT_EQ(uniformValueAt(*lookup, getResourceLocation(*lookup, 0)), 0.5f);

    const std::string location = getResourceLocation(*lookup, 0);
    const std::string path = lookup->getPath();
    // Reading from outside shows that the datasets of the arithmetic node are gone from the file
    // itself, not just hidden by the new node class. The 1 after the first path is the shape of
    // the location list.
    EXPECT_EQ(
        readWithH5py({ path + "/ResourceLocations", path + "/Operation", path + "/Operands" }),
        path + "/ResourceLocations: 1 " + location + "\n" + path + "/Operation: missing\n" + path
            + "/Operands: missing\n");
}

TEST_F(ResourceItemWriting, RewritingFewerOperandsRemovesTheSurplusOperandNodes)
{
    hold(SpecularAmount,
        arithmeticOf(ResourceOperatorTypeBase::Add, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }));
    ASSERT_TRUE(write(SpecularAmount, false));
    ASSERT_EQ(getNumOperands(*operatorOf(SpecularAmount)), 5u);

    // Three operands take the place of five: nodes "0" to "2" get new contents, and "3" and "4"
    // must go, or a reader would subtract the leftovers.
    hold(SpecularAmount, arithmeticOf(ResourceOperatorTypeBase::Sub, { 0.6f, 0.7f, 0.8f }));
    startNextSave();
    ASSERT_TRUE(write(SpecularAmount, false));
    auto* op = dynamic_cast<LumfArithmeticResourceOperatorNode*>(operatorOf(SpecularAmount));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getOperatorType().value(), ResourceOperatorTypeBase::Sub);
    ASSERT_TRUE(op->getChild("Operands"));
    EXPECT_EQ(
        op->getChild("Operands")->getChildNames(), (std::vector<std::string> { "0", "1", "2" }));
    const float expected[] = { 0.6f, 0.7f, 0.8f };
    for (std::size_t i = 0; i < 3; ++i) {
        LumfResourceOperatorNode* operand = getOperand(*op, i);
        ASSERT_TRUE(operand) << i;
        EXPECT_FLOAT_EQ(uniformValueAt(*operand, getResourceLocation(*operand, 0)), expected[i]);
    }
}

TEST_F(ResourceItemWriting, LeavesWithoutLocationsTakeTheDefaultLocationMadeUnique)
{
    LumfResourceItem* tree
        = hold(DiffuseColor, arithmeticOf(ResourceOperatorTypeBase::Mul, { 0.1f, 0.2f, 0.3f }));
    ASSERT_TRUE(write(DiffuseColor, true));

    const std::string base = getDefaultResourceLocation(DiffuseColor, std::string());
    const std::vector<LumfResourceItem*> leaves = tree->getOperands(false);
    ASSERT_EQ(leaves.size(), 3u);
    // The first leaf takes the plain default location; each later one finds it taken and gets the
    // next free suffix, starting with _1.
    const std::vector<std::string> expected = { base, base + "_1", base + "_2" };
    for (std::size_t i = 0; i < 3; ++i) {
        // The chosen location is stored in the item as well as in the node, so a later save can
        // start from it.
        EXPECT_EQ(leaves[i]->getResourceLocations(), std::vector<std::string> { expected[i] });
        LumfResourceOperatorNode* operand = getOperand(*operatorOf(DiffuseColor), i);
        ASSERT_TRUE(operand) << i;
        EXPECT_EQ(locationsOf(*operand), std::vector<std::string> { expected[i] });
        EXPECT_FLOAT_EQ(uniformValueAt(*operand, expected[i]), 0.1f * static_cast<float>(i + 1));
    }
}

TEST_F(ResourceItemWriting, ResourceSharedByTwoLookupsIsWrittenOnce)
{
    const ResourcePtr shared = makeUniformResource(0.75f, scalarParameterType);
    hold(DiffuseColor, LumfResourceItem::create(shared));
    hold(SpecularAmount, LumfResourceItem::create(shared));
    ASSERT_TRUE(write(DiffuseColor, true));
    ASSERT_TRUE(write(SpecularAmount, true));

    const LumfResourceOperatorNode* first = operatorOf(DiffuseColor);
    const LumfResourceOperatorNode* second = operatorOf(SpecularAmount);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(locationsOf(*second), locationsOf(*first));
    // Two operators but one stored value: both hold the same location and reach the same node
    // through it.
    EXPECT_EQ(countUniformsBelow(*materialResources()), 1u);
    EXPECT_EQ(findResourceAtLocation(*first, 0), findResourceAtLocation(*second, 0));
    // The map has one entry for the shared resource, and that entry has grown to two elements, one
    // for each write.
    ASSERT_EQ(written->size(), 1u);
    EXPECT_EQ(written->begin()->second.size(), 2u);
}

/// A leaf located at "Given/Value" written in one mode, with or without a
/// resource already stored there.
struct WriteModeCase {
    int mode;
    bool stored;
    std::string expectedLocation;
    float expectedAtGiven; // NaN: nothing there
};

class ResourceItemWriteModes : public ResourceItemWriting,
                               public ::testing::WithParamInterface<WriteModeCase> { };

TEST_P(ResourceItemWriteModes, DecideLocationsAndWhetherDataIsWritten)
{
    const WriteModeCase& row = GetParam();
    // The two values differ so that the number found at the given location tells whether the
    // leaf's data was written over the stored data.
    constexpr float storedValue = 0.5f;
    constexpr float itemValue = 0.25f;
    if (row.stored) {
        LumfBaseNode* given = materialResources()->createChild(
            "Given", LumfResourceCollectionNode::staticTypeKey(), false);
        ASSERT_TRUE(given);
        LumfBaseNode* value = given->createChild("Value", LumfUniformNode::staticTypeKey(), false);
        const std::uint64_t extent = 1;
        ASSERT_TRUE(value
            && value->writeData("Data", &storedValue, H5T_NATIVE_FLOAT, sizeof(float), 1, &extent));
    }
    LumfResourceItem* leaf = hold(SpecularAmount, scalarLeaf(itemValue));
    leaf->setResourceLocations({ "Given/Value" });
    ASSERT_TRUE(write(SpecularAmount, true, row.mode));

    EXPECT_EQ(leaf->getResourceLocations(), std::vector<std::string> { row.expectedLocation });
    const LumfResourceOperatorNode* op = operatorOf(SpecularAmount);
    ASSERT_TRUE(op);
    EXPECT_EQ(locationsOf(*op), std::vector<std::string> { row.expectedLocation });
    const float atGiven = uniformValueAt(*op, "Given/Value");
    // NaN is unequal even to itself, so an expected NaN needs its own check.
    if (std::isnan(row.expectedAtGiven)) {
        EXPECT_TRUE(std::isnan(atGiven)) << atGiven;
    } else {
        EXPECT_FLOAT_EQ(atGiven, row.expectedAtGiven);
    }
    if (row.expectedLocation != "Given/Value") {
        EXPECT_FLOAT_EQ(uniformValueAt(*op, row.expectedLocation), itemValue);
    }
}

constexpr float nothing = std::numeric_limits<float>::quiet_NaN();

// Mode 0 writes 0.25 over the stored 0.5. Mode 1 keeps the 0.5 and puts the item's value at
// "Given/Value_1". Mode 2 keeps stored data but writes when there is none. Mode 3 writes the
// location into the operator and no data, hence the NaN. Mode 7 appears here with a free location,
// which it keeps and writes to.
INSTANTIATE_TEST_SUITE_P(Table, ResourceItemWriteModes,
    ::testing::Values(WriteModeCase { 0, true, "Given/Value", 0.25f },
        WriteModeCase { 1, true, "Given/Value_1", 0.5f },
        WriteModeCase { 7, false, "Given/Value", 0.25f },
        WriteModeCase { 2, true, "Given/Value", 0.5f },
        WriteModeCase { 2, false, "Given/Value", 0.25f },
        WriteModeCase { 3, false, "Given/Value", nothing }),
    [](const ::testing::TestParamInfo<WriteModeCase>& rowInfo) {
        // Mode 2 occurs twice, so the name needs the stored state too; parameter names must be
        // unique and made of letters, digits and underscores.
        return "Mode" + std::to_string(rowInfo.param.mode)
            + (rowInfo.param.stored ? "OverStoredData" : "WithoutStoredData");
    });

TEST_F(ResourceItemWriting, DisabledLeafIsRemovedOnlyWhenWritingEnabledResources)
{
    LumfResourceItem* leaf = hold(DiffuseColor, scalarLeaf(0.5f));
    ASSERT_TRUE(write(DiffuseColor, true));
    leaf->setEnabled(false);
    startNextSave();

    // Edit mode keeps what the user switched off.
    ASSERT_TRUE(write(DiffuseColor, false));
    ASSERT_TRUE(dynamic_cast<LumfResourceLookupOperatorNode*>(operatorOf(DiffuseColor)));
    // The switched-off state is not stored in this representation, which lies outside an edit,
    // unlike in the edit test below.
    EXPECT_FALSE(operatorOf(DiffuseColor)->hasDataset("miravel.edit.enabled"));

    startNextSave();
    ASSERT_TRUE(write(DiffuseColor, true));
    EXPECT_FALSE(operatorOf(DiffuseColor));
    // Nothing left to remove is no failure.
    EXPECT_TRUE(write(DiffuseColor, true));
}

TEST_F(ResourceItemWriting, LeafInsideAnEditKeepsItsEditFlagAndWritesToTheEditInput)
{
    // Builds the chain from the tool collection over the edit node to the edit in progress, which
    // then receives the representation as member "0". A failed step carries on as null to the one
    // ASSERT.
    auto* tools = dynamic_cast<LumfMiravelToolCollectionNode*>(material->createChild(
        "com.orvane.Miravel", LumfMiravelToolCollectionNode::staticTypeKey(), false));
    LumfMiravelEditNode* edit = tools ? tools->getEditNode(true) : nullptr;
    LumfRegularNode* inProgress = edit ? edit->getEditInProgressNode(true) : nullptr;
    ASSERT_TRUE(inProgress);
    auto* edited = dynamic_cast<LumfRepresentationNode*>(
        inProgress->createChild("0", LumfSvbrdfNode::staticTypeKey(), false));
    ASSERT_TRUE(edited);

    LumfRepresentationItem editedOwner;
    LumfResourceItem* leaf = editedOwner.setResourceItem(DiffuseColor, scalarLeaf(0.5f));
    for (const bool enabled : { true, false }) {
        leaf->setEnabled(enabled);
        startNextSave();
        // Mode 3 leaves the data out in the table above. Inside an edit the data is still found
        // below the edit's input resources, so the mode alone does not decide whether data is
        // written.
        ASSERT_TRUE(leaf->writeToFile(edited, DiffuseColor, false, 3, written, false));
        const LumfResourceOperatorNode* op = findResourceOperatorNode(*edited, DiffuseColor);
        ASSERT_TRUE(op);
        // Starts at -1 so that a read that stores nothing cannot look like a stored 0 or 1.
        std::int32_t flag = -1;
        EXPECT_TRUE(op->readIntData("miravel.edit.enabled", &flag, 1));
        EXPECT_EQ(flag, enabled ? 1 : 0);
        const LumfResourceNode* data = findResourceAtLocation(*op, 0);
        ASSERT_TRUE(data);
        EXPECT_TRUE(edit->getEditInputResources(false)->isAncestorOf(data));
    }
    // The material's own collection must not appear as a side effect; the call used here does not
    // create it.
    EXPECT_FALSE(getMaterialResourcesNode(*material));
}

TEST_F(ResourceItemWriting, UnwritableItemsFail)
{
    LumfResourceItem* withoutKind
        = hold(DiffuseColor, std::make_unique<LumfResourceItem>(ResourceOperatorType()));
    // An item without a kind cannot say which operator node to write.
    EXPECT_FALSE(write(DiffuseColor, true));
    EXPECT_FALSE(
        withoutKind->writeToFile(nullptr, DiffuseColor, true, freshLocationsMode, written, false));

    hold(SpecularAmount,
        std::make_unique<LumfResourceItem>(ResourceOperatorType(ResourceOperatorTypeBase::Lookup)));
    EXPECT_FALSE(write(SpecularAmount, true)) << "a leaf without resource";
}

TEST_F(ResourceItemWriting, TextureSharedByTwoMaterialsMovesToTheFileResources)
{
    LumfRepresentationNode* otherRepresentation = addOtherMaterialRepresentation();
    ASSERT_TRUE(otherRepresentation);

    const ResourcePtr texture = grayTexture();
    ASSERT_TRUE(texture->isTexture);
    ASSERT_TRUE(writeDiffuseTextureOfBoth(texture, *otherRepresentation));

    const LumfResourceOperatorNode* first = operatorOf(DiffuseColor);
    const LumfResourceOperatorNode* second
        = findResourceOperatorNode(*otherRepresentation, DiffuseColor);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(locationsOf(*first), locationsOf(*second));
    const LumfResourceNode* data = findResourceAtLocation(*first, 0);
    ASSERT_TRUE(data);
    EXPECT_EQ(data, findResourceAtLocation(*second, 0));
    // The texture now lies below the resources of the file, where the same location leads both
    // operators to one node.
    EXPECT_TRUE(file->findResourcesNode() && file->findResourcesNode()->isAncestorOf(data));
    // The first material's collection held nothing else and is gone.
    EXPECT_FALSE(getMaterialResourcesNode(*material));
    // Both representations were created with version 1.0.0 and must have been raised to at least
    // 1.8.0, including the one written before the texture moved.
    for (const LumfRepresentationNode* node : { representation, otherRepresentation })
        EXPECT_FALSE(node->getVersion() < (LumfVersion { 1, 8, 0 })) << node->getPath();
}

TEST_F(ResourceItemWriting, TextureIsNotSharedUnderALocationTheOtherMaterialAlreadyUses)
{
    LumfRepresentationNode* otherRepresentation = addOtherMaterialRepresentation();
    ASSERT_TRUE(otherRepresentation);
    // An older resource of the other material sits where the shared one
    // would go; it would be found first.
    const std::string location = getDefaultResourceLocation(DiffuseColor, std::string());
    std::vector<std::string> components;
    splitNodePath(location, components);
    // Makes the collections above the last component, so that the stale node can be created under
    // exactly the default location.
    LumfBaseNode* holder = navigateOrCreateResourcePath(
        *getMaterialResourcesNodeCreating(*otherMaterial, true), components, true);
    ASSERT_TRUE(holder);
    // A uniform node is used so that isSpatiallyVarying() below can tell it from the texture.
    LumfBaseNode* stale
        = holder->createChild(components.back(), LumfUniformNode::staticTypeKey(), false);
    ASSERT_TRUE(stale);

    ASSERT_TRUE(writeDiffuseTextureOfBoth(grayTexture(), *otherRepresentation));

    const LumfResourceOperatorNode* second
        = findResourceOperatorNode(*otherRepresentation, DiffuseColor);
    ASSERT_TRUE(second);
    const LumfResourceNode* data = findResourceAtLocation(*second, 0);
    ASSERT_TRUE(data);
    // The second operator must lead to a texture under another location, as the shared one would
    // have led it to `stale`.
    EXPECT_NE(data, stale);
    EXPECT_TRUE(data->isSpatiallyVarying());
    // The first material keeps its own copy where it was written.
    EXPECT_TRUE(getMaterialResourcesNode(*material)->isAncestorOf(
        findResourceAtLocation(*operatorOf(DiffuseColor), 0)));
}

TEST_F(ResourceItemWriting, MovingOutOfAnEnumerationKeepsTheOtherMembersNamed)
{
    LumfBaseNode* lobes = materialResources()->createChild(
        "Lobes", LumfResourceEnumerationNode::staticTypeKey(), false);
    ASSERT_TRUE(lobes);
    for (const char* name : { "0", "1" })
        ASSERT_TRUE(lobes->createChild(name, LumfUniformNode::staticTypeKey(), false));
    LumfBaseNode* destination = file->getResourcesNode(true);
    ASSERT_TRUE(destination);
    // The destination already has "Lobes/1": the moved node takes a suffix.
    LumfBaseNode* taken
        = destination->createChild("Lobes", LumfResourceCollectionNode::staticTypeKey(), false);
    ASSERT_TRUE(taken && taken->createChild("1", LumfUniformNode::staticTypeKey(), false));

    auto* member = dynamic_cast<LumfResourceNode*>(lobes->getChild("1"));
    LumfResourceNode* moved = moveResourceNodeInto(member, destination);
    ASSERT_TRUE(moved);
    // "Lobes/1" is taken, so the node becomes "1_1" inside the collection that is already there;
    // no second "Lobes" is made.
    EXPECT_EQ(moved->getResourcePath(), "Lobes/1_1");
    EXPECT_EQ(moved->getParent(), taken);

    // Looked up by name again instead of through `lobes`, because the move can replace the
    // enumeration by a plain collection. Member "0" keeps its name, so locations that name
    // "Lobes/0" still lead to it.
    LumfBaseNode* left = materialResources()->getChild("Lobes");
    ASSERT_TRUE(dynamic_cast<LumfResourceCollectionNode*>(left));
    EXPECT_EQ(left->getChildNames(), std::vector<std::string> { "0" });
    EXPECT_EQ(materialResources()->getChildNames(), std::vector<std::string> { "Lobes" });

    // A destination that already holds the node leaves it where it is.
    EXPECT_EQ(moveResourceNodeInto(moved, destination), moved);
    // A null node is answered with null, so a failed cast can be passed straight in.
    EXPECT_FALSE(moveResourceNodeInto(nullptr, destination));
}

} // namespace
} // namespace lumf::resource

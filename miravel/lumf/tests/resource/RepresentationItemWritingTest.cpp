/*
 * Saves representation items into a material of a test file and reads the stored nodes back. A new
 * fixture object with its own file and a "Paint" material serves each test; a test seeds nodes
 * through the helpers, builds an item tree in memory and saves it through the fixture's `write`.
 * The save reports the index it used through a pointer, and the tests look the node up by that
 * index with the query functions. The last test saves a whole material item instead, which numbers
 * its representations itself.
 */
#include "../MaterialTestSupport.h"
#include "../RepresentationItemTestSupport.h"
#include "../ResourceTestFile.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationVersions.h>
#include <lumf/resource/ResourceItemWriting.h>
#include <lumf/resource/UniformResources.h>

#include <H5Tpublic.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

using Type = RepresentationItemType;

constexpr int scalarType = 1;
constexpr int specularAmountKey = 3;
const std::string svbrdfKey = "com.orvane.Svbrdf";
const std::string lambertKey = "com.orvane.LambertDiffuseModel";
const std::string ggxKey = "com.orvane.GGXSpecularModel";

using test::ggx;
using test::lambert;
using test::makeItem;

// The caller owns the leaf; moving it into `setResourceItem` hands that ownership to the item.
std::unique_ptr<LumfResourceItem> uniformLeaf(float value)
{
    return LumfResourceItem::create(makeUniformResource(value, scalarType));
}

/// The names and type keys of the operands of `node`, in name order.
std::vector<std::string> operandKeys(const LumfBaseNode& node)
{
    std::vector<std::string> keys;
    const LumfBaseNode* operands = getOperandsNode(node);
    // A node without an operands collection gives an empty list. Children are fetched by the names
    // "0", "1" and so on, so a gap in the numbering shows up as "missing" instead of shifting the
    // later keys.
    for (std::uint64_t i = 0; operands && i < operands->getNumChildren(); ++i) {
        const LumfBaseNode* child = operands->getChild(std::to_string(i));
        keys.push_back(child ? child->getTypeKey() : "missing");
    }
    return keys;
}

using test::preferredIndex;

class RepresentationItemWriting : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests use
    // `material` without testing it again.
    void SetUp() override
    {
        material = test::addMaterial(fixture.file(), "Paint");
        ASSERT_TRUE(material);
    }

    /// Writes `item` in ordinary mode to `index`; the index written.
    int write(LumfRepresentationItem& item, int index, bool asEditInput = false,
        std::shared_ptr<WrittenResourceMap> written = {})
    {
        // `index` is a by-value parameter whose address is passed on, so the save can replace the
        // requested position with the one it used. The expectation is not fatal: after a failed
        // save the caller still gets whatever `index` then holds.
        EXPECT_TRUE(item.writeToFile(material, &index, 1, asEditInput, std::move(written)));
        return index;
    }

    test::ResourceTestFile fixture;
    // Raw pointer to the node added in SetUp; the fixture does not delete it.
    LumfMaterialNode* material = nullptr;
};

TEST_F(RepresentationItemWriting, EditInputTakesTheFirstFreeNameFromTheRepresentationCount)
{
    // Three representations set the starting name for the edit input to "3". The list below
    // already holds "3" and "4", so the search ends at "5".
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::addRepresentation(*material, svbrdfKey, {}));
    auto* list = material->getMiravelEditNode(true)->getEditInputSemantics(true);
    for (const char* name : { "3", "4" })
        ASSERT_TRUE(list->createChild(name, svbrdfKey, false));

    auto item = makeItem(Type::Svbrdf);
    EXPECT_EQ(write(*item, -1, true), 5);
    EXPECT_EQ(item->getIndex(), 5);
    ASSERT_TRUE(list->getChild("5"));
    EXPECT_EQ(list->getChild("5")->getTypeKey(), svbrdfKey);
    // An edit input goes into its own list, so the number of representations stays at the three
    // added above.
    EXPECT_EQ(getNumRepresentations(*material), 3u);
}

TEST_F(RepresentationItemWriting, ChoosesOrRetypesTheRepresentationNode)
{
    // One Svbrdf node at index 0 is the start for the whole table. The cases build on each other:
    // the first turns node 0 into a car paint, the second finds it already so, the third appends
    // at 1, and the fourth asks for 7 but lands at 2, the next free index. Reordering them changes
    // the expected indices.
    ASSERT_TRUE(test::addRepresentation(*material, svbrdfKey, {}));
    struct Case {
        int type;
        int index;
        int expectedIndex;
        std::string expectedKey;
    };
    // Reused with another key, reused with the same key, appended for a
    // negative and for a too large index.
    const std::vector<Case> cases = { { Type::CarPaint, 0, 0, "com.orvane.Carpaint" },
        { Type::CarPaint, 0, 0, "com.orvane.Carpaint" }, { Type::Svbrdf, -1, 1, svbrdfKey },
        { Type::Layered, 7, 2, "com.orvane.Layered" } };
    for (const Case& c : cases) {
        auto item = makeItem(c.type);
        EXPECT_EQ(write(*item, c.index), c.expectedIndex);
        const LumfRepresentationNode* node = getRepresentation(*material, c.expectedIndex);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getTypeKey(), c.expectedKey);
    }
    // One seeded node plus the two appended ones; the two car paint saves reused node 0.
    EXPECT_EQ(getNumRepresentations(*material), 3u);
}

TEST_F(RepresentationItemWriting, RefusesWhatCannotBeWritten)
{
    int index = 4;
    // A filter without a sub-item has no input to filter, so the save reports failure. A null
    // material on the next save is refused as well.
    auto emptyFilter = makeItem(Type::ClearCoatFilter);
    EXPECT_FALSE(emptyFilter->writeToFile(material, &index, 1, false, {}));
    EXPECT_FALSE(makeItem(Type::Svbrdf)->writeToFile(nullptr, &index, 1, false, {}));

    // A model without a known class has no node type.
    auto unknownModel = makeItem(Type::SpecularModel, L"Nothing");
    // Both the item and the passed index start at 2, so the checks for -1 below prove that a
    // failed save resets them rather than leaving an old position behind.
    unknownModel->setIndex(2);
    index = 2;
    EXPECT_FALSE(unknownModel->writeToFile(material, &index, 1, false, {}));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(unknownModel->getIndex(), -1);
    // None of the three refused saves may leave a half-made node in the material.
    EXPECT_EQ(getNumRepresentations(*material), 0u);
}

TEST_F(RepresentationItemWriting, OperatorOperandsFollowTheSubItems)
{
    struct Case {
        std::vector<std::string> storedOperands;
        std::size_t subItems;
    };
    // Fewer stored operands than sub-items: kept (retyped) and appended;
    // more: the surplus would be read as further operands and goes.
    const std::vector<Case> cases
        = { { { ggxKey }, 3 }, { { lambertKey, ggxKey, ggxKey, ggxKey }, 2 } };
    for (const Case& c : cases) {
        auto* node = test::addRepresentation(*material, "com.orvane.SummationOperator", {});
        ASSERT_TRUE(node);
        for (std::size_t i = 0; i < c.storedOperands.size(); ++i)
            ASSERT_TRUE(test::addOperand(*node, i, c.storedOperands[i]));
        auto item = makeItem(Type::SummationOperator);
        for (std::size_t i = 0; i < c.subItems; ++i)
            item->addSubItem(lambert());

        // The node's name is its index. Passing it makes the save reuse the node prepared in this
        // round, since both cases add to the same material.
        const int index = write(*item, std::stoi(node->getName()));
        const LumfRepresentationNode* written = getRepresentation(*material, index);
        ASSERT_TRUE(written);
        EXPECT_EQ(operandKeys(*written), std::vector<std::string>(c.subItems, lambertKey));
    }
}

TEST_F(RepresentationItemWriting, LayeredNodeKeepsItsOperands)
{
    auto* node = test::addRepresentation(*material, "com.orvane.Layered", {});
    ASSERT_TRUE(node);
    // Three stored Svbrdf operands face a single Lambert sub-item, so a rewrite of the operands
    // would show both in their number and in their keys.
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(test::addOperand(*node, i, svbrdfKey));
    auto item = makeItem(Type::Layered);
    item->setDescription(L"Stack");
    item->addSubItem(lambert());

    // Index 0 holds a node with the key the item needs, so that node is reused and `node` shows
    // the result of the save.
    write(*item, 0);
    EXPECT_EQ(operandKeys(*node), std::vector<std::string>(3, svbrdfKey));
}

TEST_F(RepresentationItemWriting, DisabledClearCoatIsLeftOutOfOrdinarySavesOnly)
{
    // The description and the class are set on the coat alone. Finding them on the saved Svbrdf
    // node later shows that they moved from the skipped filter to its input.
    auto makeCoat = [] {
        auto coat = makeItem(Type::ClearCoatFilter);
        coat->setRepresentationClass(RepresentationClass(RepresentationClass::CarPaint2));
        coat->setDescription(L"Coated");
        auto inner = makeItem(Type::Svbrdf);
        inner->addSubItem(lambert());
        coat->addSubItem(std::move(inner));
        return coat;
    };

    auto ordinary = makeCoat();
    // In an ordinary save the coat's input takes the coat's place: the node is the Svbrdf with its
    // Lambert operand, under the coat's description and class.
    const LumfRepresentationNode* saved = getRepresentation(*material, write(*ordinary, -1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getTypeKey(), svbrdfKey);
    EXPECT_EQ(operandKeys(*saved), std::vector<std::string> { lambertKey });
    EXPECT_EQ(getRepresentationDescription(*saved), L"Coated");
    EXPECT_EQ(
        getRepresentationClass(*saved, false), RepresentationClass(RepresentationClass::CarPaint2));

    auto edited = makeCoat();
    // As an edit input the filter itself is stored, so its settings survive for later editing. Its
    // input is then a child with a fixed name and not a numbered operand.
    const int index = write(*edited, -1, true);
    auto* list = material->getMiravelEditNode(false)->getEditInputSemantics(false);
    const LumfBaseNode* coat = list->getChild(std::to_string(index));
    ASSERT_TRUE(coat);
    EXPECT_EQ(coat->getTypeKey(), "com.orvane.ClearCoatFilter");
    const LumfBaseNode* input = coat->getChild("com.orvane.Input");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->getTypeKey(), svbrdfKey);
}

TEST_F(RepresentationItemWriting, StampsTheRequiredVersionAndSharedTextures)
{
    auto unset = makeItem(Type::Svbrdf);
    unset->addSubItem(lambert());
    const LumfVersion required = getMinimumVersionForItem(unset.get());
    // The doubled parentheses keep the commas of the braced version from splitting the macro's
    // argument.
    ASSERT_FALSE((required < LumfVersion { 0, 1, 0 }));
    EXPECT_EQ(getRepresentationVersion(*material, write(*unset, -1)), required);

    // A texture this save wrote is referenced from two materials.
    LumfMaterialNode* other = test::addMaterial(fixture.file(), "Other");
    ASSERT_TRUE(other);
    // Maps a resource to the lookup nodes that refer to it. The loop below adds one lookup per
    // material, so the same texture ends up with two owners.
    auto written = std::make_shared<WrittenResourceMap>();
    ResourcePtr texture = makeUniformResource(0.5f, scalarType);
    texture->isTexture = true;
    for (LumfMaterialNode* owner : { material, other }) {
        auto* lookup = dynamic_cast<LumfResourceLookupOperatorNode*>(
            owner->createChild("Lookup", "com.orvane.ResourceLookupOperator", false));
        ASSERT_TRUE(lookup);
        (*written)[texture].push_back(lookup);
    }
    auto old = makeItem(Type::Svbrdf);
    old->setVersion({ 1, 0, 0 });
    // The item asks for 1.0.0, but a texture shared by two materials raises the stored version to
    // 1.8.0. `written` is passed as a copied shared pointer, so the map stays available for the
    // second save.
    EXPECT_EQ(getRepresentationVersion(*material, write(*old, -1, false, written)),
        (LumfVersion { 1, 8, 0 }));

    (*written).begin()->second.pop_back();
    // With one lookup dropped, a single material refers to the texture and 1.0.0 is enough again.
    // The same item is saved twice, so this also shows that the raised version does not stick to
    // it.
    EXPECT_EQ(getRepresentationVersion(*material, write(*old, -1, false, written)),
        (LumfVersion { 1, 0, 0 }));
}

TEST_F(RepresentationItemWriting, CompensationModelBorrowsTheSpecularAmountOfItsSibling)
{
    auto summation = makeItem(Type::SummationOperator);
    auto specular = ggx();
    specular->setResourceItem(specularAmountKey, uniformLeaf(0.25f));
    summation->addSubItem(std::move(specular));
    summation->addSubItem(makeItem(Type::SpecularCompensationModel));
    // This model names its own specular model, which excludes it from borrowing; the plain
    // compensation model before it has no such parameter.
    auto ownAmount = makeItem(Type::SpecularCompensationModel);
    ownAmount->setStringParameter("NonDefaultSpecularModel", std::wstring(L"GGX"));
    summation->addSubItem(std::move(ownAmount));

    const LumfRepresentationNode* node = getRepresentation(*material, write(*summation, -1));
    ASSERT_TRUE(node);
    const LumfBaseNode* operands = getOperandsNode(*node);
    ASSERT_TRUE(operands);
    // Operand 0 holds the amount itself, operand 1 got it from operand 0 during the save, and
    // operand 2 must stay without one.
    EXPECT_TRUE(findResourceOperatorNode(*operands->getChild("0"), specularAmountKey));
    EXPECT_TRUE(findResourceOperatorNode(*operands->getChild("1"), specularAmountKey));
    EXPECT_FALSE(findResourceOperatorNode(*operands->getChild("2"), specularAmountKey));
}

TEST_F(RepresentationItemWriting, MaterialRenumbersItsRepresentationsAndPrefersTheFirst)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(test::addRepresentation(*material, svbrdfKey, {}));
    LumfMaterialItem item("Paint");
    auto* first = item.addRepresentation(makeItem(Type::CarPaint));
    // The indices are set opposite to the order in the item. The save has to follow the order in
    // the list, so they come out as 0 and 1.
    first->setIndex(1);
    auto* second = item.addRepresentation(makeItem(Type::Svbrdf));
    second->setIndex(0);

    ASSERT_TRUE(item.writeToFile(&fixture.file(), "Paint", 1, false, {}, nullptr));
    EXPECT_EQ(first->getIndex(), 0);
    EXPECT_EQ(second->getIndex(), 1);
    EXPECT_EQ(preferredIndex(*material), 0);
    // Node 0 was seeded as an Svbrdf and is retyped for the car paint, which is now first.
    EXPECT_EQ(getRepresentation(*material, 0)->getTypeKey(), "com.orvane.Carpaint");
    EXPECT_EQ(getRepresentation(*material, 1)->getTypeKey(), svbrdfKey);
}

} // namespace
} // namespace lumf::resource

/*
 * Tests how children named by numbers are put in order, permuted, filtered and cleared, and how
 * the helpers for typed children treat a class that does not match. Renumbering and reordering
 * depend on reading names as unsigned numbers, so the strict parser behind index names is tested
 * here too. Results are compared as "name:origin" pairs, mostly after the file has been closed and
 * opened again.
 */
#include "EditingFixture.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/LumfRegularNode.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceNodes.h>

#include <gtest/gtest.h>

#include <stdexcept>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::test::childOrigins;
using lumf::test::makeEditingFixture;
using MIRAVEL::utils::test::ScratchFolder;
using Names = std::vector<std::string>;

TEST(NodeTreeEditing, RenumberingOrdersIndexNamesNumerically)
{
    ScratchFolder scratch;
    const auto path = makeEditingFixture(scratch);
    {
        LumfFile file(path.string(), false, false, true);
        LumfBaseNode* indexed = file.getNodeByPath("indexed");
        EXPECT_TRUE(indexed->isIndexedCollection());
        EXPECT_TRUE(indexed->renumberChildren());
        // The names 0, 2 and 10 are ordered by value. Sorted as text, "10" would come before "2"
        // and the result would be "1:10", "2:2".
        EXPECT_EQ(childOrigins(indexed), (Names { "0:0", "1:2", "2:10" }));
        // Neither an enumeration nor an indexed collection.
        EXPECT_FALSE(file.getNodeByPath("other")->renumberChildren());
        EXPECT_FALSE(file.getNodeByPath("enum")->isIndexedCollection());
        // A name that is no index: nothing may be moved onto another child.
        LumfBaseNode* mixed = file.getNodeByPath("mixed");
        EXPECT_FALSE(mixed->renumberChildren());
        EXPECT_EQ(childOrigins(mixed), (Names { "0:0", "x:x" }));
        EXPECT_TRUE(mixed->removeChild("0"));
        // A single child that is no index is enough for a refusal; "x" must not be turned into
        // "0".
        EXPECT_FALSE(mixed->renumberChildren());
        EXPECT_EQ(childOrigins(mixed), (Names { "x:x" }));
    }
    // Called only after the block above has closed the file, so it lists what was stored.
    const auto listing = [&path](const std::string& group) {
        return lumf::test::runEditingScript("tree '" + path.string() + "' " + group);
    };
    EXPECT_EQ(listing("indexed"), "0:0\n1:2\n2:10\n");
    EXPECT_EQ(listing("mixed"), "x:x\n");
}

TEST(NodeTreeEditing, ReorderingIndexedChildrenPermutesAndFilters)
{
    struct Case {
        std::string node;
        // Present indices in the wanted order: the position in this list becomes the new name, and
        // a child not listed is removed.
        std::vector<std::size_t> order;
        bool result;
        Names children;
    };
    // With { 2, 0 } child 2 becomes 0, child 0 becomes 1 and child 1 is dropped. A repeated index,
    // or the index 5 that the enumeration lacks, is refused and changes nothing. An empty list is
    // valid and removes all children. The indexed collection skips the missing 7 and still
    // succeeds, and "other" is refused because its children are not indexed.
    const std::vector<Case> cases {
        { "enum", { 2, 0 }, true, { "0:2", "1:0" } },
        { "enum", { 0, 1, 2 }, true, { "0:0", "1:1", "2:2" } },
        { "enum", { 0, 1 }, true, { "0:0", "1:1" } },
        { "enum", { 1, 2, 0 }, true, { "0:1", "1:2", "2:0" } },
        { "enum", { 0, 0 }, false, { "0:0", "1:1", "2:2" } },
        { "enum", { 5 }, false, { "0:0", "1:1", "2:2" } },
        { "enum", {}, true, {} },
        { "indexed", { 10, 0, 7 }, true, { "0:10", "1:0" } },
        { "other", { 0 }, false, { "c:c" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node + " of " + std::to_string(c.order.size()));
        ScratchFolder scratch;
        const auto path = makeEditingFixture(scratch);
        {
            LumfFile file(path.string(), false, false, false);
            EXPECT_EQ(file.getNodeByPath(c.node)->reorderIndexedChildren(c.order), c.result);
        }
        LumfFile file(path.string(), false, true, false);
        EXPECT_EQ(childOrigins(file.getNodeByPath(c.node)), c.children);
    }
    ScratchFolder scratch;
    LumfFile file(makeEditingFixture(scratch).string(), false, false, false);
    // The child "x" cannot be read as a number, which throws here, while renumberChildren answers
    // false for the same group.
    EXPECT_THROW(file.getNodeByPath("mixed")->reorderIndexedChildren({ 0 }), std::invalid_argument);
}

TEST(NodeTreeEditing, RemoveAllChildrenEmptiesTheGroup)
{
    ScratchFolder scratch;
    const auto path = makeEditingFixture(scratch);
    {
        LumfFile file(path.string(), false, false, true);
        // The file is lazy, so the children are removed without having been looked up first.
        file.getNodeByPath("enum")->removeAllChildren();
        EXPECT_EQ(file.getNodeByPath("enum")->getNumChildren(), 0u);
    }
    LumfFile file(path.string(), false, true, false);
    EXPECT_EQ(file.getNodeByPath("enum")->getNumChildren(), 0u);
    // The group itself survives with no children.
    EXPECT_NE(file.getNodeByPath("enum"), nullptr);
}

TEST(NodeTreeEditing, IndexNamesReadAsUnsignedNumbers)
{
    EXPECT_EQ(lumf::parseUnsignedNumber("0"), 0u);
    // The largest unsigned 64-bit value is still accepted; one more is out of range.
    EXPECT_EQ(lumf::parseUnsignedNumber("18446744073709551615"), 18446744073709551615u);
    EXPECT_THROW(lumf::parseUnsignedNumber("18446744073709551616"), std::out_of_range);
    // The whole text must be digits. The standard conversion functions would skip the space,
    // accept the signs and stop at the letter, so "1a" would pass as 1.
    for (const std::string text : { "", "1a", "+1", "-1", " 1" })
        EXPECT_THROW(lumf::parseUnsignedNumber(text), std::invalid_argument) << text;
}

TEST(NodeTreeEditing, TypedChildrenAreCreatedOnlyForTheirOwnClass)
{
    using Regulars = lumf::LumfEnumerationNode<lumf::LumfRegularNode, lumf::LumfRegularNode>;
    const std::string enumerationKey = Regulars::staticTypeKey();
    ScratchFolder scratch;
    LumfFile file(makeEditingFixture(scratch).string(), false, false, false);
    LumfBaseNode* dst = file.getNodeByPath("dst");

    // The registry makes another class for this key: nothing is created.
    EXPECT_EQ(
        lumf::createTypedChild<lumf::LumfMipMapNode>(*dst, "n", enumerationKey, false), nullptr);
    EXPECT_EQ(dst->getNumChildren(), 0u);
    Regulars* made = lumf::createTypedChild<Regulars>(*dst, "n", enumerationKey, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dst->getChild("n"), made);

    // An existing child of another class is replaced only when asked to.
    LumfBaseNode* other = file.getNodeByPath("other");
    EXPECT_EQ(lumf::getOrCreateTypedChild<Regulars>(*other, "c", enumerationKey, false), nullptr);
    // The refusal keeps the old child together with its content.
    EXPECT_NE(file.getNodeByPath("other/c/wasc"), nullptr);
    Regulars* replaced = lumf::getOrCreateTypedChild<Regulars>(*other, "c", enumerationKey, true);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->getNumChildren(), 0u);
    // Once the class matches, the overwrite flag no longer matters and the existing node is
    // returned, not a new one.
    EXPECT_EQ(lumf::getOrCreateTypedChild<Regulars>(*other, "c", enumerationKey, true), replaced);
}

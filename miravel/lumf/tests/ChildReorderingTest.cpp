/*
 * Checks how reorderChildren renumbers a material's representations and which orders it refuses.
 * Each representation carries a tag that stays with it, so a string of tags read in number order
 * shows where each one went. The fixture builds the material before each test, and the table test
 * rebuilds it for each case.
 */
#include "MaterialTestSupport.h"
#include "ResourceTestFile.h"

#include <lumf/node/ChildReordering.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumf {
namespace {

/// Representations "0", "1", "2" of a material, tagged "a", "b", "c".
class ChildReordering : public ::testing::Test {
protected:
    void SetUp() override { makeMaterial(); }

    /// (Re)makes the material with its three tagged representations.
    void makeMaterial()
    {
        fixture.file().getMaterialsNode(true)->removeChild("M");
        LumfMaterialNode* material = test::addMaterial(fixture.file(), "M");
        ASSERT_TRUE(material);
        for (const wchar_t* tag : { L"a", L"b", L"c" }) {
            auto* node = test::addRepresentation(*material, "com.orvane.Svbrdf", {});
            ASSERT_TRUE(node);
            node->writeStringData("Tag", tag);
        }
    }

    // Looked up on each call, because makeMaterial removes the material a kept reference would
    // belong to.
    LumfBaseNode& group()
    {
        return *fixture.file().getMaterial("M")->getRepresentationsNode(false);
    }

    // Asks for children by the names "0", "1" and so on, so a gap in the numbering shows as "-"
    // and a missing tag as "?".
    std::string tags()
    {
        std::string text;
        for (std::uint64_t i = 0; i < group().getNumChildren(); ++i) {
            const LumfBaseNode* child = group().getChild(std::to_string(i));
            text += child ? child->readStringData("Tag", "?") : "-";
        }
        return text;
    }

    test::ResourceTestFile fixture;
};

TEST_F(ChildReordering, ListedChildrenComeFirstAndNoneIsLost)
{
    struct Case {
        std::vector<long long> order;
        bool result;
        std::string tags;
    };
    // For { 2, 0 }, child 2 becomes "0", child 0 becomes "1" and the unlisted child 1 follows,
    // giving "cab". A repeated, negative or too large index must leave "abc" untouched.
    const std::vector<Case> cases {
        { { 2, 0 }, true, "cab" },
        { { 1 }, true, "bac" },
        { {}, true, "abc" },
        { { 0, 1, 2 }, true, "abc" },
        { { 2, 1, 0 }, true, "cba" },
        { { 1, 1 }, false, "abc" },
        { { -1 }, false, "abc" },
        { { 3 }, false, "abc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        makeMaterial();
        EXPECT_EQ(reorderChildren(group(), c.order), c.result);
        EXPECT_EQ(tags(), c.tags);
    }
}

TEST_F(ChildReordering, RefusesWhatItCannotRenumber)
{
    group().createChild("x", "com.orvane.Svbrdf", false);
    EXPECT_FALSE(reorderChildren(group(), { 1, 0 }));
    group().removeChild("x");

    fixture.reopen(true);
    EXPECT_TRUE(reorderChildren(group(), { 0, 1, 2 })) << "nothing to change";
    EXPECT_FALSE(reorderChildren(group(), { 1, 0 }));
    EXPECT_EQ(tags(), "abc");
}

} // namespace
} // namespace lumf

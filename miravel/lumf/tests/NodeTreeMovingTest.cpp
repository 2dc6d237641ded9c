/*
 * Tests moving and removing nodes, both by the member functions of a node and by the free
 * functions removeNode, moveNode and moveNodeByPath. The member functions leave gaps in an
 * enumeration, while the free ones close them by renumbering the children that remain. Expected
 * children are written as "name:origin", the present name followed by the name the child had in
 * the fixture, so a rename or renumbering shows which group ended up where. Refused moves must
 * leave source and target as they were, which several tests confirm by opening the file again.
 */
#include "CoreFixtures.h"
#include "EditingFixture.h"
#include "LogCapture.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/NodeTreeEditing.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::test::childOrigins;
using lumf::test::LogCapture;
using lumf::test::makeEditingFixture;
using lumf::test::regularTypeKey;
using MIRAVEL::utils::test::ScratchFolder;
using Names = std::vector<std::string>;
using base::logging::Severity;

namespace {

} // namespace

// Covers the split between the two ways to remove: removeNode keeps an enumeration dense,
// removeChild just drops the link.
TEST(NodeTreeEditing, RemoveNodeRenumbersAnEnumerationRemoveChildDoesNot)
{
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy);
        ScratchFolder scratch;
        const auto path = makeEditingFixture(scratch);
        {
            LumfFile file(path.string(), false, false, lazy);
            LumfBaseNode* enumeration = file.getNodeByPath("enum");
            EXPECT_TRUE(lumf::removeNode(enumeration->getChild("1")));
            // Children 0, 1 and 2 lose the middle one, and the old "2" slides down to "1", hence
            // "1:2".
            EXPECT_EQ(childOrigins(enumeration), (Names { "0:0", "1:2" }));
            // There is nothing to remove for null, and the root has no parent to be removed from;
            // both are answered with false.
            EXPECT_FALSE(lumf::removeNode(nullptr));
            EXPECT_FALSE(lumf::removeNode(file.getRootNode()));

            LumfBaseNode* indexed = file.getNodeByPath("indexed");
            EXPECT_TRUE(indexed->removeChild("2"));
            // An indexed collection starts as 0, 2, 10 here, and the remaining names keep their
            // gap.
            EXPECT_EQ(childOrigins(indexed), (Names { "0:0", "10:10" }));
        }
        // Runs after the block has closed the file, so the listing shows the stored links.
        EXPECT_EQ(lumf::test::runEditingScript("tree '" + path.string() + "' enum"), "0:0\n1:2\n");
    }
    ScratchFolder scratch;
    LumfFile file(makeEditingFixture(scratch).string(), false, false, false);
    LumfBaseNode* enumeration = file.getNodeByPath("enum");
    // The same removal by removeChild, this time from an enumeration: "2" keeps its name and index
    // 1 is left free.
    EXPECT_TRUE(enumeration->removeChild("1"));
    EXPECT_EQ(childOrigins(enumeration), (Names { "0:0", "2:2" }));
}

TEST(NodeTreeEditing, MovingIntoAThreeChildEnumerationChecksTheIndex)
{
    struct Case {
        // An empty name lets the move choose: in an enumeration that is the next index after the
        // last one.
        std::string targetName;
        bool allowAnyIndex;
        std::optional<std::string> movedTo; // none: refused with a warning
    };
    // The enumeration holds 0, 1 and 2, so 3 is the next index. "4" would leave a gap and passes
    // only with allowAnyIndex. That flag relaxes the gap rule but not the spelling: "03", "+3" and
    // "a" are refused even with it, since an index name must be the plain decimal form.
    const std::vector<Case> cases {
        { "", false, "3" },
        { "3", false, "3" },
        { "4", false, std::nullopt },
        { "4", true, "4" },
        { "03", true, std::nullopt },
        { "+3", true, std::nullopt },
        { "a", true, std::nullopt },
        { "", true, "3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetName + (c.allowAnyIndex ? " any index" : ""));
        ScratchFolder scratch;
        LumfFile file(makeEditingFixture(scratch).string(), false, false, false);
        LumfBaseNode* other = file.getNodeByPath("other");
        LumfBaseNode* enumeration = file.getNodeByPath("enum");
        LumfBaseNode* child = other->getChild("c");
        // A new capture for each case, so that a refusal can be checked for exactly one warning.
        LogCapture log;
        LumfBaseNode* moved
            = other->moveChild("c", enumeration, c.targetName, false, c.allowAnyIndex);
        if (c.movedTo) {
            // A move relinks the existing node object; pointers held by the caller stay usable and
            // show the new name and parent.
            EXPECT_EQ(moved, child);
            EXPECT_EQ(child->getName(), *c.movedTo);
            EXPECT_EQ(child->getParent(), enumeration);
            EXPECT_EQ(enumeration->getChild(*c.movedTo), child);
            EXPECT_FALSE(other->hasChildNamed("c"));
            // The old link is gone, so the node is counted once and not under both parents.
            EXPECT_EQ(child->getReferenceCount(), 1);
        } else {
            EXPECT_EQ(moved, nullptr);
            EXPECT_EQ(log.texts(Severity::warning).size(), 1u);
            EXPECT_EQ(other->getChild("c"), child);
            EXPECT_EQ(enumeration->getNumChildren(), 3u);
        }
    }
    ScratchFolder scratch;
    LumfFile file(makeEditingFixture(scratch).string(), false, false, false);
    // This is 2 to the power of 64, one more than an unsigned 64-bit index can hold. Such a number
    // throws, unlike the badly formed names above, which return null with a warning.
    EXPECT_THROW(file.getNodeByPath("other")->moveChild(
                     "c", file.getNodeByPath("enum"), "18446744073709551616", false, false),
        std::out_of_range);
    // A child of the enumeration itself is appended too.
    LumfBaseNode* enumeration = file.getNodeByPath("enum");
    EXPECT_NE(enumeration->moveChild("0", enumeration, "", false, false), nullptr);
    // With three children the free index is 3, so "0" becomes "3". moveChild does not renumber,
    // which leaves the enumeration at 1, 2, 3 without a 0.
    EXPECT_EQ(childOrigins(enumeration), (Names { "1:1", "2:2", "3:0" }));
}

TEST(NodeTreeEditing, MoveChildNamesTargetsAndOverwrites)
{
    ScratchFolder scratch;
    const auto path = makeEditingFixture(scratch);
    {
        LumfFile file(path.string(), false, false, true);
        LumfBaseNode* other = file.getNodeByPath("other");
        LumfBaseNode* dst = file.getNodeByPath("dst");
        LumfBaseNode* c = other->getChild("c");
        LogCapture log;
        // A null target is refused silently: the log checked below holds just the warning about
        // "nope".
        EXPECT_EQ(other->moveChild("c", nullptr, "", true, false), nullptr);
        EXPECT_EQ(other->moveChild("nope", dst, "", true, false), nullptr);
        EXPECT_EQ(log.texts(Severity::warning),
            std::vector<std::wstring> { L"No child with name 'nope' found! Nothing moved." });
        // Onto itself: a no-op with overwrite, taken without.
        EXPECT_EQ(other->moveChild("c", other, "c", true, false), c);
        // The empty name keeps the present name "c", which is already taken in the same parent, so
        // without overwrite the answer is null even though the node would clash only with itself.
        EXPECT_EQ(other->moveChild("c", other, "", false, false), nullptr);
        EXPECT_EQ(other->getChild("c"), c);
        // Renaming in place, then replacing a child of the target.
        EXPECT_EQ(other->moveChild("c", other, "renamed", false, false), c);
        EXPECT_EQ(c->getPath(), "/other/renamed");
        // Puts a child in the way at the target, so that the next two calls differ only in the
        // overwrite flag.
        ASSERT_NE(dst->createChild("renamed", regularTypeKey, false), nullptr);
        EXPECT_EQ(other->moveChild("renamed", dst, "", false, false), nullptr);
        EXPECT_EQ(other->moveChild("renamed", dst, "", true, false), c);
        EXPECT_EQ(dst->getChild("renamed"), c);
        EXPECT_EQ(other->getNumChildren(), 0u);
    }
    LumfFile file(path.string(), false, true, false);
    // The name is the new one and the origin the old one: the moved group replaced the empty one
    // created in "dst".
    EXPECT_EQ(childOrigins(file.getNodeByPath("dst")), (Names { "renamed:c" }));
    EXPECT_EQ(file.getNodeByPath("other")->getNumChildren(), 0u);
}

// moveNode finds the parent from the node itself, so the caller passes no source group, and it
// closes the gap left in an enumeration.
TEST(NodeTreeEditing, MoveNodeRenumbersTheEnumerationItLeft)
{
    ScratchFolder scratch;
    const auto path = makeEditingFixture(scratch);
    {
        LumfFile file(path.string(), false, false, false);
        LumfBaseNode* enumeration = file.getNodeByPath("enum");
        LumfBaseNode* other = file.getNodeByPath("other");
        LumfBaseNode* first = enumeration->getChild("0");
        EXPECT_EQ(lumf::moveNode(first, other, "", false), first);
        // An empty target name keeps "0", the name the node had in the enumeration.
        EXPECT_EQ(first->getPath(), "/other/0");
        // The remaining 1 and 2 become 0 and 1.
        EXPECT_EQ(childOrigins(enumeration), (Names { "0:1", "1:2" }));
        // Moving a node to the place it already has returns the node even without overwrite,
        // whereas moveChild answers null in that situation.
        EXPECT_EQ(lumf::moveNode(first, other, "0", false), first); // already there
        // The root, a null node and a null target are refused with null.
        EXPECT_EQ(lumf::moveNode(file.getRootNode(), other, "", false), nullptr);
        EXPECT_EQ(lumf::moveNode(nullptr, other, "", false), nullptr);
        EXPECT_EQ(lumf::moveNode(first, nullptr, "", false), nullptr);
    }
    LumfFile file(path.string(), false, true, false);
    EXPECT_EQ(childOrigins(file.getNodeByPath("enum")), (Names { "0:1", "1:2" }));
    EXPECT_EQ(childOrigins(file.getNodeByPath("other")), (Names { "0:0", "c:c" }));
}

// The path is relative to the source group and is rebuilt under the target: moving "A/B/C" from
// "src" to "dst" gives dst/A/B/C and not dst/C.
TEST(NodeTreeEditing, MoveNodeByPathBuildsTheTargetChainAndPrunesTheSource)
{
    ScratchFolder scratch;
    const auto path = makeEditingFixture(scratch);
    {
        LumfFile file(path.string(), false, false, false);
        LumfBaseNode* src = file.getNodeByPath("src");
        LumfBaseNode* dst = file.getNodeByPath("dst");
        LumfBaseNode* c = file.getNodeByPath("src/A/B/C");
        // An empty path, a path that ends nowhere and a null source must be refused before any
        // target group is created, which the count of zero below confirms.
        EXPECT_EQ(lumf::moveNodeByPath(src, "", dst, "", false), nullptr);
        EXPECT_EQ(lumf::moveNodeByPath(src, "A/nope", dst, "", false), nullptr);
        EXPECT_EQ(lumf::moveNodeByPath(nullptr, "A", dst, "", false), nullptr);
        EXPECT_EQ(dst->getNumChildren(), 0u);

        EXPECT_EQ(lumf::moveNodeByPath(src, "A/B/C", dst, "", false), c);
        EXPECT_EQ(c->getPath(), "/dst/A/B/C");
        // The groups made on the way take the type of their source counterparts: "A" is a regular
        // node and "B" an indexed collection like the fixture's "indexed".
        EXPECT_EQ(file.getNodeByPath("dst/A")->getTypeKey(), regularTypeKey);
        EXPECT_EQ(file.getNodeByPath("dst/A/B")->getTypeKey(),
            file.getNodeByPath("indexed")->getTypeKey());
        EXPECT_EQ(src->getNumChildren(), 0u); // A and B were left empty
        // Pruning stops at the group passed as source, which stays even when it is empty.
        EXPECT_EQ(file.getNodeByPath("src"), src);

        // Out of an enumeration into a new one: both stay numbered.
        LumfBaseNode* first = file.getNodeByPath("enum/0");
        EXPECT_EQ(lumf::moveNodeByPath(file.getRootNode(), "enum/0", dst, "", false), first);
        EXPECT_EQ(first->getPath(), "/dst/enum/0");
        // The chain copies the enumeration type to the new "dst/enum", and the one left behind is
        // renumbered from 1, 2 to 0, 1.
        EXPECT_TRUE(file.getNodeByPath("dst/enum")->isEnumeration());
        EXPECT_EQ(childOrigins(file.getNodeByPath("enum")), (Names { "0:1", "1:2" }));
    }
    // Opened writable, because the test goes on to create a clashing group. Finding "wasC" shows
    // that the content of C moved along with it.
    LumfFile file(path.string(), false, false, false);
    EXPECT_NE(file.getNodeByPath("dst/A/B/C/wasC"), nullptr);
    EXPECT_EQ(file.getNodeByPath("src/A"), nullptr);
    // A target group of another class stops the walk; the source stays.
    LumfBaseNode* other = file.getNodeByPath("other");
    // "dst/A" is a regular node, while this "A" is a collection, so the walk cannot reuse it as a
    // step.
    ASSERT_NE(other->createChild("A", "com.orvane.Collection<com.orvane.Regular>", false), nullptr);
    EXPECT_EQ(lumf::moveNodeByPath(file.getNodeByPath("dst"), "A/B/C", other, "", false), nullptr);
    EXPECT_NE(file.getNodeByPath("dst/A/B/C"), nullptr);
}

// All three moves ask for overwrite, the case in which a late failure would already have deleted
// something at the target.
TEST(NodeTreeEditing, MovesThatHdf5CannotMakeAreRefusedBeforeAnythingChanges)
{
    ScratchFolder scratch;
    const auto firstPath = makeEditingFixture(scratch, "first.lumf");
    const auto secondPath = makeEditingFixture(scratch, "second.lumf");
    {
        LumfFile first(firstPath.string(), false, false, false);
        LumfFile second(secondPath.string(), false, false, false);
        // Spans the three attempts, each of which must log exactly one error.
        LogCapture log;
        // Into another file, overwriting: the target's child must survive.
        EXPECT_EQ(first.getNodeByPath("other")->moveChild(
                      "c", second.getNodeByPath("other"), "", true, false),
            nullptr);
        // Below itself: the group would be cut off from the root.
        LumfBaseNode* src = first.getNodeByPath("src");
        EXPECT_EQ(src->moveChild("A", first.getNodeByPath("src/A/B"), "", true, false), nullptr);
        // Over a group that holds the source: the move would delete itself.
        EXPECT_EQ(
            first.getNodeByPath("src/A")->moveChild("B", first.getRootNode(), "src", true, false),
            nullptr);
        EXPECT_EQ(log.texts(Severity::error), std::vector<std::wstring>(3, L"Moving failed!"));
        EXPECT_NE(first.getNodeByPath("src/A/B/C"), nullptr);
    }
    // Both files are read again from disk, since the tree in memory could look intact after a
    // half-finished move.
    LumfFile first(firstPath.string(), false, true, false);
    LumfFile second(secondPath.string(), false, true, false);
    EXPECT_EQ(childOrigins(first.getNodeByPath("other")), (Names { "c:c" }));
    EXPECT_EQ(childOrigins(second.getNodeByPath("other")), (Names { "c:c" }));
    EXPECT_EQ(lumf::test::runEditingScript("tree '" + secondPath.string() + "' other"), "c:c\n");
    EXPECT_NE(first.getNodeByPath("src/A/B/C"), nullptr);
}

// Reading children in creation order depends on the group having been created with this property,
// for nested groups as well as for those below the root.
TEST(NodeTreeEditing, CreatedGroupsTrackAndIndexLinkCreationOrder)
{
    ScratchFolder scratch;
    const auto path = scratch / "created.lumf";
    {
        LumfFile file(path.string(), true, false, false);
        LumfBaseNode* created = file.getRootNode()->createChild("created", regularTypeKey, false);
        ASSERT_NE(created, nullptr);
        ASSERT_NE(created->createChild("inner", regularTypeKey, false), nullptr);
    }
    // HDF5 has one flag for tracking the creation order (1) and one for indexing it (2); 3 is both
    // together.
    EXPECT_EQ(lumf::test::runEditingScript("order '" + path.string() + "' created"), "3\n");
    EXPECT_EQ(lumf::test::runEditingScript("order '" + path.string() + "' created/inner"), "3\n");
}

TEST(NodeTreeEditing, ReadOnlyFilesStayByteIdenticalUnderEveryEdit)
{
    ScratchFolder scratch;
    const auto path = makeEditingFixture(scratch);
    const std::string before = lumf::test::fileBytes(path);
    // Both modes work on the same file, and the byte comparison after the loop covers the edits
    // tried in either.
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy);
        LumfFile file(path.string(), false, true, lazy);
        LumfBaseNode* enumeration = file.getNodeByPath("enum");
        LumfBaseNode* other = file.getNodeByPath("other");
        // Begins after the opening so that it holds the warnings of the edits alone.
        LogCapture log;
        EXPECT_FALSE(lumf::removeNode(enumeration->getChild("1")));
        enumeration->removeAllChildren();
        EXPECT_EQ(other->moveChild("c", enumeration, "", true, true), nullptr);
        EXPECT_EQ(lumf::moveNode(other->getChild("c"), enumeration, "", true), nullptr);
        EXPECT_EQ(lumf::moveNodeByPath(
                      file.getNodeByPath("src"), "A/B/C", file.getNodeByPath("dst"), "", true),
            nullptr);
        // These two return false without logging, although the order { 2, 0 } is one a writable
        // enumeration accepts.
        EXPECT_FALSE(file.getNodeByPath("indexed")->renumberChildren());
        EXPECT_FALSE(enumeration->reorderIndexedChildren({ 2, 0 }));
        EXPECT_EQ(lumf::test::childOrigins(enumeration), (Names { "0:0", "1:1", "2:2" }));
        const std::wstring readOnly = L"File is read-only. No data written or removed.";
        const std::wstring targetReadOnly = L"Target file is read-only. Nothing moved.";
        // The first two entries come from the removals and the other three from the moves, which
        // report the target as read-only.
        EXPECT_EQ(log.texts(Severity::warning),
            (std::vector<std::wstring> {
                readOnly, readOnly, targetReadOnly, targetReadOnly, targetReadOnly }));
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

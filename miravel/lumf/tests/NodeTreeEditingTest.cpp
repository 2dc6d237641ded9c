/*
 * Tests how child groups are created, overwritten, linked under a second parent and removed in a
 * Lumf file. A test that changes a file edits it through a LumfFile in an inner block, lets that
 * object close at the end of the block, and then opens the same path again to see what was really
 * stored. Node pointers belong to the open file that handed them out, so they are fetched anew
 * after a reopening.
 */
#include "CoreFixtures.h"
#include "LogCapture.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <gtest/gtest.h>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::test::copyFixture;
using lumf::test::LogCapture;
using lumf::test::regularTypeKey;
using MIRAVEL::utils::test::ScratchFolder;
using Names = std::vector<std::string>;

namespace {

const std::wstring readOnlyWarning = L"File is read-only. No data written or removed.";

} // namespace

TEST(NodeTreeEditing, CreatedChildrenAreLinkedTypedAndReadBackInCreationOrder)
{
    // Both opening modes must answer alike: an eager file holds its tree in memory, while a lazy
    // one reads a child when it is first asked for.
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy);
        ScratchFolder scratch;
        const auto path = scratch / "edit.lumf";
        {
            // The last two arguments are read-only and lazy. The file opened after this block
            // reads what this one left on disk.
            LumfFile file(path.string(), false, false, lazy);
            LumfBaseNode* root = file.getRootNode();
            LumfBaseNode* second = root->createChild("second", regularTypeKey, false);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->getReferenceCount(), 1);
            EXPECT_EQ(second->getParent(), root);
            EXPECT_EQ(second->getPath(), "/second");
            ASSERT_NE(second->createChild("b", regularTypeKey, false), nullptr);
            ASSERT_NE(second->createChild("a", regularTypeKey, false), nullptr);
            // A slash separates the steps of a path, so it cannot stay in a name and becomes an
            // underscore.
            EXPECT_EQ(root->createChild("X/Y", regularTypeKey, false)->getName(), "X_Y");
            EXPECT_EQ(root->createChild("X\\Y", regularTypeKey, false), nullptr); // X_Y is taken
            EXPECT_EQ(root->createChild("first", "com.orvane.NoSuchType", false), nullptr);
            EXPECT_FALSE(file.isEmpty());
        }
        LumfFile file(path.string(), false, true, lazy);
        const LumfBaseNode* second = file.getNodeByPath("second");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getTypeKey(), regularTypeKey);
        EXPECT_EQ(second->getChildNames({}, true), (Names { "b", "a" }));
        EXPECT_EQ(second->getChildNames({}, false), (Names { "a", "b" }));
        EXPECT_EQ(second->getChildNames(regularTypeKey, true), (Names { "b", "a" }));
        // Called without arguments, the names come sorted, not in creation order: "X_Y" was made
        // after "second" but capitals sort before small letters. "first" is absent because its
        // unknown type key created nothing.
        EXPECT_EQ(file.getRootNode()->getChildNames(), (Names { "X_Y", "second" }));
    }
}

TEST(NodeTreeEditing, OverwriteDecidesAboutAnExistingName)
{
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy);
        ScratchFolder scratch;
        const auto path = scratch / "edit.lumf";
        {
            LumfFile file(path.string(), false, false, lazy);
            LumfBaseNode* old = file.getRootNode()->createChild("n", regularTypeKey, false);
            old->createChild("kept", regularTypeKey, false);
        }
        LumfFile file(path.string(), false, false, lazy);
        LumfBaseNode* root = file.getRootNode();
        // In a lazy file the existing child was never read; it still counts.
        EXPECT_EQ(root->createChild("n", regularTypeKey, false), nullptr);
        // The refused call must not have touched the old node or what lies below it.
        EXPECT_NE(file.getNodeByPath("n/kept"), nullptr);
        LumfBaseNode* replacement = root->createChild("n", regularTypeKey, true);
        ASSERT_NE(replacement, nullptr);
        EXPECT_EQ(root->getChild("n"), replacement);
        // Overwriting replaces the group instead of merging into it, so "kept" disappears together
        // with the old "n".
        EXPECT_EQ(replacement->getNumChildren(), 0u);
        EXPECT_EQ(file.getNodeByPath("n/kept"), nullptr);
        EXPECT_EQ(root->getNumChildren(), 1u);
    }
}

TEST(NodeTreeEditing, AddChildLinksOneNodeUnderASecondParent)
{
    ScratchFolder scratch;
    const auto path = scratch / "edit.lumf";
    {
        LumfFile file(path.string(), false, false, false);
        LumfBaseNode* root = file.getRootNode();
        LumfBaseNode* a = root->createChild("a", regularTypeKey, false);
        LumfBaseNode* b = root->createChild("b", regularTypeKey, false);
        LumfBaseNode* shared = a->createChild("shared", regularTypeKey, false);
        EXPECT_EQ(b->addChild(shared, false), shared);
        EXPECT_EQ(shared->getReferenceCount(), 2);
        EXPECT_EQ(b->getChild("shared"), shared);
        // A node has one parent pointer however many links lead to it, and addChild points it at
        // the parent added last.
        EXPECT_EQ(shared->getParent(), b);
        EXPECT_EQ(b->addChild(shared, true), shared); // itself: no change
        EXPECT_EQ(shared->getReferenceCount(), 2);
        // Without overwrite the name is taken, even by the node itself.
        EXPECT_EQ(b->addChild(shared, false), nullptr);
        EXPECT_EQ(b->getChild("shared"), shared);
        EXPECT_EQ(shared->getReferenceCount(), 2);
        // From here "b" hangs under both the root and "a", which makes "shared" reachable as
        // a/shared, b/shared and a/b/shared.
        EXPECT_EQ(a->addChild(b, false), b);
        LumfBaseNode* clash = b->createChild("a", regularTypeKey, false);
        EXPECT_EQ(root->addChild(clash, false), nullptr); // name taken
        EXPECT_EQ(clash->getReferenceCount(), 1);
        EXPECT_EQ(root->addChild(nullptr, false), nullptr);
    }
    // Opening a file with multiply linked groups eagerly logs warnings, which this capture
    // collects. The comparisons below are of addresses: several paths must lead to one node
    // object.
    LogCapture log;
    LumfFile file(path.string(), false, true, false);
    EXPECT_EQ(file.getNodeByPath("a/shared"), file.getNodeByPath("b/shared"));
    EXPECT_EQ(file.getNodeByPath("a/b/shared"), file.getNodeByPath("b/shared"));
    EXPECT_EQ(file.getNodeByPath("a/b"), file.getNodeByPath("b"));
}

TEST(NodeTreeEditing, ReadOnlyFilesRefuseEveryChange)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "tree.lumf");
    const std::string before = lumf::test::fileBytes(path);
    {
        LumfFile file(path.string(), false, true, false);
        LumfBaseNode* root = file.getRootNode();
        // Started only after the opening, because this fixture logs multiple-link warnings while
        // it is read eagerly and they would spoil the count below.
        LogCapture log;
        EXPECT_EQ(root->createChild("new", regularTypeKey, true), nullptr);
        EXPECT_EQ(root->addChild(file.getNodeByPath("a/x"), true), nullptr);
        EXPECT_FALSE(root->removeChild("a"));
        EXPECT_NE(root->getChild("a"), nullptr);
        // One warning for each of the three refused calls; asking for overwrite does not get round
        // the read-only state.
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring>(3, readOnlyWarning));
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

TEST(NodeTreeEditing, RemovingChildren)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "tree.lumf");
    {
        LumfFile file(path.string(), false, false, true);
        LumfBaseNode* root = file.getRootNode();
        EXPECT_FALSE(root->removeChild("soft")); // not a child: left alone
        EXPECT_FALSE(root->removeChild("nope"));
        EXPECT_TRUE(root->removeChild("zeta")); // never read in this lazy file
        EXPECT_EQ(root->getChildNames(), (Names { "a", "b", "unknown" }));
    }
    // An eager reopening shows that the removal reached the file and not just the lazy node's own
    // view of it.
    LumfFile file(path.string(), false, true, false);
    EXPECT_EQ(file.getRootNode()->getChildNames(), (Names { "a", "b", "unknown" }));
}

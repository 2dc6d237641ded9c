/*
 * Tests how the groups of an HDF5 file become a tree of nodes and how that tree answers lookups,
 * in the four combinations of read-only or writable and eager or lazy. An eager file builds its
 * nodes when it is opened and answers from memory; a lazy one asks the file and caches the
 * children it finds. Where the modes must agree, a test loops over them, and where they differ by
 * design, each gets its own expectation. Tests on stored content close the file before reading it.
 */
#include "CoreFixtures.h"
#include "LogCapture.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <algorithm>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::test::copyFixture;
using lumf::test::LogCapture;
using MIRAVEL::utils::test::ScratchFolder;
using Names = std::vector<std::string>;

namespace {

// Compared as a whole string, so the line break at the end is part of the expected text.
const std::wstring multipleLinks = L"Multiple-linked node found. Parent pointer will be invalid.\n";

/// The "lumf.type" of a group as `h5dump` prints it, or "" without one.
std::string storedTypeKey(
    const std::filesystem::path& file, const std::string& group, const ScratchFolder& scratch)
{
    const std::string dump = MIRAVEL::utils::test::capture(
        "h5dump -a '" + group + "/lumf.type' " + MIRAVEL::utils::test::quoted(file),
        scratch.path());
    // The value follows the marker (0): and a quote, six characters in all. With the marker at 10
    // and the closing quote at 34, the text starts at 16 and has 34 - 10 - 6 = 18 characters, the
    // length of "com.orvane.Regular".
    const auto start = dump.find("(0): \"");
    if (start == std::string::npos)
        return {};
    const auto end = dump.find('"', start + 6);
    return dump.substr(start + 6, end - start - 6);
}

// One way to open a file; the fields come in the order of the last two constructor arguments of
// LumfFile.
struct Mode {
    bool readOnly;
    bool lazy;
};

std::string describe(const Mode& mode)
{
    return std::string(mode.readOnly ? "read-only" : "writable") + (mode.lazy ? " lazy" : " eager");
}

const Mode allModes[] = { { true, false }, { true, true }, { false, false }, { false, true } };

} // namespace

TEST(NodeTree, OnlyHardLinkedGroupsAreChildrenInEveryMode)
{
    for (const Mode& mode : allModes) {
        SCOPED_TRACE(describe(mode));
        ScratchFolder scratch;
        LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, mode.readOnly, mode.lazy);
        ASSERT_TRUE(file.isOpen());
        const LumfBaseNode* root = file.getRootNode();

        // Datasets, soft links, the external link and the dangling link are no
        // children; the index counts groups only.
        EXPECT_EQ(root->getNumChildren(), 4u);
        EXPECT_EQ(root->getChildNames({}, false), (Names { "a", "b", "unknown", "zeta" }));
        EXPECT_EQ(root->getChildNames({}, true), (Names { "zeta", "a", "b", "unknown" }));
        // An index counts within the chosen order: "zeta" is first by creation and last by name.
        EXPECT_EQ(root->getChildNameByIndex(0, true), "zeta");
        EXPECT_EQ(root->getChildNameByIndex(3, false), "zeta");
        // The four children have the indices 0 to 3. Past the end, the name is empty and the node
        // null; neither call throws.
        EXPECT_EQ(root->getChildNameByIndex(4, false), "");
        EXPECT_EQ(root->getChildByIndex(4, true), nullptr);
        EXPECT_EQ(root->getChildByIndex(1, false), root->getChild("b"));
        EXPECT_EQ(root->getFirstChild(true), root->getChild("zeta"));
        EXPECT_EQ(root->getFirstChild(false), root->getChild("a"));
        // getChild takes a single link name. It does not walk paths, so "a/x" finds nothing
        // although that group exists, and "." does not mean the node itself.
        for (const char* notAChild : { "soft", "outside", "dangling", "between", "", ".", "a/x" })
            EXPECT_EQ(root->getChild(notAChild), nullptr) << notAChild;
        // A path lookup must not follow a link that is no child either.
        EXPECT_EQ(file.getNodeByPath("outside/secret"), nullptr);

        // A group of datasets only has no children.
        const LumfBaseNode* a = root->getChild("a");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getNumChildren(), 1u);
        const LumfBaseNode* inner = file.getNodeByPath("a/x/inner");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getNumChildren(), 0u);
        EXPECT_EQ(inner->getFirstChild(true), nullptr);
        EXPECT_EQ(inner->getPath(), "/a/x/inner");

        // An unknown key reads as a plain node.
        EXPECT_EQ(root->getChild("unknown")->getTypeKey(), "com.orvane.Regular");
    }
}

TEST(NodeTree, GroupsOfManyLinksAnswerAlikeInEveryMode)
{
    // A read-only lazy file lists a group of up to 32 links at once and
    // asks about a larger one name by name: both sides of that line.
    struct Group {
        const char* name;
        // Together with the dataset and the soft link, 30 groups make 32 links and 31 make 33, one
        // on each side of the limit.
        int childGroups; // and one dataset and one soft link besides
    };
    const Group groups[] = { { "edge", 30 }, { "over", 31 } };
    // The leading zero makes the order by name equal to the order by number; without it "g10"
    // would sort before "g2".
    const auto childName = [](int index) {
        return "g" + std::string(index < 10 ? "0" : "") + std::to_string(index);
    };
    ScratchFolder scratch;
    const auto path = scratch / "links.lumf";
    {
        LumfFile file(path.string(), true, false, false);
        ASSERT_TRUE(file.isOpen());
        for (const Group& group : groups) {
            LumfBaseNode* node
                = file.getRootNode()->createChild(group.name, "com.orvane.Regular", false);
            ASSERT_NE(node, nullptr);
            for (int index = 0; index < group.childGroups; ++index)
                ASSERT_NE(
                    node->createChild(childName(index), "com.orvane.Regular", false), nullptr);
            const float value = 1.0f;
            const std::uint64_t one = 1;
            ASSERT_TRUE(node->writeData("data", &value, H5T_NATIVE_FLOAT, 4, 1, &one));
            // Made with HDF5 directly. The link points to a real group, so a lookup that followed
            // it would wrongly report a child.
            ASSERT_GE(H5Lcreate_soft(("/" + std::string(group.name) + "/g00").c_str(),
                          node->getGroupId(), "soft", H5P_DEFAULT, H5P_DEFAULT),
                0);
        }
        // Closed explicitly and checked, since the loop below opens the same path again.
        ASSERT_TRUE(file.close());
    }
    for (const Mode& mode : allModes) {
        SCOPED_TRACE(describe(mode));
        LumfFile file(path.string(), false, mode.readOnly, mode.lazy);
        ASSERT_TRUE(file.isOpen());
        for (const Group& group : groups) {
            SCOPED_TRACE(group.name);
            const LumfBaseNode* node = file.getNodeByPath(group.name);
            ASSERT_NE(node, nullptr);
            Names expected;
            for (int index = 0; index < group.childGroups; ++index)
                expected.push_back(childName(index));
            EXPECT_EQ(node->getNumChildren(), std::uint64_t(group.childGroups));
            EXPECT_EQ(node->getChildNames({}, false), expected);
            EXPECT_TRUE(node->hasDataset("data"));
            EXPECT_FALSE(node->hasChildGroup("data"));
            // The soft link is neither a dataset nor a child group, although its target g00 is a
            // group.
            EXPECT_FALSE(node->hasDataset("soft"));
            EXPECT_FALSE(node->hasChildGroup("soft"));
            EXPECT_FALSE(node->hasChildGroup("missing"));
            EXPECT_EQ(node->getChild("soft"), nullptr);
            // Looks up the last name as well, "g29" or "g30", so that the answer does not depend
            // on where in the group a child stands.
            const std::string last = expected.back();
            EXPECT_TRUE(node->hasChildGroup(last));
            const LumfBaseNode* child = node->getChild(last);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->getParent(), node);
            EXPECT_EQ(child->getPath(), "/" + std::string(group.name) + "/" + last);
        }
    }
}

TEST(NodeTree, LazyReadingCachesEachChildOnFirstUse)
{
    ScratchFolder scratch;
    LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, true, true);
    const LumfBaseNode* root = file.getRootNode();
    EXPECT_EQ(root->getReferenceCount(), 1);
    LumfBaseNode* a = root->getChild("a");
    ASSERT_NE(a, nullptr);
    // The second lookup must return the node made by the first one; a new object would break
    // comparisons by pointer.
    EXPECT_EQ(root->getChild("a"), a);
    EXPECT_EQ(a->getParent(), root);
    // The count is about links in the tree and does not grow with repeated lookups.
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(a->getFile(), &file);
    EXPECT_GT(a->getGroupId(), 0);
}

// In a writable file a lookup that found nothing must not be remembered as final, because the link
// may be created afterwards.
TEST(NodeTree, LazyWritableFilesSeeLinksMadeAfterALookupFoundNone)
{
    ScratchFolder scratch;
    LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, false, true);
    LumfBaseNode* root = file.getRootNode();
    // These three calls ask before anything is created, so a cached miss or count would show up in
    // the checks that follow.
    EXPECT_EQ(root->getChild("later"), nullptr);
    EXPECT_EQ(root->getNumChildren(), 4u);
    EXPECT_FALSE(root->hasDataset("value"));

    LumfBaseNode* later = root->createChild("later", "com.orvane.Regular", false);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(root->getChild("later"), later);
    EXPECT_EQ(root->getNumChildren(), 5u);
    EXPECT_EQ(root->getChildNames({}, false), (Names { "a", "b", "later", "unknown", "zeta" }));
    ASSERT_TRUE(root->writeNarrowStringData("value", "v"));
    EXPECT_TRUE(root->hasDataset("value"));
    EXPECT_EQ(root->readStringData("value", {}), "v");

    // Also a group linked behind the tree's back, after a lookup missed it.
    EXPECT_EQ(root->getChild("AAA"), nullptr);
    const hid_t group
        = H5Gcreate2(root->getGroupId(), "AAA", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(group, 0);
    // This releases the handle only; the group stays linked in the file.
    H5Gclose(group);
    EXPECT_NE(root->getChild("AAA"), nullptr);
    // Capitals sort before small letters, which puts "AAA" ahead of "a".
    EXPECT_EQ(root->getChildNameByIndex(0, false), "AAA");

    ASSERT_TRUE(root->removeChild("later"));
    ASSERT_TRUE(root->removeData("value"));
    EXPECT_EQ(root->getChild("later"), nullptr);
    EXPECT_FALSE(root->hasDataset("value"));
    // Four groups from the fixture plus "AAA"; "later" has come and gone.
    EXPECT_EQ(root->getNumChildren(), 5u);
}

TEST(NodeTree, TypeFiltersCompareTheStoredKeyInLazyFiles)
{
    // Both modes are read-only, because a writable eager opening would store a key in "x" and
    // change what is tested last.
    for (const Mode& mode : { Mode { true, false }, Mode { true, true } }) {
        SCOPED_TRACE(describe(mode));
        ScratchFolder scratch;
        LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, mode.readOnly, mode.lazy);
        const LumfBaseNode* root = file.getRootNode();
        // Eagerly, "unknown" became a plain node; lazily only stored keys count.
        EXPECT_EQ(root->getChildNames("com.orvane.Regular", false),
            mode.lazy ? (Names { "a", "b", "zeta" }) : (Names { "a", "b", "unknown", "zeta" }));
        // Eagerly nothing matches, since the node for "unknown" reports the regular type; lazily
        // the key in the file is compared and does match.
        EXPECT_EQ(root->getChildNames("com.orvane.NoSuchType", false),
            mode.lazy ? Names { "unknown" } : Names {});
        // "x" has no stored key at all.
        EXPECT_EQ(root->getChild("a")->getChildNames("com.orvane.Regular", false),
            mode.lazy ? Names {} : Names { "x" });
    }
}

TEST(NodeTree, AGroupLinkedFromTwoParentsIsOneNode)
{
    ScratchFolder scratch;
    // Unlike in other tests, the capture must exist before the opening, which is when the
    // multiple-link warnings are logged.
    LogCapture log;
    LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, false, false);
    ASSERT_TRUE(file.isOpen());
    LumfBaseNode* a = file.getNodeByPath("a");
    LumfBaseNode* b = file.getNodeByPath("b");
    LumfBaseNode* x = file.getNodeByPath("a/x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(b->getChild("x"), x);
    // Both links lead to one object, which can name only one parent; after this opening that is
    // "a".
    EXPECT_EQ(x->getParent(), a);
    EXPECT_EQ(x->getReferenceCount(), 2);
    EXPECT_EQ(
        log.texts(base::logging::Severity::warning), std::vector<std::wstring>(2, multipleLinks));

    // Removing one link leaves the node alive under the other parent.
    ASSERT_TRUE(a->removeChild("x"));
    EXPECT_EQ(a->getChild("x"), nullptr);
    EXPECT_EQ(b->getChild("x"), x);
    EXPECT_EQ(x->getReferenceCount(), 1);
    EXPECT_EQ(x->getChild("inner")->getPath(), "/a/x/inner"); // the stale parent stays
}

// Opening alone changes the file in this mode: groups without a type key get the regular one
// written to them, at each depth tested.
TEST(NodeTree, AWritableEagerOpenStampsUntypedGroups)
{
    UTILS_REQUIRE_PROGRAM("h5dump");
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "tree.lumf");
    {
        // The block ends before h5dump runs, so the tool reads a file that is closed and complete.
        LumfFile file(path.string(), false, false, false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.getNodeByPath("a/x")->getTypeKey(), "com.orvane.Regular");
    }
    EXPECT_EQ(storedTypeKey(path, "/a/x", scratch), "com.orvane.Regular");
    EXPECT_EQ(storedTypeKey(path, "/a/x/inner", scratch), "com.orvane.Regular");
    // A key that is present but unknown is left as it is; only missing keys are filled in.
    EXPECT_EQ(storedTypeKey(path, "/unknown", scratch), "com.orvane.NoSuchType");
}

TEST(NodeTree, ReadOnlyAndLazyOpeningsLeaveTheFileByteIdentical)
{
    // The fourth mode, writable and eager, is left out because it stores missing type keys.
    for (const Mode& mode : { Mode { true, false }, Mode { true, true }, Mode { false, true } }) {
        SCOPED_TRACE(describe(mode));
        ScratchFolder scratch;
        const auto path = copyFixture(scratch, "tree.lumf");
        const std::string before = lumf::test::fileBytes(path);
        {
            LumfFile file(path.string(), false, mode.readOnly, mode.lazy);
            ASSERT_TRUE(file.isOpen());
            const LumfBaseNode* x = file.getNodeByPath("a/x/inner");
            ASSERT_NE(x, nullptr);
            // The group has no stored key, and the default type must be supplied in memory without
            // writing it.
            EXPECT_EQ(x->getTypeKey(), "com.orvane.Regular");
            file.getRootNode()->getChildNames("com.orvane.Regular", true);
        }
        EXPECT_EQ(lumf::test::fileBytes(path), before);
    }
}

TEST(NodeTree, EagerFilesAnswerFromTheTreeInMemory)
{
    ScratchFolder scratch;
    LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, false, false);
    LumfBaseNode* root = file.getRootNode();
    // A group linked behind the tree's back is named by index but not found.
    const hid_t group
        = H5Gcreate2(root->getGroupId(), "AAA", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(group, 0);
    H5Gclose(group);
    // The name by index is read from the file, while the lookups below search the nodes built at
    // opening. The count also stays at 4, although the file now has five groups. A lazy writable
    // file would find the new group.
    EXPECT_EQ(root->getChildNameByIndex(0, false), "AAA");
    EXPECT_EQ(root->getChildByIndex(0, false), nullptr);
    EXPECT_EQ(root->getChild("AAA"), nullptr);
    EXPECT_EQ(root->getNumChildren(), 4u);
}

TEST(NodeTree, Navigation)
{
    ScratchFolder scratch;
    LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, true, false);
    LumfBaseNode* root = file.getRootNode();
    LumfBaseNode* a = root->getChild("a");
    LumfBaseNode* b = root->getChild("b");
    LumfBaseNode* x = a->getChild("x");
    LumfBaseNode* inner = x->getChild("inner");

    // Zero and negative steps give the node itself. From inner, one step is x, two are a, three
    // the root, and a fourth leaves the tree.
    EXPECT_EQ(inner->getAncestor(-1), inner);
    EXPECT_EQ(inner->getAncestor(0), inner);
    EXPECT_EQ(inner->getAncestor(2), a);
    EXPECT_EQ(inner->getAncestor(3), root);
    EXPECT_EQ(inner->getAncestor(4), nullptr);
    // A node counts as its own ancestor, so callers that need a strict ancestor must exclude
    // equality themselves.
    EXPECT_TRUE(inner->isAncestorOf(inner));
    EXPECT_TRUE(root->isAncestorOf(inner));
    EXPECT_FALSE(inner->isAncestorOf(root));
    EXPECT_FALSE(b->isAncestorOf(inner));
    EXPECT_FALSE(a->isAncestorOf(nullptr));
    EXPECT_EQ(inner->getFilePath(), file.getPath().wstring());

    // An empty path is the start node, but separators alone are not a path. Doubled separators
    // inside a path and one at its end are tolerated, two at the end are not. A backslash
    // separates like a slash, "." stays in place, and ".." climbs one parent and fails above the
    // root.
    const std::pair<const char*, LumfBaseNode*> paths[] = {
        { "", root },
        { "/", nullptr },
        { "///", nullptr },
        { "a", a },
        { "/a/x/inner", inner },
        { "a\\x", x },
        { "a//x", x },
        { "a/x/", x },
        { "a/x//", nullptr },
        { "a/../b", b },
        { "a/..", root },
        { "./a/./x", x },
        { "..", nullptr },
        { "a/nope", nullptr },
        { "$(MATERIALS)", nullptr },
    };
    for (const auto& [path, expected] : paths)
        EXPECT_EQ(LumfBaseNode::resolvePath(root, path), expected) << path;
    // Without a start node even the empty path has no answer.
    EXPECT_EQ(LumfBaseNode::resolvePath(nullptr, ""), nullptr);
    // Three steps up lead from inner over x and a to the root, and "b" is looked up there.
    EXPECT_EQ(LumfBaseNode::resolvePath(inner, "../../../b"), b);
}

TEST(NodeTree, LinksBackToEnclosingGroupsAreNoChildren)
{
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy);
        ScratchFolder scratch;
        // Created before the file, so that it catches the warnings whether they come while opening
        // or at a later lookup.
        LogCapture log;
        LumfFile file(copyFixture(scratch, "cycle.lumf").string(), false, true, lazy);
        ASSERT_TRUE(file.isOpen());
        // Were these links children, a group would contain itself and a recursive walk would never
        // end.
        EXPECT_EQ(file.getNodeByPath("a/top"), nullptr);
        EXPECT_EQ(file.getNodeByPath("a/b/up"), nullptr);
        const LumfBaseNode* leaf = file.getNodeByPath("a/b/leaf");
        ASSERT_NE(leaf, nullptr);
        // A walk of the whole tree ends, and finds the one operator once.
        std::vector<LumfBaseNode*> operators;
        file.getRootNode()->collectChunkLookupOperators(operators, false);
        // The leaf was fetched through a pointer to const, and the cast only makes the types match
        // for comparing addresses.
        EXPECT_EQ(operators, std::vector<LumfBaseNode*> { const_cast<LumfBaseNode*>(leaf) });
        const auto warnings = log.texts(base::logging::Severity::warning);
        // Checks that the warning appears, not how often.
        EXPECT_NE(
            std::find(warnings.begin(), warnings.end(), L"Link to an enclosing group skipped."),
            warnings.end());
    }
}

/*
 * Checks how nodes refer to each other inside one file: making and resolving link paths, expanding
 * macros, following supersession links, walking the tree and replacing a node. The fixture builds
 * the same small material tree before each test, and the tests compare node pointers from it with
 * what lookups return. Some tests then close the file and open it again, after which nodes are
 * compared by path or fetched anew, since the fixture's pointers belong to the closed file.
 */
#include "CoreFixtures.h"

#include <lumf/LumfFile.h>
#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>

#include <gtest/gtest.h>

#include <H5Tpublic.h>

#include <cstdint>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::LumfVersion;
using lumf::test::regularTypeKey;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

// This is an absolute path, while the two constants after it are bare child names that also serve
// in create().
const std::string materialsPath = "/com.orvane.Materials";
const std::string representationsName = "com.orvane.Representations";
const std::string resourcesName = "com.orvane.Resources";

using RepresentationsNode
    = lumf::LumfEnumerationNode<lumf::LumfRepresentationNode, lumf::LumfBaseNode>;

// Reports a failed creation but still returns the null child, because GoogleTest's fatal
// assertions work only in functions returning void.
LumfBaseNode* create(LumfBaseNode* parent, const std::string& name, const std::string& typeKey)
{
    LumfBaseNode* child = parent->createChild(name, typeKey, false);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Stores a version as three 32-bit integers in the order major, minor, revision. The fatal
// assertion leaves this helper, not the test that called it.
void writeVersion(LumfBaseNode* node, const std::string& name, const LumfVersion& version)
{
    const std::int32_t values[3] = { version.major, version.minor, version.revision };
    const std::uint64_t dims[1] = { 3 };
    ASSERT_TRUE(node->writeData(name, values, H5T_NATIVE_INT32, sizeof(values[0]), 1, dims));
}

/// Two materials: "m" holding a resource, a plain child and a layered
/// representation with a specular model in it, and "n" with one plain child.
class MaterialTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opened for writing. The tests that reopen this path reset the pointer first, so two
        // handles are not open on it together.
        file = std::make_unique<LumfFile>((scratch / "links.lumf").string(), true, false, false);
        ASSERT_TRUE(file->isOpen());
        LumfBaseNode* materials = file->getMaterialsNode(true);
        ASSERT_NE(materials, nullptr);
        // The resulting tree under the materials node is m/notes, m/com.orvane.Resources/r,
        // m/com.orvane.Representations/0/spec/params and n/x.
        material = create(materials, "m", lumf::LumfMaterialNode::staticTypeKey());
        notes = create(material, "notes", regularTypeKey);
        resources
            = create(material, resourcesName, lumf::LumfResourceCollectionNode::staticTypeKey());
        resource = create(resources, "r", lumf::LumfResourceCollectionNode::staticTypeKey());
        representations
            = create(material, representationsName, RepresentationsNode::staticTypeKey());
        layered = create(representations, "0", lumf::LumfLayeredNode::staticTypeKey());
        specular = create(layered, "spec", lumf::LumfGGXSpecularModelNode::staticTypeKey());
        inSpecular = create(specular, "params", regularTypeKey);
        // The second material is reached just through its child, which gives the tests a target
        // outside "m".
        other = create(
            create(materials, "n", lumf::LumfMaterialNode::staticTypeKey()), "x", regularTypeKey);
    }

    // Declared before the file so that it is destroyed after it: members go in reverse order, and
    // the file has to be closed before its folder goes.
    ScratchFolder scratch;
    std::unique_ptr<LumfFile> file;
    // These pointers do not own their nodes and must not be used once the file is reset.
    LumfBaseNode* material = nullptr;
    LumfBaseNode* notes = nullptr;
    LumfBaseNode* resources = nullptr;
    LumfBaseNode* resource = nullptr;
    LumfBaseNode* representations = nullptr;
    LumfBaseNode* layered = nullptr;
    LumfBaseNode* specular = nullptr;
    LumfBaseNode* inSpecular = nullptr;
    LumfBaseNode* other = nullptr;
};

} // namespace

TEST_F(MaterialTree, LinkPathsUseTheDeepestMacroAndLeadBackToTheirTarget)
{
    // With macros, the one naming the closest ancestor of the target wins, so "r" uses
    // $(MATERIAL_RESOURCES) and not $(MATERIAL). "x" lies in another material than the context,
    // which leaves $(MATERIALS). Seen from "m", which is inside no representation, "0" is found
    // through $(MATERIAL_REPRESENTATIONS).
    const struct {
        const LumfBaseNode* context;
        const LumfBaseNode* target;
        // Relative form applies when the target is the context or lies below it, and then takes
        // precedence over macros. For a target elsewhere the result is an absolute path; no "../"
        // is produced.
        bool relative;
        bool useMacros;
        std::string expected;
    } cases[] = {
        { specular, resource, false, true, "$(MATERIAL_RESOURCES)/r" },
        { specular, notes, false, true, "$(MATERIAL)/notes" },
        { specular, other, false, true, "$(MATERIALS)/n/x" },
        { specular, representations, false, true, "$(MATERIAL_REPRESENTATIONS)" },
        { specular, inSpecular, false, true, "$(REPRESENTATION)/params" },
        { specular, layered, false, true, "$(TOP_REPRESENTATION)" },
        { material, layered, false, true, "$(MATERIAL_REPRESENTATIONS)/0" },
        { specular, specular, true, true, "." },
        { specular, inSpecular, true, false, "./params" },
        { layered, inSpecular, true, true, "./spec/params" },
        { specular, resource, true, false, materialsPath + "/m/com.orvane.Resources/r" },
        { specular, resource, false, false, materialsPath + "/m/com.orvane.Resources/r" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string path = c.context->makeLinkPath(c.target, c.relative, c.useMacros);
        EXPECT_EQ(path, c.expected);
        // Resolving has to start from the same context, since macros and "./" have no meaning
        // without it.
        EXPECT_EQ(c.context->getNodeByLinkPath(path), c.target);
    }
    // An empty path stands for no link, both for the root in this form and for a null target.
    EXPECT_EQ(specular->makeLinkPath(file->getRootNode(), false, false), "");
    EXPECT_EQ(specular->makeLinkPath(nullptr, true, true), "");
}

TEST_F(MaterialTree, MacrosExpandFromTheContextNode)
{
    const std::string layeredPath = materialsPath + "/m/com.orvane.Representations/0";
    const struct {
        const LumfBaseNode* context;
        std::string path;
        // False means a known macro had no value for this context. An unknown name such as
        // $(UNKNOWN) is left as plain text and does not count as a failure.
        bool expanded;
        // Replacement is purely textual. A macro in the middle of a path brings its own leading
        // slash, so "/n/" followed by $(MATERIALS) gives a double slash, and a macro without a
        // value stays in place while its neighbours are still replaced.
        std::string expected;
    } cases[] = {
        { file->getRootNode(), "$(COLORSPECS)/a$(DEVICESPECS)", true,
            "/com.orvane.ColorSpecs/a/com.orvane.DeviceSpecs" },
        { other, "$(MATERIAL)/$(MATERIALS)", true, materialsPath + "/n/" + materialsPath },
        { material, "$(MATERIAL_RESOURCES)/r", true, materialsPath + "/m/com.orvane.Resources/r" },
        { inSpecular, "$(REPRESENTATION)|$(TOP_REPRESENTATION)", true,
            layeredPath + "/spec|" + layeredPath },
        { file->getRootNode(), "$(MATERIAL)/x", false, "$(MATERIAL)/x" },
        { material, "$(MATERIAL)$(REPRESENTATION)", false, materialsPath + "/m$(REPRESENTATION)" },
        { material, "$(UNKNOWN)/x", true, "$(UNKNOWN)/x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A copy, because the expansion rewrites the string it is given.
        std::string path = c.path;
        EXPECT_EQ(lumf::expandPathMacros(c.context, path), c.expanded);
        EXPECT_EQ(path, c.expected);
    }
    // From "params" the search climbs past "spec" to the outermost representation, "0".
    EXPECT_EQ(lumf::getTopRepresentationPath(inSpecular), layeredPath);
    EXPECT_EQ(lumf::getTopRepresentationPath(material), "");
    // A macro that cannot be expanded makes the whole link unresolvable.
    EXPECT_EQ(material->getNodeByLinkPath("$(REPRESENTATION)"), nullptr);
}

TEST_F(MaterialTree, LinksAreReadOnlyFromDatasetsTypedLink)
{
    // Both datasets hold the same text, so just the stored type can tell the link from the string.
    specular->writeLink("toNotes", "$(MATERIAL)/notes");
    specular->writeNarrowStringData("plainText", "$(MATERIAL)/notes");

    // The old content shows that the output is overwritten on success and cleared on failure.
    std::string path = "stale";
    EXPECT_TRUE(specular->readLinkDataset("toNotes", path, false));
    EXPECT_EQ(path, "$(MATERIAL)/notes");
    // The last argument asks for macro expansion; the call before it returned the text as stored.
    EXPECT_TRUE(specular->readLinkDataset("toNotes", path, true));
    EXPECT_EQ(path, materialsPath + "/m/notes");
    EXPECT_FALSE(specular->readLinkDataset("plainText", path, false));
    EXPECT_EQ(path, "");

    // The default is used when the dataset is missing and also when it exists but is no link. It
    // goes through the same expansion: "../spec" has no macro and stays, while $(REPRESENTATION)
    // becomes the path of "spec" itself.
    EXPECT_EQ(specular->readLinkPath("plainText", true, "../spec"), "../spec");
    EXPECT_EQ(specular->readLinkPath("missing", true, "$(REPRESENTATION)"),
        materialsPath + "/m/com.orvane.Representations/0/spec");
    EXPECT_EQ(specular->readLinkPath("missing", true, ""), "");

    // A real link wins over the default path. The default "params" resolves from "spec", and an
    // empty default gives null, not the start node.
    EXPECT_EQ(specular->getLinkedNode("toNotes", "params"), notes);
    EXPECT_EQ(specular->getLinkedNode("plainText", "params"), inSpecular);
    EXPECT_EQ(specular->getLinkedNode("missing", ""), nullptr);

    // Links survive a reopening in either reading mode.
    file.reset();
    for (const bool lazy : { false, true }) {
        LumfFile reopened((scratch / "links.lumf").string(), false, true, lazy);
        const LumfBaseNode* node
            = reopened.getNodeByPath(materialsPath + "/m/com.orvane.Representations/0/spec");
        ASSERT_NE(node, nullptr);
        const LumfBaseNode* linked = node->getLinkedNode("toNotes", "");
        ASSERT_NE(linked, nullptr) << lazy;
        // The reopened file has its own node objects, so the target is compared by path.
        EXPECT_EQ(linked->getPath(), materialsPath + "/m/notes");
    }
}

TEST_F(MaterialTree, SupersessionFollowsUsableSuccessors)
{
    LumfBaseNode* a = create(notes, "A", regularTypeKey);
    LumfBaseNode* b = create(notes, "B", regularTypeKey);
    LumfBaseNode* c = create(notes, "C", regularTypeKey);
    // The results below need this version to be at least 1.5.0 and below 2.0.0.
    const LumfVersion current = lumf::getCurrentVersion();
    EXPECT_EQ(lumf::findNewestUsableNode(a, current), a);
    EXPECT_EQ(lumf::findNewestUsableNode(nullptr, current), nullptr);

    // A link is relative to the node that holds it, so "../B" leaves "A" and enters its sibling.
    a->writeLink("NodeSupersededBy", "../B");
    b->writeLink("NodeSupersededBy", "$(MATERIAL)/notes/C");
    EXPECT_EQ(lumf::findNewestUsableNode(a, current), a); // B has no "MinSDKVersion"

    // A successor is usable when its minimum is not above the given version. With 2.0.0 the walk
    // reaches C, since an equal version is enough; with 1.4.9 even B's 1.5.0 is too new and A
    // remains.
    writeVersion(b, "MinSDKVersion", { 1, 5, 0 });
    writeVersion(c, "MinSDKVersion", { 2, 0, 0 });
    EXPECT_EQ(lumf::findNewestUsableNode(a, current), b);
    EXPECT_EQ(lumf::findNewestUsableNode(a, { 2, 0, 0 }), c);
    EXPECT_EQ(lumf::findNewestUsableNode(a, { 1, 4, 9 }), a);

    // A chain linked back onto itself ends instead of walking forever.
    writeVersion(a, "MinSDKVersion", { 1, 0, 0 });
    // With every minimum at 1.0.0, the walk goes from A to B to C, meets A again and keeps C, the
    // last new node.
    writeVersion(c, "MinSDKVersion", { 1, 0, 0 });
    c->writeLink("NodeSupersededBy", "../A");
    EXPECT_EQ(lumf::findNewestUsableNode(a, current), c);
}

TEST_F(MaterialTree, TreeWalksAndRepresentationLookups)
{
    std::vector<std::string> visited;
    // A node counts as its own ancestor here, so the walk starts at "m", and it stops on reaching
    // "n". Children come in name order, not in the order SetUp made them: "notes" was created
    // first and is visited last.
    for (const LumfBaseNode* node = material; node && material->isAncestorOf(node);
         node = lumf::getNextNodeDepthFirst(node, false))
        visited.push_back(node->getName());
    EXPECT_EQ(visited,
        (std::vector<std::string> {
            "m", representationsName, "0", "spec", "params", resourcesName, "r", "notes" }));
    // Passing true skips the children, so the walk goes on to the next sibling, not to "0".
    EXPECT_EQ(lumf::getNextNodeDepthFirst(representations, true), resources);
    EXPECT_EQ(lumf::getNextNodeDepthFirst(other, false), nullptr);

    EXPECT_EQ(lumf::getRepresentationByIndex(representations, 0), layered);
    EXPECT_EQ(lumf::getRepresentationByIndex(representations, 1), nullptr);
    // A node that is not a representation enumeration has no indexed representations, whatever it
    // contains.
    EXPECT_EQ(lumf::getRepresentationByIndex(material, 0), nullptr);
    // The search starts at the parent, so a representation is not its own enclosing one, and the
    // top one gives null.
    EXPECT_EQ(lumf::findEnclosingRepresentation(inSpecular), specular);
    EXPECT_EQ(lumf::findEnclosingRepresentation(specular), layered);
    EXPECT_EQ(lumf::findEnclosingRepresentation(layered), nullptr);

    const std::string collection = lumf::LumfResourceCollectionNode::staticTypeKey();
    EXPECT_FALSE(resources->isIndexedCollection()); // "r" is no index name
    LumfBaseNode* indexed = create(resources, "indexed", collection);
    // An empty collection already counts as indexed. Gaps such as 0 and 12 are accepted, but one
    // child like "01", which is no index name, ends it.
    EXPECT_TRUE(indexed->isIndexedCollection());
    create(indexed, "0", collection);
    create(indexed, "12", collection);
    EXPECT_TRUE(indexed->isIndexedCollection());
    create(indexed, "01", collection);
    EXPECT_FALSE(indexed->isIndexedCollection());
    EXPECT_FALSE(representations->isIndexedCollection()); // an enumeration
    EXPECT_FALSE(notes->isIndexedCollection()); // no collection
}

TEST_F(MaterialTree, PathsResolveRelativeToTheStartNode)
{
    // A leading separator does not lead to the root: the backslash path to "r" still starts at
    // "m". Both slashes separate components, and repeated or trailing ones are skipped. The empty
    // path is the start node, but a path of separators alone is null.
    const struct {
        std::string path;
        const LumfBaseNode* expected;
    } cases[] = {
        { "", material },
        { "///", nullptr },
        { "\\", nullptr },
        { "notes/../com.orvane.Resources", resources },
        { "notes/..", material },
        { "./notes/", notes },
        { "\\com.orvane.Resources\\\\r", resource },
        { "../n/x", other },
        { "../../../..", nullptr },
        { "missing/..", nullptr },
        { "$(MATERIAL)", nullptr },
    };
    // Every component must exist, so "missing/.." fails instead of cancelling out, and climbing
    // above the root fails too. Macros are not expanded here; that belongs to getNodeByLinkPath.
    for (const auto& c : cases)
        EXPECT_EQ(LumfBaseNode::resolvePath(material, c.path), c.expected) << c.path;
}

TEST_F(MaterialTree, ReplacingANodeKeepsItsNameAndDropsItsContent)
{
    // Gives the old node some content whose absence can be checked after the replacement.
    notes->writeNarrowStringData("text", "old");
    // The old pointer is not used after this call; the test goes on with the returned node.
    LumfBaseNode* replaced = notes->replaceWithNewType(lumf::LumfColorSpecNode::staticTypeKey());
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->getName(), "notes");
    EXPECT_EQ(replaced->getParent(), material);
    EXPECT_EQ(material->getChild("notes"), replaced);
    EXPECT_EQ(replaced->getTypeKey(), lumf::LumfColorSpecNode::staticTypeKey());
    EXPECT_FALSE(replaced->hasData("text"));

    // An unknown type must fail before the existing node is touched, so the same node is still
    // found afterwards.
    EXPECT_EQ(replaced->replaceWithNewType("com.orvane.NoSuchType"), nullptr);
    EXPECT_EQ(material->getChild("notes"), replaced);
    EXPECT_EQ(file->getRootNode()->replaceWithNewType(regularTypeKey), nullptr);

    // Closing finishes the file on disk, so the bytes taken next are its final state. The inner
    // block closes the read-only file again before the second comparison.
    file.reset();
    const auto path = scratch / "links.lumf";
    const std::string before = lumf::test::fileBytes(path);
    {
        LumfFile readOnly(path.string(), false, true, false);
        LumfBaseNode* kept = readOnly.getNodeByPath(materialsPath + "/m/notes");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->replaceWithNewType(regularTypeKey), nullptr);
        EXPECT_EQ(readOnly.getNodeByPath(materialsPath + "/m/notes"), kept);
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

/*
 * Opens copies of one fixture file to check which node class each place in the tree receives, in
 * what order operators are collected, and how the file object finds, creates or replaces its root
 * collections. Each test works on a copy in its own scratch folder, so the writable opening in the
 * last test cannot disturb the others. Blocks around a LumfFile matter, because the object must be
 * gone before the bytes are compared or the same path is opened again.
 */
#include "CoreFixtures.h"

#include <lumf/LumfFile.h>
#include <lumf/node/NodeClasses.h>

#include <gtest/gtest.h>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::test::copyFixture;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

const std::string legacyCollection
    = "com.orvane.Collection<com.orvane.Resource,com.orvane.Resource>";

// Accepts derived classes too, and gives false for a null node, so a path that is not found fails
// the expectation instead of crashing.
template <class Node> bool isA(const LumfBaseNode* node)
{
    return dynamic_cast<const Node*>(node) != nullptr;
}

} // namespace

TEST(NodeTree, LegacyKeysReadByPlaceInEagerAndLazyFiles)
{
    using OperatorCollection
        = lumf::LumfCollectionNode<lumf::LumfResourceOperatorNode, lumf::LumfBaseNode>;
    using PlainEnumeration
        = lumf::LumfEnumerationNode<lumf::LumfRegularNode, lumf::LumfRegularNode>;
    // Both ways of loading must settle on the same classes, although a lazy file makes its nodes
    // only when asked.
    for (const bool lazy : { false, true }) {
        SCOPED_TRACE(lazy);
        ScratchFolder scratch;
        const auto path = copyFixture(scratch, "classes.lumf");
        const std::string before = lumf::test::fileBytes(path);
        {
            LumfFile file(path.string(), false, true, lazy);
            EXPECT_TRUE(isA<OperatorCollection>(file.getNodeByPath("representation/operators")));
            EXPECT_TRUE(isA<lumf::LumfResourceCollectionNode>(file.getNodeByPath("resources")));
            EXPECT_TRUE(isA<PlainEnumeration>(file.getNodeByPath("representation/outer/chunks")));
            EXPECT_TRUE(
                isA<PlainEnumeration>(file.getNodeByPath("representation/outer/deep/chunks")));
            EXPECT_TRUE(isA<lumf::LumfResourceEnumerationNode>(file.getNodeByPath("chunks")));
            // Only the class changes; the stored key is what a lazy filter sees.
            EXPECT_EQ(file.getRootNode()->getChildNames(legacyCollection, false),
                lazy ? std::vector<std::string> { "resources" } : std::vector<std::string> {});
        }
        // The file is closed by now, so a corrected class written back at any point, even on
        // closing, would show as a difference.
        EXPECT_EQ(lumf::test::fileBytes(path), before);
    }
}

TEST(NodeTree, ChunkLookupOperatorsAreCollectedDepthFirstInNameOrder)
{
    ScratchFolder scratch;
    LumfFile file(copyFixture(scratch, "classes.lumf").string(), false, true, true);
    LumfBaseNode* outer = file.getNodeByPath("representation/outer");
    LumfBaseNode* inner = file.getNodeByPath("representation/outer/deep/inner");
    LumfBaseNode* beside = file.getNodeByPath("beside");
    // Without this check, a wrong class for the nested node would look like a fault of the
    // collecting below.
    ASSERT_TRUE(isA<lumf::LumfChunkLookupOperatorNode>(inner));

    std::vector<LumfBaseNode*> found;
    // With true the walk does not look beneath an operator it has found: "inner" lies under
    // "outer" and is left out. "beside" comes first because it sorts before "representation".
    file.getRootNode()->collectChunkLookupOperators(found, true);
    EXPECT_EQ(found, (std::vector<LumfBaseNode*> { beside, outer }));
    found.clear();
    file.getRootNode()->collectChunkLookupOperators(found, false);
    EXPECT_EQ(found, (std::vector<LumfBaseNode*> { beside, outer, inner }));
}

TEST(LumfFile, RootCollections)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "classes.lumf");
    {
        LumfFile file(path.string(), false, true, true);
        ASSERT_NE(file.findMaterialsNode(), nullptr);
        EXPECT_EQ(file.getMaterialsNode(false), file.findMaterialsNode());
        EXPECT_NE(file.findColorSpecsNode(), nullptr);
        EXPECT_EQ(file.findDeviceSpecsNode(), nullptr);
        EXPECT_EQ(file.findResourcesNode(), nullptr); // stored as a plain node
        EXPECT_EQ(file.getResourcesNode(true), nullptr); // read-only: not replaced
        // Three entries are counted, yet index 2 and the name "other" give null, so a caller must
        // check each result even below the count.
        EXPECT_EQ(file.getNumMaterials(), 3u);
        EXPECT_EQ(file.getMaterial("m1")->getName(), "m1");
        EXPECT_EQ(file.getMaterial("other"), nullptr);
        EXPECT_EQ(file.getMaterial("none"), nullptr);
        EXPECT_EQ(file.getMaterial(0, false)->getName(), "m1");
        EXPECT_EQ(file.getMaterial(2, false), nullptr);
    }
    // Opened writable and eager this time; the read-only object above has already been destroyed
    // at the end of its block.
    LumfFile file(path.string(), false, false, false);
    lumf::LumfResourceCollectionNode* resources = file.getResourcesNode(true);
    ASSERT_NE(resources, nullptr);
    // The find call must now return the replacement, not the plain node that held the place
    // before.
    EXPECT_EQ(file.findResourcesNode(), resources);
    EXPECT_EQ(file.getNodePath(resources), "/com.orvane.Resources");
    EXPECT_EQ(resources->getTypeKey(), "com.orvane.ResourceCollection");
    EXPECT_NE(file.getNodeByPath("/com.orvane.Materials/m1"), nullptr);

    LumfFile fresh((scratch / "fresh.lumf").string(), false, false, false);
    // Finding creates nothing: the count stays 0 and the node null until getMaterialsNode is
    // called with true.
    EXPECT_EQ(fresh.findMaterialsNode(), nullptr);
    EXPECT_EQ(fresh.getNumMaterials(), 0u);
    ASSERT_NE(fresh.getMaterialsNode(true), nullptr);
    EXPECT_EQ(
        fresh.getMaterialsNode(true)->getTypeKey(), "com.orvane.Collection<com.orvane.Material>");
    ASSERT_NE(fresh.getColorSpecsNode(true), nullptr);
    EXPECT_FALSE(fresh.isEmpty());
}

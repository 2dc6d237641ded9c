/*
 * Sets and reads node versions through the free functions while a new file is open, then closes
 * the file and checks with h5dump how the one remaining version is stored.
 */
#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

using lumf::LumfBaseNode;
using lumf::LumfVersion;
using MIRAVEL::utils::test::ScratchFolder;

TEST(NodeVersions, TheDefaultVersionIsStoredAsAbsence)
{
    ScratchFolder scratch;
    const auto path = scratch / "versions.lumf";
    {
        // The inner scope destroys `file` before h5dump runs, so the dump reads a file this
        // process is no longer writing.
        lumf::LumfFile file(path.string(), true, false, false);
        LumfBaseNode* root = file.getRootNode();
        LumfBaseNode* colorSpec
            = root->createChild("spec", lumf::LumfColorSpecNode::staticTypeKey(), false);
        LumfBaseNode* sample
            = root->createChild("sample", lumf::LumfReflectanceSampleNode::staticTypeKey(), false);
        LumfBaseNode* layered
            = root->createChild("layered", lumf::LumfLayeredNode::staticTypeKey(), false);
        // Stops the test here on a null node, since the lines below dereference all three.
        ASSERT_TRUE(colorSpec && sample && layered);

        // Nothing has been set yet, so 1.0.0 here is the fallback for a missing entry.
        EXPECT_EQ(lumf::getNodeVersion(*colorSpec), (LumfVersion { 1, 0, 0 }));
        EXPECT_TRUE(lumf::setNodeVersion(*colorSpec, { 1, 2, 0 }));
        EXPECT_TRUE(lumf::hasNodeVersion(*colorSpec));
        EXPECT_EQ(lumf::getNodeVersion(*colorSpec), (LumfVersion { 1, 2, 0 }));
        // Setting the default removes the entry: `hasNodeVersion` goes from true to false, while
        // `getNodeVersion` falls back from 1.2.0 to 1.0.0.
        EXPECT_TRUE(lumf::setNodeVersion(*colorSpec, { 1, 0, 0 }));
        EXPECT_FALSE(lumf::hasNodeVersion(*colorSpec));
        EXPECT_EQ(lumf::getNodeVersion(*colorSpec), (LumfVersion { 1, 0, 0 }));
        // Not reset afterwards, so this is the version the dump below looks for.
        EXPECT_TRUE(lumf::setNodeVersion(*sample, { 1, 8, 0 }));

        // Representations keep their own versions; other nodes have none.
        EXPECT_FALSE(lumf::isVersionedNode(*layered));
        // A refused set must return false and also leave no "Version" data behind.
        EXPECT_FALSE(lumf::setNodeVersion(*layered, { 1, 2, 0 }));
        EXPECT_FALSE(layered->hasData("Version"));
        // An unversioned node reads as -1 in each part, which keeps it distinct from a versioned
        // node at the default 1.0.0.
        EXPECT_EQ(lumf::getNodeVersion(*root), (LumfVersion { -1, -1, -1 }));
    }

    // Written as three plain 32-bit integers without a special type.
    UTILS_REQUIRE_PROGRAM("h5dump");
    const std::string dump = MIRAVEL::utils::test::capture(
        "h5dump -d /sample/Version " + MIRAVEL::utils::test::quoted(path), scratch.path());
    EXPECT_NE(dump.find("H5T_STD_I32LE"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0): 1, 8, 0"), std::string::npos) << dump;
    // An empty dump would pass this check alone; the two finds above rule that out.
    EXPECT_EQ(dump.find("lumf.datatype"), std::string::npos) << dump;
}

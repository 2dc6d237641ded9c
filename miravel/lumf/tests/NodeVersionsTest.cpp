#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

using lumf::LumfBaseNode;
using lumf::LumfVersion;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

constexpr LumfVersion none { -1, -1, -1 };

class VersionedNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = std::make_unique<lumf::LumfFile>(path().string(), true, false, false);
        LumfBaseNode* root = file->getRootNode();
        colorSpec = root->createChild("spec", lumf::LumfColorSpecNode::staticTypeKey(), false);
        layered = root->createChild("layered", lumf::LumfLayeredNode::staticTypeKey(), false);
        ASSERT_NE(layered, nullptr);
        svbrdf = layered->createChild("svbrdf", lumf::LumfSvbrdfNode::staticTypeKey(), false);
        ASSERT_NE(svbrdf, nullptr);
        specular = svbrdf->createChild("s", lumf::LumfGGXSpecularModelNode::staticTypeKey(), false);
        plain = root->createChild("plain", "com.orvane.Regular", false);
        ASSERT_TRUE(colorSpec && specular && plain);
    }

    std::filesystem::path path() const { return scratch / "versions.lumf"; }

    ScratchFolder scratch;
    std::unique_ptr<lumf::LumfFile> file;
    LumfBaseNode* colorSpec = nullptr;
    LumfBaseNode* layered = nullptr;
    LumfBaseNode* svbrdf = nullptr;
    LumfBaseNode* specular = nullptr;
    LumfBaseNode* plain = nullptr;
};

} // namespace

TEST_F(VersionedNodes, TheDefaultVersionIsStoredAsAbsence)
{
    EXPECT_EQ(lumf::getNodeVersion(*colorSpec), (LumfVersion { 1, 0, 0 }));
    EXPECT_TRUE(lumf::setNodeVersion(*colorSpec, { 1, 2, 0 }));
    EXPECT_TRUE(lumf::hasNodeVersion(*colorSpec));
    EXPECT_EQ(lumf::getNodeVersion(*colorSpec), (LumfVersion { 1, 2, 0 }));
    EXPECT_TRUE(lumf::setNodeVersion(*colorSpec, { 1, 0, 0 }));
    EXPECT_FALSE(lumf::hasNodeVersion(*colorSpec));
    EXPECT_EQ(lumf::getNodeVersion(*colorSpec), (LumfVersion { 1, 0, 0 }));

    EXPECT_EQ(lumf::getNodeVersion(*specular), none);
    EXPECT_TRUE(lumf::setNodeVersion(*specular, { 1, 3, 0 }));
    EXPECT_TRUE(lumf::setNodeVersion(*specular, none));
    EXPECT_FALSE(lumf::hasNodeVersion(*specular));

    EXPECT_FALSE(lumf::isVersionedNode(*plain));
    EXPECT_FALSE(lumf::setNodeVersion(*plain, { 1, 2, 0 }));
    EXPECT_FALSE(plain->hasData("Version"));
}

TEST_F(VersionedNodes, PropagationRaisesEveryEnclosingRepresentation)
{
    ASSERT_TRUE(lumf::setNodeVersion(*layered, { 1, 5, 0 }));
    EXPECT_TRUE(lumf::setNodeVersion(*specular, { 1, 2, 0 }, true));
    EXPECT_EQ(lumf::getNodeVersion(*svbrdf), (LumfVersion { 1, 2, 0 }));
    EXPECT_EQ(lumf::getNodeVersion(*layered), (LumfVersion { 1, 5, 0 })); // the greater wins
    EXPECT_TRUE(lumf::setNodeVersion(*specular, { 1, 8, 0 }, true));
    EXPECT_EQ(lumf::getNodeVersion(*svbrdf), (LumfVersion { 1, 8, 0 }));
    EXPECT_EQ(lumf::getNodeVersion(*layered), (LumfVersion { 1, 8, 0 }));
    EXPECT_TRUE(lumf::setNodeVersion(*specular, { 1, 3, 0 }, false));
    EXPECT_EQ(lumf::getNodeVersion(*layered), (LumfVersion { 1, 8, 0 }));

    // Written as three plain 32-bit integers without a special type.
    file.reset();
    UTILS_REQUIRE_PROGRAM("h5dump");
    const std::string dump = MIRAVEL::utils::test::capture(
        "h5dump -d /layered/svbrdf/Version " + MIRAVEL::utils::test::quoted(path()),
        scratch.path());
    EXPECT_NE(dump.find("H5T_STD_I32LE"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0): 1, 8, 0"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("lumf.datatype"), std::string::npos) << dump;
}

TEST_F(VersionedNodes, FeatureCodesFollowTheClass)
{
    EXPECT_EQ(lumf::getFeatureCode(*layered), 2);
    EXPECT_EQ(lumf::getFeatureCode(*svbrdf), 1); // not its base, the addition operator
    EXPECT_EQ(lumf::getFeatureCode(*specular), 4);
    EXPECT_EQ(lumf::getFeatureCode(*colorSpec), -1);

    // A lookup that finds nothing needs the newest format and has no version.
    LumfBaseNode* lookup = file->getRootNode()->createChild(
        "lookup", lumf::LumfRepresentationLookupNode::staticTypeKey(), false);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lumf::getFeatureCode(*lookup), 23);
    EXPECT_EQ(lumf::getNodeVersion(*lookup), none);
    EXPECT_FALSE(lumf::setNodeVersion(*lookup, { 1, 9, 0 }));
    EXPECT_FALSE(lookup->hasData("Version"));
}

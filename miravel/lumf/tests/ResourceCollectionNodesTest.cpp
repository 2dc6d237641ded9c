#include "ResourceTestFile.h"

#include <lumf/node/MaterialNodes.h>
#include <lumf/node/PreviewImageEnumeration.h>
#include <lumf/node/ResourceWriters.h>

#include <gtest/gtest.h>

#include <string>

namespace lumf {
namespace {

using test::ResourceTestFile;

TEST(ResourceCollections, ResourcePathStartsBelowTheScopeRoot)
{
    ResourceTestFile file;
    auto* group = file.add("Group", LumfResourceCollectionNode::staticTypeKey());
    auto* colors = file.add("Colors", LumfResourceEnumerationNode::staticTypeKey(), group);
    auto* first = file.add("0", LumfDataNode::staticTypeKey(), colors);
    ASSERT_TRUE(first);
    EXPECT_EQ(file.resources().getResourcePath(), "");
    EXPECT_EQ(group->getResourcePath(), "Group");
    EXPECT_EQ(first->getResourcePath(), "Group/Colors/0");
    // Below a node that is no resource, a new scope starts.
    LumfBaseNode* plain = file.resources().createChild("Plain", "com.orvane.Regular", false);
    ASSERT_TRUE(plain);
    auto* scoped = file.add("Leaf", LumfDataNode::staticTypeKey(), plain);
    ASSERT_TRUE(scoped);
    EXPECT_EQ(scoped->getResourcePath(), "");
}

TEST(ResourceCollections, MembersAndLevelsByIndex)
{
    ResourceTestFile file;
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap);
    EXPECT_EQ(mipMap->getBaseLevel(), nullptr);
    LumfDataNode* base = mipMap->appendLevel();
    LumfDataNode* next = mipMap->appendLevel();
    ASSERT_TRUE(base && next);
    EXPECT_EQ(base->getName(), "0");
    EXPECT_EQ(next->getName(), "1");
    EXPECT_EQ(mipMap->getBaseLevel(), base);
    EXPECT_EQ(mipMap->getChildNamedByIndex(1), next);
    EXPECT_EQ(mipMap->getChildNamedByIndex(2), nullptr);

    auto* members = file.add<LumfResourceEnumerationNode>(
        "Channels", LumfResourceEnumerationNode::staticTypeKey());
    ASSERT_TRUE(members);
    auto* uniform = file.add("0", LumfUniformNode::staticTypeKey(), members);
    ASSERT_TRUE(uniform);
    // A member of another class than data counts for the enumeration only.
    EXPECT_EQ(members->getResourceAt(0), uniform);
    EXPECT_EQ(members->getChildNamedByIndex(0), nullptr);
    EXPECT_EQ(members->getResourceAt(1), nullptr);
}

TEST(ResourceCollections, MipMapByPathInAScope)
{
    ResourceTestFile file;
    LumfResourceCollectionNode& scope = file.resources();
    EXPECT_EQ(getOrCreateMipMapByPath(&scope, "", true), nullptr);
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    EXPECT_EQ(getOrCreateMipMapByPath(mipMap, "", false), mipMap);
    EXPECT_EQ(getOrCreateMipMapByPath(nullptr, "Color", true), nullptr);
}

TEST(ResourceCollections, PreviewImageEnumerationOfRepresentationInfo)
{
    ResourceTestFile file;
    LumfBaseNode* info = file.file().getRootNode()->createChild(
        "info", LumfRepresentationInfoNode::staticTypeKey(), false);
    ASSERT_TRUE(info);
    EXPECT_EQ(getPreviewImageEnumeration(*info, false), nullptr);
    EXPECT_EQ(info->getNumChildren(), 0u);
    ASSERT_TRUE(info->createChild(
        "com.orvane.PreviewImages", LumfResourceEnumerationNode::staticTypeKey(), false));
    EXPECT_EQ(getPreviewImageEnumeration(*info, false), nullptr);
    auto* previews = getPreviewImageEnumeration(*info, true);
    ASSERT_TRUE(previews);
    EXPECT_EQ(previews->getTypeKey(), "com.orvane.Enumeration<com.orvane.Image>");
    EXPECT_EQ(getPreviewImageEnumeration(*info, false), previews);

    // A read-only file makes none.
    file.reopen(true);
    EXPECT_EQ(getPreviewImageEnumeration(*file.file().getRootNode(), true), nullptr);
    EXPECT_EQ(file.file().getRootNode()->getChild("com.orvane.PreviewImages"), nullptr);
}

} // namespace
} // namespace lumf

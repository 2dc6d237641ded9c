/*
 * Checks the nodes that group resources: plain collections, enumerations with members named "0",
 * "1" and so on, and mip maps whose members are levels. The tests write members through the
 * helpers below and then ask the group for paths, sizes, textures, scalars and vectors, which it
 * answers from its members, from values stored on itself or from the collection above it. Lookups
 * by path create or replace nodes on request, and a file reopened read-only shows that existing
 * nodes are found but new ones are not made.
 */
#include "ResourceTestFile.h"

#include <lumf/node/LocationResources.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/PreviewImageEnumeration.h>
#include <lumf/node/ResourceWriters.h>

#include <miravel/utils/Texture.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumf {
namespace {

using MIRAVEL::utils::Texture;
using test::ResourceTestFile;

/// A uniform member `name` of `parent` holding `values`.
LumfResourceNode* addUniformLeaf(ResourceTestFile& file, LumfBaseNode* parent,
    const std::string& name, const std::vector<float>& values)
{
    // Null stands for either failure, adding the node or writing its values, so callers need a
    // single check.
    auto* uniform = file.add<LumfUniformNode>(name, LumfUniformNode::staticTypeKey(), parent);
    return uniform && uniform->writeUniform(values) ? uniform : nullptr;
}

/// A data member `name` of `parent` holding `values` in the given shape.
LumfResourceNode* addData(ResourceTestFile& file, LumfBaseNode* parent, const std::string& name,
    const std::vector<float>& values, const std::vector<std::uint64_t>& shape)
{
    // The shape lists the slowest dimension first, so { 2, 3 } means 2 rows of 3 values. The last
    // argument `false` keeps full precision.
    auto* data = file.add<LumfDataNode>(name, LumfDataNode::staticTypeKey(), parent);
    return data && data->writeArray(values, shape, false) ? data : nullptr;
}

Texture<float> filledImage(std::uint64_t width, std::uint64_t height, float value)
{
    Texture<float> image(width, height, 1, 1);
    // Fills the whole buffer with one value, so reduced versions of the image hold that value too.
    std::fill_n(image.getData(), image.getElementCount(), value);
    return image;
}

// A resource path is counted from the outermost resource above the node, which has an empty path
// itself.
TEST(ResourceCollections, ResourcePathStartsBelowTheScopeRoot)
{
    ResourceTestFile file;
    auto* group = file.add("Group", LumfResourceCollectionNode::staticTypeKey());
    // Passing a parent nests the node. Without one, as for "Group", it goes into the file's
    // resource collection.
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
    // The regular node "Plain" interrupts the chain of resources, so "Leaf" is the root of its own
    // scope and its path is empty, not "Plain/Leaf".
    EXPECT_EQ(scoped->getResourcePath(), "");
}

// Members are found by using the index as their name, so index 1 means the child called "1".
TEST(ResourceCollections, MembersAndLevelsByIndex)
{
    ResourceTestFile file;
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap);
    EXPECT_EQ(mipMap->getBaseLevel(), nullptr);
    // A new level takes the next free number as its name: the first call makes "0", which is the
    // base level, and the second "1".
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

// Finds a mip map by its path below a scope, and with the last argument `true` creates what is
// absent. The steps build on each other, as "Group/Levels" is made once and then found again under
// other spellings.
TEST(ResourceCollections, MipMapByPathInAScope)
{
    ResourceTestFile file;
    LumfResourceCollectionNode& scope = file.resources();
    // An empty path means the scope itself. The scope is a collection and not a mip map, so the
    // result is null even though creation is allowed, and the scope is not replaced.
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "", true), nullptr);
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(mipMap, "", false), mipMap);
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(nullptr, "Color", true), nullptr);

    // Without permission to create, the failed search leaves no trace: the check after it makes
    // sure that not even the first part, "Group", was added.
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "Group/Levels", false), nullptr);
    EXPECT_EQ(scope.getChild("Group"), nullptr);
    LumfMipMapNode* made = getOrCreateResource<LumfMipMapNode>(&scope, "Group/Levels", true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getResourcePath(), "Group/Levels");
    // The part of the path before the last name was created as a resource collection.
    EXPECT_EQ(scope.getChild("Group")->getTypeKey(), LumfResourceCollectionNode::staticTypeKey());
    // A "." part is skipped, both in the middle and at the end, so these spellings reach the same
    // node.
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "Group/./Levels", false), made);
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "Group/Levels/.", true), made);
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "Group/Levels/..", true), nullptr);
    // This would lead to the existing "Group/Levels" if ".." were resolved, but a path containing
    // ".." is refused.
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "Group/Other/../Levels", false), nullptr);
    EXPECT_EQ(scope.getChild("Group")->getChild("."), nullptr);

    // A resource of another class under the name is replaced on request only.
    ASSERT_TRUE(file.add("Data", LumfDataNode::staticTypeKey()));
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(&scope, "Data", false), nullptr);
    LumfMipMapNode* replaced = getOrCreateResource<LumfMipMapNode>(&scope, "Data", true);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(scope.getChild("Data"), replaced);

    // From here on the file is read-only. The resources node is fetched again, because the
    // pointers from before belong to the file as it was open then.
    file.reopen(true);
    EXPECT_EQ(getOrCreateResource<LumfMipMapNode>(file.file().findResourcesNode(), "Other", true),
        nullptr);
    // Asking for creation does no harm when the node is already there: it is simply found.
    EXPECT_TRUE(
        getOrCreateResource<LumfMipMapNode>(file.file().findResourcesNode(), "Group/Levels", true));
}

// The enumeration has to have the right name and the right type. Each step changes one of the two
// or the permission to create.
TEST(ResourceCollections, PreviewImageEnumerationOfRepresentationInfo)
{
    ResourceTestFile file;
    LumfBaseNode* info = file.file().getRootNode()->createChild(
        "info", LumfRepresentationInfoNode::staticTypeKey(), false);
    ASSERT_TRUE(info);
    EXPECT_EQ(getPreviewImageEnumeration(*info, false), nullptr);
    // The question without permission to create has added no child.
    EXPECT_EQ(info->getNumChildren(), 0u);
    // Adds a child with the right name but the general enumeration type. It is not accepted below,
    // and with `true` the typed enumeration takes its place.
    ASSERT_TRUE(info->createChild(
        "com.orvane.PreviewImages", LumfResourceEnumerationNode::staticTypeKey(), false));
    EXPECT_EQ(getPreviewImageEnumeration(*info, false), nullptr);
    auto* previews = getPreviewImageEnumeration(*info, true);
    ASSERT_TRUE(previews);
    EXPECT_EQ(previews->getTypeKey(), "com.orvane.Enumeration<com.orvane.Image>");
    EXPECT_EQ(getPreviewImageEnumeration(*info, false), previews);

    // A read-only file makes none.
    file.reopen(true);
    // Asks at the root node, where there is no such child yet, so a new one would have to be made.
    EXPECT_EQ(getPreviewImageEnumeration(*file.file().getRootNode(), true), nullptr);
    EXPECT_EQ(file.file().getRootNode()->getChild("com.orvane.PreviewImages"), nullptr);
}

// An enumeration can act as one vector in two ways: three scalar members give one component each,
// or a single member holds the whole vector.
TEST(ResourceCollections, EnumerationVectorsFromThreeScalarsOrTheOnlyMember)
{
    ResourceTestFile file;
    auto* channels = file.add<LumfResourceEnumerationNode>(
        "Channels", LumfResourceEnumerationNode::staticTypeKey());
    ASSERT_TRUE(channels);
    ASSERT_TRUE(addUniformLeaf(file, channels, "0", { 0.25f }));
    ASSERT_TRUE(addUniformLeaf(file, channels, "1", { 0.5f }));
    std::array<float, 3> out { -1.0f, -1.0f, -1.0f };
    // Two scalars are neither three components nor a single member, so there is no vector, and no
    // scalar either.
    EXPECT_FALSE(channels->readVec3(out.data()));
    float scalar = -1.0f;
    EXPECT_FALSE(channels->readScalar(scalar));
    // The third member completes the vector, with "0", "1" and "2" giving x, y and z.
    ASSERT_TRUE(addUniformLeaf(file, channels, "2", { 0.75f }));
    ASSERT_TRUE(channels->readVec3(out.data()));
    EXPECT_EQ(out, (std::array<float, 3> { 0.25f, 0.5f, 0.75f }));

    auto* single = file.add<LumfResourceEnumerationNode>(
        "Single", LumfResourceEnumerationNode::staticTypeKey());
    // One member with a one-dimensional array of 3 values is taken as the vector directly.
    ASSERT_TRUE(addData(file, single, "0", { 1.0f, 2.0f, 3.0f }, { 3 }));
    ASSERT_TRUE(single->readVec3(out.data()));
    EXPECT_EQ(out, (std::array<float, 3> { 1.0f, 2.0f, 3.0f }));
    std::vector<float> values;
    EXPECT_FALSE(single->readValues(values)); // a data member has no value list
    // Rank and extents are those of the only member, shape { 3 }. A dimension beyond the rank has
    // extent 0.
    EXPECT_EQ(single->getResourceRank(), 1u);
    EXPECT_EQ(single->getResourceExtent(0), 3u);
    EXPECT_EQ(single->getResourceExtent(1), 0u);
}

// Reads members as textures, singly by index and as a complete list. An index outside the members
// fails, whereas an empty enumeration is read with success.
TEST(ResourceCollections, EnumerationTexturesByMemberIndex)
{
    ResourceTestFile file;
    auto* members = file.add<LumfResourceEnumerationNode>(
        "Members", LumfResourceEnumerationNode::staticTypeKey());
    ASSERT_TRUE(members);
    // Starts with two entries, so the empty result shows that old content is dropped.
    TextureList textures(2);
    ASSERT_TRUE(members->readTextures(textures, false));
    EXPECT_TRUE(textures.empty());
    // Two rows of three values, which is read back as a texture of width 3 and height 2.
    ASSERT_TRUE(addData(file, members, "0", { 1, 2, 3, 4, 5, 6 }, { 2, 3 }));
    ASSERT_TRUE(addData(file, members, "1", { 7, 8 }, { 1, 2 }));
    Texture<float> image;
    for (const int level : { -1, 2 })
        EXPECT_FALSE(members->readTexture(image, level, false)) << level;
    ASSERT_TRUE(members->readTexture(image, 1, false));
    EXPECT_EQ(image.getWidth(), 2u);
    // Member "1" holds { 7, 8 } in one row, so the second value is 8.
    EXPECT_EQ(image.getData()[1], 8.0f);

    ASSERT_TRUE(members->readTextures(textures, false));
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].getWidth(), 3u);
    EXPECT_EQ(textures[0].getHeight(), 2u);
    // A member that cannot be read ends the list, keeping what came before.
    ASSERT_TRUE(addUniformLeaf(file, members, "2", { 1.0f }));
    EXPECT_FALSE(members->readTextures(textures, false));
    EXPECT_EQ(textures.size(), 2u);
}

// Adds size sources one after another to see which one wins. Pixel sizes and millimetre sizes do
// not use the same order.
TEST(ResourceCollections, EnumerationSizesInheritedThenFromMemberZero)
{
    ResourceTestFile file;
    auto* members = file.add<LumfResourceEnumerationNode>(
        "Members", LumfResourceEnumerationNode::staticTypeKey());
    ASSERT_TRUE(members);
    // With no member and nothing stored, the default handed in comes back.
    EXPECT_EQ(members->getWidthPixel(7, false), 7u);
    LumfResourceNode* first
        = addData(file, members, "0", std::vector<float>(24, 0.0f), { 2, 4, 3 });
    // 24 values fill the shape 2 * 4 * 3. The layout set below names these dimensions V, U and the
    // colour channels, so the width is 4 and the height 2.
    ASSERT_TRUE(first);
    first->setLayout({ L"V", L"U", L"R,G,B" });
    EXPECT_EQ(members->getWidthPixel(7, false), 4u);
    EXPECT_EQ(members->getHeightPixel(7, false), 2u);
    const std::int32_t stored = 16;
    const std::uint64_t one = 1;
    // Stored on the collection above the enumeration. For pixels this inherited 16 comes before
    // the 4 of member "0".
    ASSERT_TRUE(file.resources().writeData("WidthPixel", &stored, H5T_NATIVE_INT32, 4, 1, &one));
    EXPECT_EQ(members->getWidthPixel(7, false), 16u);
    EXPECT_EQ(file.resources().getWidthPixel(7, false), 16u);

    EXPECT_EQ(members->getWidthMM(-1.0f, true), -1.0f);
    ASSERT_TRUE(file.resources().setWidthMM(30.0f));
    EXPECT_EQ(members->getWidthMM(-1.0f, true), 30.0f);
    // For millimetres it is the other way round: the 20 of member "0" comes before the 30 of the
    // collection above. The enumeration's own value, set last, comes before both.
    ASSERT_TRUE(first->setWidthMM(20.0f));
    EXPECT_EQ(members->getWidthMM(-1.0f, true), 20.0f);
    ASSERT_TRUE(members->setWidthMM(10.0f));
    EXPECT_EQ(members->getWidthMM(-1.0f, true), 10.0f);
}

// A mip map has no pixel size of its own and answers from its levels. The image written here is 4
// by 2, which gives the three levels 4 by 2, 2 by 1 and 1 by 1.
TEST(ResourceCollections, MipMapAnswersFromItsLevels)
{
    ResourceTestFile file;
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap);
    EXPECT_EQ(mipMap->getWidthPixel(5, false), 5u);
    EXPECT_FALSE(mipMap->isHalfPrecision());
    TextureList textures(3);
    // A mip map without levels is read with success and gives an empty list, replacing the three
    // entries from before.
    EXPECT_TRUE(mipMap->readTextures(textures, false));
    EXPECT_TRUE(textures.empty());

    ASSERT_TRUE(mipMap->writeImage(filledImage(4, 2, 0.5f), true, true));
    // The mip map's own "WidthPixel" is never read.
    const std::int32_t stored = 99;
    const std::uint64_t one = 1;
    ASSERT_TRUE(mipMap->writeData("WidthPixel", &stored, H5T_NATIVE_INT32, 4, 1, &one));
    EXPECT_EQ(mipMap->getWidthPixel(5, false), 4u);
    EXPECT_EQ(mipMap->getHeightPixel(5, false), 2u);
    EXPECT_EQ(mipMap->getLevelWidthPixel(1, 5), 2u);
    EXPECT_EQ(mipMap->getLevelHeightPixel(1, 5), 1u);
    // A level of one value has no size of its own.
    EXPECT_EQ(mipMap->getLevelHeightPixel(2, 5), 5u);
    // There are levels 0 to 2, so 3 and -1 give the default 5.
    EXPECT_EQ(mipMap->getLevelWidthPixel(3, 5), 5u);
    EXPECT_EQ(mipMap->getLevelWidthPixel(-1, 5), 5u);
    EXPECT_EQ(mipMap->getResourceRank(), 3u);
    // The base level is stored as rows, columns and channels, so dimension 1 is its width, 4.
    EXPECT_EQ(mipMap->getResourceExtent(1), 4u);
    EXPECT_TRUE(mipMap->isHalfPrecision());

    ASSERT_TRUE(mipMap->readTextures(textures, false));
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[2].getWidth(), 1u);
    EXPECT_EQ(textures[2].getData()[0], 0.5f);
    Texture<float> level;
    // Reading a level that does not exist fails, unlike the size question, which falls back to its
    // default.
    EXPECT_FALSE(mipMap->readTexture(level, 3, false));
    ASSERT_TRUE(mipMap->readTexture(level, 1, false));
    EXPECT_EQ(level.getWidth(), 2u);

    EXPECT_EQ(mipMap->getWidthMM(-1.0f, false), -1.0f);
    auto* coarsest = dynamic_cast<LumfResourceNode*>(mipMap->getChild("2"));
    // Only the coarsest level gets a width in millimetres, and the mip map reports it: levels
    // without a value are passed over in the search.
    ASSERT_TRUE(coarsest && coarsest->setWidthMM(99.0f));
    EXPECT_EQ(mipMap->getWidthMM(-1.0f, false), 99.0f);
}

// Two single-pixel levels with different values show which level a scalar is read from.
TEST(ResourceCollections, SingleValuesOfAMipMapComeFromItsBaseLevel)
{
    ResourceTestFile file;
    auto* mipMap = file.add<LumfMipMapNode>("Color", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(mipMap && mipMap->writeImages({ filledImage(1, 1, 2.0f) }, true, false));
    // One texture is written as a data node in place of the mip map.
    auto* replaced = file.resources().getChild("Color");
    ASSERT_TRUE(replaced && dynamic_cast<LumfDataNode*>(replaced));

    auto* levels = file.add<LumfMipMapNode>("Levels", LumfMipMapNode::staticTypeKey());
    // Both images are 1 by 1. With two of them the node stays a mip map, and the levels are taken
    // as given, without the second being half the size of the first.
    ASSERT_TRUE(levels
        && levels->writeImages({ filledImage(1, 1, 2.0f), filledImage(1, 1, 1.0f) }, false, false));
    float scalar = 0.0f;
    ASSERT_TRUE(levels->readScalar(scalar));
    // 2 is the value of level 0, and level 1 holds 1.
    EXPECT_EQ(scalar, 2.0f);
    std::array<float, 3> vector {};
    // The base level holds one value, and a single value is not spread over three components.
    EXPECT_FALSE(levels->readVec3(vector.data()));
}

// A plain collection does not pass on the content of its members: it reads no textures and has
// rank 0, while enumerations and mip maps do answer from theirs.
TEST(ResourceCollections, KindsAndWhatACollectionDoesNotRead)
{
    ResourceTestFile file;
    LumfResourceCollectionNode& collection = file.resources();
    EXPECT_EQ(collection.getResourceKind(), -1);
    TextureList textures;
    EXPECT_FALSE(collection.readTextures(textures, false));
    Texture<float> image;
    EXPECT_FALSE(collection.readTexture(image, 0, false));
    // The collection counts as spatially varying although it is still empty at this point.
    EXPECT_TRUE(collection.isSpatiallyVarying());
    EXPECT_FALSE(collection.isSpectral());
    EXPECT_EQ(collection.getResourceRank(), 0u);
    auto* members = file.add("Members", LumfResourceEnumerationNode::staticTypeKey());
    auto* mipMap = file.add("MipMap", LumfMipMapNode::staticTypeKey());
    ASSERT_TRUE(members && mipMap);
    EXPECT_EQ(members->getResourceKind(), 0);
    EXPECT_EQ(mipMap->getResourceKind(), 2);
    EXPECT_FALSE(members->isHalfPrecision());
    ASSERT_TRUE(addData(file, members, "0", { 1.0f }, { 1 }));
    // Member "0" decides about half precision. It is written in full precision here, and the
    // half-precision member "1" added next does not change the answer.
    EXPECT_FALSE(members->isHalfPrecision());
    auto* halfMember = file.add<LumfDataNode>("1", LumfDataNode::staticTypeKey(), members);
    ASSERT_TRUE(halfMember && halfMember->writeArray({ 1.0f }, { 1 }, true));
    EXPECT_FALSE(members->isHalfPrecision());
    // Rewrites member "0" in half precision, and with that the enumeration reports it as well.
    ASSERT_TRUE(members->getChildNamedByIndex(0)->writeArray({ 1.0f }, { 1 }, true));
    EXPECT_TRUE(members->isHalfPrecision());
}

} // namespace
} // namespace lumf

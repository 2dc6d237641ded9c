/*
 * Checks which preview images a representation offers and in what order. There are two places to
 * look: a preview collection directly below the representation, and an image enumeration inside
 * its representation info as fallback. The fixture makes a fresh file with one volumetric
 * representation for each test, and the tests fill one or both places before asking for count,
 * names and nodes by index. The last test follows links from an old preview to newer ones.
 */
#include "MaterialTestSupport.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/PreviewImageEnumeration.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/preview/RepresentationPreviews.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <hdf5.h>

#include <array>
#include <cstdint>
#include <memory>

namespace lumf {
namespace {

class RepresentationPreviews : public ::testing::Test {
protected:
    // GoogleTest skips the test body when a fatal assertion fails here, so the tests can use
    // `material` and `representation` without checking them again.
    void SetUp() override
    {
        file = std::make_unique<LumfFile>((scratch / "previews.lumf").string(), true, false, false);
        ASSERT_TRUE(file->isOpen());
        material = test::addMaterial(*file, "M");
        ASSERT_TRUE(material);
        representation = test::addRepresentation(
            *material, LumfVolumetricRepresentationNode::staticTypeKey(), std::nullopt);
        ASSERT_TRUE(representation);
    }

    /// Images "0" and "1" in the representation info's enumeration.
    void addFallbackImages()
    {
        LumfBaseNode* info = representation->createChild(
            "com.orvane.MetaData", LumfRepresentationInfoNode::staticTypeKey(), true);
        ASSERT_TRUE(info);
        // The assertions in this helper leave only the helper when they fail, not the test that
        // called it. They need a function returning void.
        auto* images = getPreviewImageEnumeration(*info, true);
        ASSERT_TRUE(images);
        for (const char* name : { "0", "1" })
            ASSERT_TRUE(images->createChild(name, LumfImageNode::staticTypeKey(), false));
    }

    // Returns the node instead of asserting, since a fatal assertion cannot be used in a function
    // that returns a value. Callers check the pointer.
    LumfBaseNode* addCollection()
    {
        return representation->createChild(
            "com.orvane.PreviewImages", PreviewImageCollection::staticTypeKey(), true);
    }

    // Declared before `file`, so the file is destroyed first and its folder afterwards.
    MIRAVEL::utils::test::ScratchFolder scratch;
    std::unique_ptr<LumfFile> file;
    LumfMaterialNode* material = nullptr;
    LumfRepresentationNode* representation = nullptr;
};

TEST_F(RepresentationPreviews, CollectionComesFirstInNameOrder)
{
    addFallbackImages();
    LumfBaseNode* collection = addCollection();
    ASSERT_TRUE(collection);
    // Created in the other order than their names sort.
    ASSERT_TRUE(collection->createChild("side", LumfMipMapNode::staticTypeKey(), false));
    ASSERT_TRUE(collection->createChild("front", LumfMipMapNode::staticTypeKey(), false));

    ASSERT_TRUE(getPreviewImagesNode(*representation));
    // Both places hold two images, so the names below, not the count, show that the collection was
    // used.
    EXPECT_EQ(getNumPreviewImages(*representation, false), 2u);
    EXPECT_EQ(getPreviewImageName(*representation, 0, false, false), "front");
    // With this flag the count starts from the other end: of "front" and "side", index 0 is now
    // "side".
    EXPECT_EQ(getPreviewImageName(*representation, 0, true, false), "side");
    EXPECT_EQ(getPreviewImage(*representation, 0, false, false), collection->getChild("front"));
    // Past the end: nothing, though the fallback place holds images.
    EXPECT_EQ(getPreviewImageName(*representation, 2, false, false), "");
    EXPECT_EQ(getPreviewImage(*representation, 2, false, false), nullptr);
}

TEST_F(RepresentationPreviews, FallbackImagesHaveFixedNames)
{
    addFallbackImages();
    EXPECT_FALSE(getPreviewImagesNode(*representation));
    EXPECT_EQ(getNumPreviewImages(*representation, false), 2u);
    EXPECT_EQ(getPreviewImageName(*representation, 0, false, false), "default");
    // The stored names "0" and "1" are not shown. Index 0 reads "default", index 1 "(unknown)",
    // and an index past the end gives an empty name.
    EXPECT_EQ(getPreviewImageName(*representation, 1, false, false), "(unknown)");
    EXPECT_EQ(getPreviewImageName(*representation, 2, false, false), "");
    EXPECT_TRUE(dynamic_cast<LumfImageNode*>(getPreviewImage(*representation, 1, false, false)));

    // With the last flag set the fallback is left out. There is no collection here, so nothing
    // remains: count 0, empty name and null node.
    EXPECT_EQ(getNumPreviewImages(*representation, true), 0u);
    EXPECT_EQ(getPreviewImageName(*representation, 0, false, true), "");
    EXPECT_EQ(getPreviewImage(*representation, 0, false, true), nullptr);
}

TEST_F(RepresentationPreviews, SupersededPreviewGivesTheNewestUsableNode)
{
    LumfBaseNode* collection = addCollection();
    ASSERT_TRUE(collection);
    LumfBaseNode* old = collection->createChild("a", LumfMipMapNode::staticTypeKey(), false);
    LumfBaseNode* newer = material->createChild("newer", LumfMipMapNode::staticTypeKey(), false);
    LumfBaseNode* future = material->createChild("future", LumfMipMapNode::staticTypeKey(), false);
    ASSERT_TRUE(old && newer && future);
    // Builds the chain "a" to "newer" to "future". The two later nodes lie in the material,
    // outside the collection, and are reached by path alone.
    old->writeLink("NodeSupersededBy", newer->getPath());
    newer->writeLink("NodeSupersededBy", future->getPath());
    // 1.9.0 can be used by this library and 1.100.0 cannot, so the walk along the chain stops one
    // step before its end, at `newer`.
    const std::array<std::int32_t, 3> usable { 1, 9, 0 };
    const std::array<std::int32_t, 3> tooNew { 1, 100, 0 };
    const std::uint64_t three = 3;
    ASSERT_TRUE(newer->writeData("MinSDKVersion", usable.data(), H5T_NATIVE_INT32, 4, 1, &three));
    ASSERT_TRUE(future->writeData("MinSDKVersion", tooNew.data(), H5T_NATIVE_INT32, 4, 1, &three));

    EXPECT_EQ(getPreviewImage(*representation, 0, false, false), newer);
}

} // namespace
} // namespace lumf

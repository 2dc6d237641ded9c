/*
 * Writes preview images into a fresh material file and checks which thumbnails
 * createPreviewThumbnails() makes of them: the levels picked for a size range, their order, their
 * type and the description of their origin. SetUp() builds one material with one representation,
 * addPreview() and addParameters() store below it, and sizesAndTypes() reads the outcome back as
 * pairs of width and type. The last test stores its images in the metadata node instead.
 */
#include <Libraries/Materials/Thumbnails/StoredPreviewThumbnails.h>

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/PreviewImageEnumeration.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/preview/RepresentationPreviews.h>

#include <TestTools.h>

#include <ov/image/Image.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

using namespace Libraries::Materials::Thumbnails;

namespace {

/// A material file with one representation to store previews in.
class StoredPreviews : public ::testing::Test {
protected:
    // Each node is created below the one before, so the checks are fatal: a null node would be
    // dereferenced in the next step.
    void SetUp() override
    {
        m_file = std::make_unique<lumf::LumfFile>(m_scratch / "previews.lumf", true, false, false);
        ASSERT_TRUE(m_file->isOpen());
        auto* materials = m_file->getMaterialsNode(true);
        ASSERT_TRUE(materials);
        auto* material = dynamic_cast<lumf::LumfMaterialNode*>(
            materials->createChild("M", lumf::LumfMaterialNode::staticTypeKey(), false));
        ASSERT_TRUE(material);
        auto* representations = material->getRepresentationsNode(true);
        ASSERT_TRUE(representations);
        m_representation = representations->createChild(
            "0", lumf::LumfVolumetricRepresentationNode::staticTypeKey(), false);
        ASSERT_TRUE(m_representation);
    }

    /// A mip map named `name` with square levels of the given sides.
    lumf::LumfBaseNode* addPreview(const std::string& name, const std::vector<std::uint64_t>& sides)
    {
        // The first preview creates the collection, later ones in the same test join it.
        lumf::LumfBaseNode* collection = m_representation->getChild("com.orvane.PreviewImages");
        if (!collection) {
            collection = m_representation->createChild(
                "com.orvane.PreviewImages", lumf::PreviewImageCollection::staticTypeKey(), true);
        }
        auto* mipMap = dynamic_cast<lumf::LumfMipMapNode*>(
            collection->createChild(name, lumf::LumfMipMapNode::staticTypeKey(), false));
        // Levels are stored in the order given; the callers list the finest first. The pixels are
        // never set, as only the sizes matter.
        for (const std::uint64_t side : sides) {
            lumf::LumfDataNode* level = mipMap->appendLevel();
            EXPECT_TRUE(
                level && level->writeImage(ov::Image<float>(side, side, 1, 3), false, false));
        }
        return mipMap;
    }

    /// A parameter node linked from `preview`, with the given text datasets.
    lumf::LumfBaseNode* addParameters(
        lumf::LumfBaseNode& preview, const std::vector<std::pair<std::string, std::string>>& texts)
    {
        // The running number keeps the names apart: the first node is "Parameters1", the next
        // "Parameters2".
        lumf::LumfBaseNode* parameters
            = m_representation->createChild("Parameters" + std::to_string(++m_parameterCount),
                lumf::LumfPreviewImageParametersNode::staticTypeKey(), false);
        for (const auto& [name, text] : texts)
            EXPECT_TRUE(parameters->writeNarrowStringData(name, text));
        // The preview refers to its parameters by path; the node itself lies directly below the
        // representation.
        preview.writeLink("PreviewImageParameters", parameters->getPath());
        return parameters;
    }

    // Both bounds are inclusive. The result is dereferenced unchecked, so this is for an existing
    // representation only; the null case calls createPreviewThumbnails() directly.
    std::vector<std::pair<int, int>> sizesAndTypes(int minimum, int maximum)
    {
        std::vector<std::pair<int, int>> found;
        const auto thumbnails = createPreviewThumbnails(m_representation, minimum, maximum);
        for (const ThumbnailPtr& thumbnail : *thumbnails)
            found.emplace_back(thumbnail->getWidth(), thumbnail->type.value());
        return found;
    }

    // Declared before the file, so the file object is destroyed before the folder it lies in.
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    std::unique_ptr<lumf::LumfFile> m_file;
    lumf::LumfBaseNode* m_representation = nullptr;
    int m_parameterCount = 0;
};

// Plain integers, to compare with the type.value() that sizesAndTypes() collects.
constexpr int Default = EThumbnailType::Default;
constexpr int Custom = EThumbnailType::Custom;
using Found = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(StoredPreviews, LevelsWithinTheBoundsOrElseTheWholePreview)
{
    addPreview("default", { 512, 256, 128, 64 });
    // Of 512, 256, 128 and 64, only 256 and 128 lie within 100 to 256.
    EXPECT_EQ(sizesAndTypes(100, 256), (Found { { 256, Default }, { 128, Default } }));
    // No level is exactly 48 wide, so the preview is represented by its finest level, 512,
    // although that exceeds the maximum.
    EXPECT_EQ(sizesAndTypes(48, 48), (Found { { 512, Default } }));
    EXPECT_EQ(sizesAndTypes(64, 64), (Found { { 64, Default } }));
    EXPECT_EQ(createPreviewThumbnails(nullptr, 1, 1), nullptr);
}

TEST_F(StoredPreviews, LargeLevelsOnlyGiveTheFinest)
{
    addPreview("default", { 1024, 512 });
    // Both levels are above 256. The fallback gives the finest one, not the one nearest to the
    // range.
    EXPECT_EQ(sizesAndTypes(100, 256), (Found { { 1024, Default } }));
}

TEST_F(StoredPreviews, PreviewsComeInNameOrderWithOnlyDefaultBeingDefault)
{
    addPreview("front", { 128 });
    addPreview("default", { 128 });
    addPreview("back", { 128 });
    addPreview("Default", { 128 });
    // Upper case sorts before lower case, so the order is "Default", "back", "default", "front".
    // Only the third counts as the default preview: the name is compared with case.
    EXPECT_EQ(sizesAndTypes(100, 256),
        (Found { { 128, Custom }, { 128, Custom }, { 128, Default }, { 128, Custom } }));
}

TEST_F(StoredPreviews, ParameterNodesDescribeHowThePreviewWasMade)
{
    lumf::LumfBaseNode* described = addPreview("default", { 128 });
    lumf::LumfBaseNode* parameters = addParameters(*described,
        { { "Illumination", "AreaLight" }, { "Technique", "OpenGL" }, { "Creator", "Miravel" },
            { "CreatorVersionSuffix", "beta" } });
    const std::array<std::int32_t, 3> version { 1, 9, 2 };
    const std::uint64_t three = 3;
    // One dimension with three elements, the shape in which a version is read.
    ASSERT_TRUE(
        parameters->writeData("CreatorVersion", version.data(), H5T_NATIVE_INT32, 4, 1, &three));
    // "Someone" is a creator that is set but not recognised, while an empty illumination counts as
    // not set, just like the technique that is absent here.
    addParameters(
        *addPreview("front", { 128 }), { { "Creator", "Someone" }, { "Illumination", "" } });
    // Has no link to a parameter node, which the third thumbnail must report through its flag.
    addPreview("side", { 128 });

    // Name order again: "default", "front", "side", whatever the order of creation.
    const auto thumbnails = createPreviewThumbnails(m_representation, 100, 256);
    ASSERT_EQ(thumbnails->size(), 3u);
    const Thumbnail& first = *(*thumbnails)[0];
    EXPECT_TRUE(first.hasPreviewImageParameters);
    EXPECT_EQ(first.illumination, EIlluminationType::AreaLight);
    EXPECT_EQ(first.technique, ERenderingTechnique::OpenGL);
    EXPECT_EQ(first.creatorInfo.creator, ECreator::Miravel);
    // Stored as signed 32-bit numbers and delivered as unsigned ones.
    EXPECT_EQ(first.creatorInfo.creatorVersion, (std::vector<std::uint32_t> { 1, 9, 2 }));
    EXPECT_EQ(first.creatorInfo.creatorVersionSuffix, L"beta");

    const Thumbnail& second = *(*thumbnails)[1];
    EXPECT_TRUE(second.creatorInfo.creator.isSetButUnknown());
    EXPECT_FALSE(second.illumination.isSet());
    EXPECT_FALSE(second.technique.isSet());
    EXPECT_TRUE(second.creatorInfo.creatorVersion.empty());

    const Thumbnail& third = *(*thumbnails)[2];
    EXPECT_FALSE(third.hasPreviewImageParameters);
    EXPECT_FALSE(third.creatorInfo.creator.isSet());

    // A two-dimensional version is not read.
    const std::array<std::uint64_t, 2> square { 1, 3 };
    // The same three numbers under the same name, now as 1 x 3: only the number of dimensions
    // differs from the version read above.
    ASSERT_TRUE(parameters->writeData(
        "CreatorVersion", version.data(), H5T_NATIVE_INT32, 4, 2, square.data()));
    std::vector<std::uint32_t> read;
    EXPECT_FALSE(readCreatorVersion(*parameters, read));
}

TEST_F(StoredPreviews, PreviewsKeptInTheMetadataNodeAreDefaultThenCustom)
{
    lumf::LumfBaseNode* info = m_representation->createChild(
        "com.orvane.MetaData", lumf::LumfRepresentationInfoNode::staticTypeKey(), true);
    ASSERT_TRUE(info);
    auto* images = lumf::getPreviewImageEnumeration(*info, true);
    ASSERT_TRUE(images);
    // The name decides the type here as well: "0" gives the default thumbnail, "1" a custom one.
    for (const char* name : { "0", "1" }) {
        auto* image = dynamic_cast<lumf::LumfResourceNode*>(
            images->createChild(name, lumf::LumfImageNode::staticTypeKey(), false));
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->writeImage(ov::Image<float>(8, 8, 1, 3), false, false));
    }
    // Both images are 8 wide and so below the minimum of 100; each still appears, as the whole
    // preview does when no level fits.
    EXPECT_EQ(sizesAndTypes(100, 256), (Found { { 8, Default }, { 8, Custom } }));
}

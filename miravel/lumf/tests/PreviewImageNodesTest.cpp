/*
 * Stores small pictures as image resources and checks the PreviewImage read back: the channels
 * kept, the inputs that give null, and the source of colour specification, size and origin. Every
 * test has a scratch file and material of its own. fromResourceNode is handed the colour
 * specification by its caller, while fromNode follows the node's "ColorSpec" link and falls back
 * to sRGB,E. Pixel values spell out their own position, so a mixed-up row, column or channel shows
 * in the comparison.
 */
#include "MaterialTestSupport.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/resource/PreviewImage.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <H5Tpublic.h>

#include <cstdint>
#include <string>
#include <vector>

using lumf::ImageOrigin;
using lumf::LumfFile;
using lumf::LumfResourceNode;
using lumf::RepresentationParameterType;
using namespace lumf::resource;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

/// A material with pictures stored as image resources in a scratch file.
class PreviewImageNodes : public ::testing::Test {
protected:
    // Member order matters: the file is created inside the folder, the material inside the file.
    // Destruction runs backwards, so the file object goes before the folder that holds it.
    ScratchFolder scratch;
    LumfFile file { (scratch / "previews.lumf").string(), false, false, false };
    lumf::LumfMaterialNode* material = lumf::test::addMaterial(file, "m");

    /// An image resource whose "Data" holds rows x columns x channels
    /// values (value of row y, column x, channel c: 100 y + 10 x + c) and,
    /// unless unset, the parameter type.
    LumfResourceNode* addPicture(const std::string& name, std::vector<std::uint64_t> shape,
        const RepresentationParameterType& type)
    {
        auto* resources = lumf::getMaterialResourcesNodeCreating(*material, true);
        auto* node = dynamic_cast<LumfResourceNode*>(
            resources->createChild(name, "com.orvane.Image", false));
        EXPECT_NE(node, nullptr);
        std::uint64_t count = 1;
        for (const std::uint64_t extent : shape)
            count *= extent;
        std::vector<float> values(count);
        for (std::size_t i = 0; i < count; ++i) {
            // With shape { 2, 4, 5 }, i = 27 gives pixel 5 and channel 2, hence row 1, column 1
            // and the value 100 + 10 + 2 = 112. A shape of rank 2 counts as one channel, so
            // shape[1] is the width in both forms.
            const std::uint64_t channels = shape.size() == 3 ? shape[2] : 1;
            const std::uint64_t pixel = i / channels;
            values[i] = float(100 * (pixel / shape[1]) + 10 * (pixel % shape[1]) + i % channels);
        }
        EXPECT_TRUE(node->writeData("Data", values.data(), H5T_NATIVE_FLOAT, sizeof(float),
            static_cast<int>(shape.size()), shape.data()));
        if (type.isSet()) {
            EXPECT_TRUE(node->setParameterType(type, false));
        }
        return node;
    }

    void linkColorSpec(LumfResourceNode& node, const ColorSpecPtr& spec)
    {
        // The specification has to be a node of this file before a link path to it can be made. A
        // failed ASSERT leaves this helper but not the test that called it.
        lumf::LumfColorSpecNode* specNode = spec->writeToFile(&file, lumf::getCurrentVersion());
        ASSERT_NE(specNode, nullptr);
        node.writeLink("ColorSpec", node.makeLinkPath(specNode, false, false));
    }
};

const RepresentationParameterType kColor(RepresentationParameterType::Color);
const RepresentationParameterType kColorAlpha(RepresentationParameterType::ColorAlpha);

TEST_F(PreviewImageNodes, ColourPicturesCutToTheirChannels)
{
    struct Case {
        RepresentationParameterType type;
        std::uint64_t channels;
        std::size_t expectedChannels; // 0: no picture
    };
    // Surplus channels are cut: 5 become 3 for Color and 4 for ColorAlpha. Without a type, 4
    // channels give 3, so the fourth is not taken for alpha. Too few channels give no picture, and
    // neither does the Normal type, although its 3 channels would be enough for Color.
    const Case cases[] = {
        { kColor, 5, 3 },
        { kColorAlpha, 5, 4 },
        { kColor, 3, 3 },
        { RepresentationParameterType {}, 4, 3 },
        { kColor, 2, 0 },
        { kColorAlpha, 3, 0 },
        { RepresentationParameterType(RepresentationParameterType::Normal), 3, 0 },
    };
    int index = 0;
    for (const Case& c : cases) {
        LumfResourceNode* node
            = addPicture("p" + std::to_string(index++), { 2, 4, c.channels }, c.type);
        const auto preview = PreviewImage::fromResourceNode(node, ColorSpec::sRGB_E());
        if (c.expectedChannels == 0) {
            EXPECT_EQ(preview, nullptr) << c.type.string() << " " << c.channels;
            continue;
        }
        ASSERT_NE(preview, nullptr) << c.type.string() << " " << c.channels;
        const PreviewImage::Texture& image = preview->getImage();
        ASSERT_EQ(image.getChannels(), c.expectedChannels);
        EXPECT_EQ(preview->hasAlpha(), c.expectedChannels == 4);
        EXPECT_EQ(image.getWidth(), 4u);
        EXPECT_EQ(image.getHeight(), 2u);
        for (std::size_t y = 0; y < 2; ++y)
            for (std::size_t x = 0; x < 4; ++x)
                for (std::size_t k = 0; k < c.expectedChannels; ++k)
                    EXPECT_EQ(image(x, y, 0, k), float(100 * y + 10 * x + k));
        // Neither size nor origin stored.
        EXPECT_EQ(preview->getSizeMM(), (PreviewImage::SizeMM { 0.0f, 0.0f }));
        EXPECT_EQ(preview->getOrigin(), ImageOrigin(ImageOrigin::TOP_LEFT));
    }

    // Data of another rank, and no node or colour specification.
    EXPECT_EQ(
        PreviewImage::fromResourceNode(addPicture("flat", { 2, 4 }, kColor), ColorSpec::sRGB_E()),
        nullptr);
    // This picture has a type and shape that work in the table above, so the null for the empty
    // specification has no other cause.
    LumfResourceNode* fine = addPicture("fine", { 2, 4, 3 }, kColor);
    EXPECT_EQ(PreviewImage::fromResourceNode(nullptr, ColorSpec::sRGB_E()), nullptr);
    EXPECT_EQ(PreviewImage::fromResourceNode(fine, ColorSpecPtr {}), nullptr);
}

TEST_F(PreviewImageNodes, SizeOriginAndColourSpecificationFromTheNode)
{
    LumfResourceNode* node = addPicture("p", { 2, 4, 5 }, kColorAlpha);
    ASSERT_TRUE(node->setWidthMM(40.0f));
    ASSERT_TRUE(node->setHeightMM(10.0f));
    ASSERT_TRUE(node->setTextureOrigin(ImageOrigin(ImageOrigin::BOTTOM_LEFT)));

    // Without a colour specification of its own: sRGB,E.
    auto preview = PreviewImage::fromNode(material, node, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getColorSpec(), ColorSpec::sRGB_E());
    EXPECT_EQ(preview->getSizeMM(), (PreviewImage::SizeMM { 40.0f, 10.0f }));
    EXPECT_EQ(preview->getOrigin(), ImageOrigin(ImageOrigin::BOTTOM_LEFT));
    // The longer side fills the box: 200 / 40 = 5 pixels per millimetre, so the height is 10 * 5 =
    // 50. The stored 4 x 2 pixels would have given 100, so the size in millimetres decides.
    EXPECT_EQ(preview->fitPixelSize(200, 200), std::make_pair(200u, 50u));
    EXPECT_TRUE(preview->hasAlpha());

    // Four spectral channels take four of the five, alpha the fifth.
    const ColorSpecPtr spectral
        = ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(4, 450.0f, 600.0f), "four");
    linkColorSpec(*node, spectral);
    // Read again, because the first preview was made before the link existed. The same five stored
    // channels now serve as 4 + 1, where sRGB,E used 3 + 1.
    preview = PreviewImage::fromNode(material, node, 0);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->getColorSpec());
    EXPECT_TRUE(preview->getColorSpec()->isSpectral());
    EXPECT_EQ(preview->getImage().getChannels(), 5u);
    EXPECT_TRUE(preview->hasAlpha());
}

TEST_F(PreviewImageNodes, CanonicalizedOnlyWhenAsked)
{
    LumfResourceNode* node = addPicture("p", { 1, 2, 3 }, kColor);
    // Were sRGB,E canonical already, the two calls below could not be told apart. Their last
    // argument decides: 0 keeps the specification, 1 replaces it by a canonical one, here again
    // with three channels.
    ASSERT_FALSE(ColorSpec::sRGB_E()->isCanonical(false));
    const auto plain = PreviewImage::fromNode(material, node, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getColorSpec(), ColorSpec::sRGB_E());
    const auto canonical = PreviewImage::fromNode(material, node, 1);
    ASSERT_NE(canonical, nullptr);
    ASSERT_TRUE(canonical->getColorSpec());
    EXPECT_TRUE(canonical->getColorSpec()->isCanonical(false));
    EXPECT_EQ(canonical->getColorSpec()->getNumChannels(), 3u);
}

} // namespace

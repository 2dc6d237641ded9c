/*
 * Checks the bytes that a diffuse material and its pictures take in a scene file, and how older
 * and newer versions are read. Pictures go through writeImageBlock() and readImageBlock(), once
 * large enough to be compressed and once not. Material blocks are either built by hand on top of
 * baseBlock() or made by write() and then altered. Reading must give back the same values and stop
 * at the block's end.
 */
#include "SceneFileBytes.h"

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <ov/image/Half.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using test::Bytes;
using HalfImage = utils::Texture<Imath::half>;

// The block begins with four sizes of 4 bytes each. A side of 20 gives 20 * 20 * 3 * 2 = 2400
// bytes of texels, which are compressed; a side of 10 gives 600, which follow as they are.
TEST(DiffuseMaterialBlock, PicturesFrom1000BytesOnAreCompressed)
{
    struct Case {
        std::uint64_t side;
        bool compressed;
    };
    for (const Case& c : { Case { 20, true }, Case { 10, false } }) {
        HalfImage image;
        image.resize(ov::ImageDimensions { c.side, c.side, 1, 3 });
        // Multiples of 1/8 up to 12 are exact in half precision, and the first value is 0, so an
        // uncompressed block cannot begin its texels with the marker tested below.
        for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
            image.getData()[i] = Imath::half(float(i % 97) / 8.0f);
        std::ostringstream out;
        SceneFile::writeImageBlock(out, image);
        const std::string bytes = out.str();
        const std::size_t pixels = c.side * c.side * 3 * 2;
        EXPECT_EQ(bytes.size() == 16 + pixels, !c.compressed) << c.side;
        // The length is given because the marker contains a zero byte, at which a plain literal
        // would end.
        EXPECT_EQ(bytes.substr(16, 2) == std::string("\x02\x00", 2), c.compressed) << c.side;

        HalfImage back;
        std::istringstream in(bytes);
        SceneFile::readImageBlock(in, back);
        // Must hold before memcmp, which reads `pixels` bytes from both pictures.
        ASSERT_EQ(back.getDimensions(), image.getDimensions());
        EXPECT_EQ(std::memcmp(back.getData(), image.getData(), pixels), 0);
    }
    // an empty picture is its four sizes only
    std::ostringstream out;
    SceneFile::writeImageBlock(out, HalfImage());
    EXPECT_EQ(out.str(), std::string(16, '\0'));
}

// The qualified call writes just the base class's part, which holds the name and the colour data;
// both are therefore set first.
std::string baseBlock(const utils::ColorMetaData& colour)
{
    auto material = DiffuseMaterial::create();
    material->setName(L"Old");
    material->setColorMetaData(colour, Material::Reflectance);
    std::ostringstream out;
    material->Material::write(out, nullptr);
    return out.str();
}

// The base part says D65, yet equal-energy white is expected afterwards: version 1 replaces the
// stored colour space. Its own part is a channel count and one float per channel, with no picture
// and no displacement.
TEST(DiffuseMaterialBlock, VersionOneHoldsPlainValuesInTheDefaultColourSpace)
{
    utils::ColorMetaData colour;
    colour.colorSpace = lumf::resource::TrichromaticSpace::sRGB_D65();
    const std::string block = Bytes()
                                  .text(baseBlock(colour))
                                  .put(std::uint32_t(1))
                                  .put(std::uint32_t(3))
                                  .put(0.25f)
                                  .put(0.5f)
                                  .put(0.75f)
                                  .str();
    DiffuseMaterial material;
    std::istringstream in(block);
    material.read(in, nullptr, false, 0);
    EXPECT_EQ(material.getAverageAlbedo(), (std::vector<float> { 0.25f, 0.5f, 0.75f }));
    EXPECT_FALSE(material.hasDisplacement());
    EXPECT_EQ(material.getName(), L"Old");
    const auto& space = material.getColorMetaData().colorSpace.colorSpace;
    const auto& equalEnergy = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy().colorSpace;
    EXPECT_EQ(space.whitePoint[0], equalEnergy.whitePoint[0]);
    EXPECT_EQ(space.whitePoint[1], equalEnergy.whitePoint[1]);
}

TEST(DiffuseMaterialBlock, RoundTripAndNewerVersions)
{
    auto material = DiffuseMaterial::create();
    material->setAlbedo(0.1f, 0.2f, 0.3f);
    material->setResolution(0.5f, 0.25f);
    utils::Texture<Imath::half> heights(2, 1, 1, 1);
    heights.getData()[0] = Imath::half(0.5f);
    heights.getData()[1] = Imath::half(-1.0f);
    material->setDisplacementImage(heights);
    std::ostringstream out;
    material->write(out, nullptr);
    DiffuseMaterial back;
    std::istringstream in(out.str());
    back.read(in, nullptr, false, 0);
    const std::vector<float> albedo = back.getAverageAlbedo();
    ASSERT_EQ(albedo.size(), 3u);
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(albedo[c], material->getAverageAlbedo()[c], 1e-3f);
    // The physical size follows the picture and its resolution.
    EXPECT_EQ(back.getPhysicalSize(), (std::array<float, 2> { 2.0f, 4.0f }));
    ASSERT_TRUE(back.hasDisplacement());
    EXPECT_EQ(back.getDisplacementImage().getDimensions(), heights.getDimensions());
    EXPECT_EQ(float(back.getDisplacementImage().getData()[1]), -1.0f);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());

    std::string newer = out.str();
    // The base part's length is the position of the version number, whose lowest byte becomes 4.
    // This needs a base part as long as the one in `out`.
    newer[baseBlock(utils::ColorMetaData()).size()] = 4;
    std::istringstream again(newer);
    try {
        back.read(again, nullptr, false, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unsupported diffuse material version in file");
    }
}

} // namespace
} // namespace MIRAVEL::mview

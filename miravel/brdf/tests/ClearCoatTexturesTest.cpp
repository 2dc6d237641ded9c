/*
 * Checks how the clear coat's parameters become textures for the renderer. packHalfArray lays the
 * channels of several float textures one after the other into four-channel layers of a half-float
 * image; makeClearCoatTexture feeds it from a set of resources and fills a TextureRecord, and
 * makeClearCoatGaussianTexture stores a float image directly. Inputs come either from resources
 * set by hand or from a coating layer, whose description decides which parameters take part. The
 * records start with leftover images to show that old content is replaced.
 */
#include <miravel/brdf/ClearCoatTextures.h>
#include <miravel/brdf/CoatingLayer.h>

#include <lumf/decoding/TextureRecord.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The clear coat's parameters packed into one half-float array texture, and
// the float array texture of its Gaussian lobes.

namespace MIRAVEL::brdf {
namespace {

using lumf::resource::FloatTexture;
using HalfTexture = MIRAVEL::utils::Texture<Imath::half>;

/// A 2 x 1 texture whose element (p, c) is `first` + 10 p + c.
FloatTexture pixels(std::uint64_t channels, float first)
{
    // The sizes are width, height, depth and channels, and elements are addressed in the same
    // order. Three channels from 0 give 0, 1, 2 in the first texel and 10, 11, 12 in the second.
    FloatTexture texture(2, 1, 1, channels);
    for (std::uint64_t p = 0; p < 2; ++p)
        for (std::uint64_t c = 0; c < channels; ++c)
            texture(p, 0, 0, c) = first + 10.0f * float(p) + float(c);
    return texture;
}

// Lists one layer texel by texel, four channels each. It reads row 0 alone, which is enough for
// the one-row images here.
std::vector<float> layerValues(const HalfTexture& image, std::uint64_t layer)
{
    std::vector<float> values;
    for (std::uint64_t x = 0; x < image.getWidth(); ++x)
        for (std::uint64_t c = 0; c < 4; ++c)
            values.push_back(float(image(x, 0, layer, c)));
    return values;
}

TEST(PackHalfArray, ChannelsFollowEachOtherAcrossLayers)
{
    const FloatTexture normal = pixels(3, 0.0f);
    const FloatTexture ior = pixels(1, 100.0f);
    const FloatTexture lobe = pixels(1, 200.0f);

    HalfTexture packed;
    // The null entry takes up no channel: three normal channels and the IOR make exactly four, so
    // one layer suffices and the IOR lands in its fourth channel.
    packHalfArray(2, 1, { &normal, nullptr, &ior }, packed);
    ASSERT_EQ(packed.getDepth(), 1u);
    EXPECT_EQ(layerValues(packed, 0), (std::vector<float> { 0, 1, 2, 100, 10, 11, 12, 110 }));

    // A stale image is reshaped, and the slots without a channel are 0.
    packed.resize({ 2, 1, 2, 4 });
    // The sevens would show up in any slot that the next call failed to clear.
    std::fill_n(packed.getData(), packed.getElementCount(), Imath::half(7.0f));
    // Five channels need two layers. The lobe is the fifth, so it opens the second layer and three
    // slots per texel stay unused.
    packHalfArray(2, 1, { &normal, &ior, &lobe }, packed);
    ASSERT_EQ(packed.getDepth(), 2u);
    EXPECT_EQ(layerValues(packed, 1), (std::vector<float> { 200, 0, 0, 0, 210, 0, 0, 0 }));

    // Without inputs there is nothing to hold, and the image from the previous call must not
    // survive.
    packHalfArray(2, 1, {}, packed);
    EXPECT_TRUE(packed.isEmpty());
    // An input must have the size given in the call; a 1 x 1 texture for a 2 x 1 image is refused.
    const FloatTexture tooSmall(1, 1, 1, 1);
    EXPECT_THROW(packHalfArray(2, 1, { &tooSmall }, packed), std::invalid_argument);
}

// Finite values beyond the largest half, 65504, are clamped to it. Halves just above 1 are 2^-10
// apart, so 1 + 3 * 2^-11 lies midway between mantissas 1 and 2 and goes to the even 2, which is 1
// + 2^-9. Near 0.1 the step is 2^-14: 0.1 * 16384 = 1638.4 becomes 1638 / 16384.
TEST(PackHalfArray, ValuesRoundToTheNearestEvenHalfWithinItsRange)
{
    const struct {
        float value, packed;
    } cases[] = {
        { 70000.0f, 65504.0f },
        { -70000.0f, -65504.0f },
        { 1.0f + std::ldexp(1.0f, -11), 1.0f }, // halfway: to the even 1
        { 1.0f + 3.0f * std::ldexp(1.0f, -11), 1.0f + std::ldexp(1.0f, -9) },
        { 0.1f, 0.099975586f },
    };
    for (const auto& c : cases) {
        FloatTexture one(1, 1, 1, 1);
        one.getData()[0] = c.value;
        HalfTexture packed;
        packHalfArray(1, 1, { &one }, packed);
        EXPECT_EQ(float(packed.getData()[0]), c.packed) << c.value;
    }
}

// Saturating an infinite value would draw it as the brightest half; NaN
// and infinities stay so for the renderer, which counts them and reads
// them as 0.
TEST(PackHalfArray, NonFiniteValuesStayNonFinite)
{
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float value : { infinity, -infinity, std::numeric_limits<float>::quiet_NaN() }) {
        FloatTexture one(1, 1, 1, 1);
        one.getData()[0] = value;
        HalfTexture packed;
        packHalfArray(1, 1, { &one }, packed);
        const float read = float(packed.getData()[0]);
        // NaN compares unequal to itself, so it needs its own check. For the infinities the
        // comparison also covers the sign.
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(read)) << read;
        else
            EXPECT_EQ(read, value);
    }
}

/// A texture resource of `channels` channels, 2 x 1 texels over 20 x 10 mm.
lumf::resource::ResourcePtr textureResource(std::uint64_t channels, float first, int type)
{
    auto resource = lumf::resource::makeResource(
        1, lumf::resource::parameterTypeFromIndex(type), { 20.0, 10.0 });
    // The resource gets one component with a single level, filled by pixels().
    resource->addComponent(
        boost::make_shared<lumf::resource::LevelList>(1, pixels(channels, first)), {}, {});
    return resource;
}

TEST(ClearCoatTexture, RecordHoldsTheInputsAtTheLargestSize)
{
    ClearCoatTextureInputs inputs;
    inputs.normal = textureResource(3, 0.0f, 1);
    inputs.ior = lumf::resource::makeUniformResource(1.5f, 8);
    TextureRecord record;
    // Images of other kinds left in the record must be gone afterwards, leaving the half-float
    // image as its content.
    record.floatImages.resize(2);
    record.byteImages.resize(1);
    makeClearCoatTexture(inputs, record, lumf::ImageOrigin(), nullptr);
    EXPECT_EQ(record.name, "clearcoatTex");
    EXPECT_TRUE(record.isTextureArray);
    EXPECT_EQ(record.minFilter, 9987u);
    EXPECT_EQ(record.magFilter, 9729u);
    EXPECT_EQ(record.wrapS, 10497u);
    EXPECT_EQ(record.wrapT, 10497u);
    EXPECT_TRUE(record.floatImages.empty());
    EXPECT_TRUE(record.byteImages.empty());
    ASSERT_EQ(record.halfImages.size(), 1u);
    EXPECT_EQ(record.widthMM, 20.0f);
    EXPECT_EQ(record.heightMM, 10.0f);
    const HalfTexture& packed = record.halfImages.front();
    ASSERT_EQ(packed.getDepth(), 1u);
    // The uniform IOR is spread over the normal's texels.
    EXPECT_EQ(layerValues(packed, 0), (std::vector<float> { 0, 1, 2, 1.5f, 10, 11, 12, 1.5f }));

    // The lobe is the fifth channel after the normal and the IOR, so a second layer appears. The
    // record is used again, and its earlier one-layer image must give way.
    inputs.specularLobe = lumf::resource::makeUniformResource(0.25f, 2);
    makeClearCoatTexture(inputs, record, lumf::ImageOrigin(), nullptr);
    ASSERT_EQ(record.halfImages.front().getDepth(), 2u);
    EXPECT_EQ(layerValues(record.halfImages.front(), 1),
        (std::vector<float> { 0.25f, 0, 0, 0, 0.25f, 0, 0, 0 }));
}

TEST(ClearCoatTexture, InputsFollowTheLayersDescription)
{
    const struct {
        const wchar_t* transmission;
        const wchar_t* specular;
        const wchar_t* variant;
        std::uint64_t layers;
    } cases[] = {
        { L"RefractiveDirac", L"", L"", 1 }, // normal and IOR
        { L"RefractiveDirac", L"GGX", L"Ross2005", 2 }, // with colour and lobe
    };
    for (const auto& c : cases) {
        // The layer has a description but no item, so the inputs it yields are the defaults for
        // the parameters that the description calls for.
        auto layer = makeCoatingLayer();
        CoatingDescription description;
        description.transmissionModel = decode::TransmissionVariant(std::wstring(c.transmission));
        description.specularModel = decode::SpecularVariant(std::wstring(c.specular));
        description.specularVariant = decode::BrdfModelVariant(std::wstring(c.variant));
        layer->setDescription(description);
        const ClearCoatTextureInputs inputs(layer);
        EXPECT_TRUE(inputs.normal && inputs.ior);
        TextureRecord record;
        makeClearCoatTexture(inputs, record, lumf::ImageOrigin(), nullptr);
        ASSERT_EQ(record.halfImages.size(), 1u);
        EXPECT_EQ(record.halfImages.front().getDepth(), c.layers) << c.layers;
        // The defaults: an upright normal, IOR 1, white, a lobe of 0.
        const std::vector<float> expected { 0, 0, 1, 1, 1, 1, 1, 0 };
        // The expected list covers both layers. The smooth coat is compared with its first four
        // values, normal and IOR; the rough one adds three colour channels and the lobe.
        for (std::uint64_t i = 0; i < 4 * c.layers; ++i)
            EXPECT_EQ(float(record.halfImages.front().getData()[i]), expected[i]) << i;
    }
}

TEST(ClearCoatGaussianTexture, HoldsOneCopyOfTheImage)
{
    const FloatTexture image = pixels(4, 0.5f);
    TextureRecord record;
    record.halfImages.resize(1);
    record.floatImages.resize(3);
    makeClearCoatGaussianTexture(image, record);
    EXPECT_EQ(record.name, "cc_gaussianTex");
    EXPECT_TRUE(record.isTextureArray);
    EXPECT_EQ(record.minFilter, 9987u);
    EXPECT_TRUE(record.halfImages.empty());
    ASSERT_EQ(record.floatImages.size(), 1u);
    ASSERT_EQ(record.floatImages.front().getDimensions(), image.getDimensions());
    // The last channel of the second texel: 0.5 + 10 + 3 = 13.5.
    EXPECT_EQ(record.floatImages.front()(1, 0, 0, 3), 13.5f);

    // The record's own texture is kept, wherever it stood.
    record.floatImages.resize(2);
    record.floatImages[1] = pixels(1, 7.0f);
    // The argument refers to an element of the very list that the call cuts down to one. Dropping
    // the old images before taking over this one would leave the reference dangling. The value
    // checked is 7 + 10 = 17.
    makeClearCoatGaussianTexture(record.floatImages[1], record);
    ASSERT_EQ(record.floatImages.size(), 1u);
    EXPECT_EQ(record.floatImages.front()(1, 0, 0, 0), 17.0f);
}

} // namespace
} // namespace MIRAVEL::brdf

/*
 * Checks what texture decoders share: record access, uniform maps, default answers, and the
 * helpers that turn resources and colours into texture records. A mock decoder stands in for a
 * real one; the tests that convert data first call setUp with a target colour space and an image
 * origin, since the conversion depends on both. heightResource supplies a two-row texture in which
 * a row flip is visible, and expectSampling holds the name, sampling and size expected of its
 * record. The last test works on bare half-float ranges without a decoder.
 */
#include "DecoderTestSupport.h"

#include <lumf/MaterialFileError.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/UniformColor.h>

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>
#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using lumf::ImageOrigin;
using lumf::resource::ColorSpec;
using namespace MIRAVEL::decode;
using MIRAVEL::decode::test::bottomLeft;
using MIRAVEL::decode::test::MockTextureDecoder;
using MIRAVEL::decode::test::topLeft;
namespace gl = lumf::decoding::v1_9::detail::gl;

namespace {

/// A height texture of one column and two rows (1 above 2) of 20 x 10 mm
/// whose first row is the top.
lumf::resource::Resource heightResource(std::int32_t storagePrecision)
{
    lumf::resource::FloatTexture texture(1, 2, 1, 1);
    texture(0, 0, 0, 0) = 1.0f;
    texture(0, 1, 0, 0) = 2.0f;
    lumf::resource::Resource resource;
    // The component is a list of mip levels, here with a single one.
    resource.components.push_back(
        boost::make_shared<lumf::resource::LevelList>(lumf::resource::LevelList { texture }));
    resource.parameterType
        = lumf::RepresentationParameterType(lumf::RepresentationParameterType::Height);
    resource.isTexture = true;
    resource.widthMM = 20.0;
    resource.heightMM = 10.0;
    resource.textureOrigin = topLeft;
    resource.storagePrecision = storagePrecision;
    return resource;
}

// Holds for every precision, even one that yields no image, so the title is needed to tell which
// case failed.
void expectSampling(const TextureRecord& record, const std::string& title)
{
    EXPECT_EQ(record.name, "Height") << title;
    EXPECT_EQ(record.minFilter, gl::linearMipmapLinear) << title;
    EXPECT_EQ(record.magFilter, gl::linear) << title;
    EXPECT_EQ(record.wrapS, gl::repeat) << title;
    EXPECT_EQ(record.wrapT, gl::repeat) << title;
    EXPECT_EQ(record.wrapR, gl::clampToEdge) << title;
    EXPECT_EQ(record.widthMM, 20.0f) << title;
    EXPECT_EQ(record.heightMM, 10.0f) << title;
}

} // namespace

TEST(TextureDecoderBase, GetTextureChecksItsIndex)
{
    MockTextureDecoder decoder;
    decoder.records().resize(3);
    decoder.records()[2].name = "last";
    // The constant and the mutable overload are called through separate references, as each has to
    // check the index itself.
    const TextureDecoderInterface& constant = decoder;
    TextureDecoderInterface& mutableOne = decoder;
    EXPECT_EQ(constant.getNumTextures(), 3u);
    EXPECT_EQ(constant.getTexture(2).name, "last");
    // The addresses are compared because the mutable overload must return the stored record, not a
    // copy.
    EXPECT_EQ(&mutableOne.getTexture(2), &decoder.records()[2]);
    // 3 is the first index past the end, and -1 must not turn into a large unsigned number that
    // slips through.
    for (int index : { -1, 3, 1000 }) {
        for (bool asConst : { true, false }) {
            try {
                if (asConst)
                    (void)constant.getTexture(index);
                else
                    (void)mutableOne.getTexture(index);
                ADD_FAILURE() << index << ": no exception";
            } catch (const std::invalid_argument& error) {
                EXPECT_EQ(std::string(error.what()), "index out of range") << index;
            }
        }
    }
}

TEST(TextureDecoderBase, UniformsAreCopiedOut)
{
    MockTextureDecoder decoder;
    uniformEntry(decoder.uniforms(), "count") = 4;
    uniformEntry(decoder.uniforms(), "weights") = makeFloatVectorUniform({ 0.5f, 0.25f });
    // Asking for a missing name creates the entry, which starts as the variant's first type, an
    // int of 0. That is why the map has three entries below.
    EXPECT_EQ(uniformEntry(decoder.uniforms(), "fresh").which(), 0);
    EXPECT_EQ(boost::get<int>(decoder.uniforms().at("fresh")), 0);

    // The output starts with an entry of its own to show that the map is replaced, not merged.
    UniformMap out { { "stale", UniformValue(1.0f) } };
    decoder.getUniforms(out);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(out.count("stale"), 0u);
    EXPECT_EQ(boost::get<int>(out.at("count")), 4);
    EXPECT_EQ(out.at("weights").which(), 3);
    EXPECT_EQ(
        boost::get<std::vector<float>>(out.at("weights")), (std::vector<float> { 0.5f, 0.25f }));
    // Into its own map: nothing changes.
    decoder.getUniforms(decoder.uniforms());
    // Clearing the target before copying would leave nothing here, since source and target are the
    // same map.
    EXPECT_EQ(decoder.uniforms().size(), 3u);
}

TEST(TextureDecoderBase, AClassWithoutOverridesAnswersTheDefaults)
{
    const MockTextureDecoder decoder;
    const TextureDecoderInterface& d = decoder;
    EXPECT_FALSE(d.hasAlpha());
    EXPECT_FALSE(d.hasTransmission());
    EXPECT_FALSE(d.isVolumetric());
    EXPECT_FALSE(d.hasHeightMap());
    EXPECT_FALSE(d.isSpatiallyVarying());
    EXPECT_FALSE(d.hasClearcoat());
    EXPECT_FALSE(d.hasSheen());
    EXPECT_FALSE(d.isAnisotropic());
    EXPECT_FALSE(d.hasFresnel());
    EXPECT_FALSE(d.supportsRepresentationItem());
    EXPECT_EQ(d.getShadowShaderCode(), "");
    EXPECT_EQ(d.getRepresentationTypeKey(), "");
    EXPECT_EQ(d.getNumLayerDecoders(), 0u);
    EXPECT_FALSE(d.getColorTransform(0));
    for (bool set : { d.getDiffuseModel().isSet(), d.getSpecularModel().isSet(),
             d.getSpecularModelVariant().isSet(), d.getFresnelVariant().isSet(),
             d.getSheenModel().isSet(), d.getSheenVariant().isSet(),
             d.getEnergyPreservationVariant().isSet(), d.getColorEncoding().isSet(),
             d.getClearcoatTransmissionVariant().isSet(),
             d.getClearcoatRefractionVariant().isSet() })
        EXPECT_FALSE(set);
    MockTextureDecoder loadable;
    // The pointer starts out set, so the test can tell a reset from a call that leaves it alone.
    std::unique_ptr<TextureDecoderInterface> layer(new MockTextureDecoder());
    loadable.createLayerDecoder(layer, 0, nullptr);
    EXPECT_FALSE(layer);
    EXPECT_FALSE(loadable.loadFromCpuDecoder(nullptr, nullptr, 1, nullptr));
    EXPECT_FALSE(
        loadable.createFromRepresentationItem(nullptr, ColorSpec::sRGB_E(), topLeft, 1, nullptr));
}

TEST(TextureDecoderBase, ScalarTextureResetsTheRecord)
{
    TextureRecord record;
    // These fields get other values first, so leftovers from an earlier use of the record would be
    // seen.
    record.minFilter = gl::linear;
    record.halfImages.resize(2);
    record.widthMM = 3.0f;
    record.makeScalarTexture(0.75f, "Roughness");
    EXPECT_EQ(record.name, "Roughness");
    EXPECT_EQ(record.minFilter, gl::nearest);
    EXPECT_EQ(record.widthMM, 0.0f);
    EXPECT_TRUE(record.halfImages.empty());
    ASSERT_EQ(record.floatImages.size(), 1u);
    EXPECT_EQ(record.floatImages[0].getDimensions(), (ov::ImageDimensions { 1, 1, 1, 1 }));
    EXPECT_EQ(record.floatImages[0](0, 0, 0, 0), 0.75f);
}

TEST(TextureDecoderBase, RetrieveTextureInEachPrecision)
{
    // Precision 1 asks for float and 2 for half, whatever the resource stores; 0 follows the
    // storage precision, where 0 means float and 2 half. Any other request, here 3, yields no
    // image but still sets name and sampling.
    struct Case {
        const char* title;
        int precision;
        std::int32_t storage;
        bool asFloat, asHalf;
    } cases[] = {
        { "own precision float", 0, 0, true, false },
        { "float", 1, 2, true, false },
        { "half", 2, 0, false, true },
        { "own precision half", 0, 2, false, true },
        { "no such precision", 3, 0, false, false },
    };
    for (const Case& c : cases) {
        MockTextureDecoder decoder;
        // The decoder counts rows from the bottom and the resource from the top, so the rows must
        // be swapped: 1 above 2 arrives as 2, then 1.
        ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), bottomLeft));
        TextureRecord record;
        // A byte image left from earlier must be gone afterwards, even when no new image is made.
        record.byteImages.resize(1);
        retrieveTexture(decoder, record, heightResource(c.storage), "Height", c.precision);
        expectSampling(record, c.title);
        EXPECT_TRUE(record.byteImages.empty()) << c.title;
        ASSERT_EQ(record.floatImages.size(), c.asFloat ? 1u : 0u) << c.title;
        ASSERT_EQ(record.halfImages.size(), c.asHalf ? 1u : 0u) << c.title;
        // Rows arrive in the decoder's origin: the stored bottom row first.
        if (c.asFloat) {
            EXPECT_EQ(record.floatImages[0](0, 0, 0, 0), 2.0f) << c.title;
            EXPECT_EQ(record.floatImages[0](0, 1, 0, 0), 1.0f) << c.title;
        }
        if (c.asHalf) {
            EXPECT_EQ(float(record.halfImages[0](0, 0, 0, 0)), 2.0f) << c.title;
            EXPECT_EQ(float(record.halfImages[0](0, 1, 0, 0)), 1.0f) << c.title;
        }
    }
}

TEST(TextureDecoderBase, RetrieveTextureOfAResourceWithoutDataThrows)
{
    MockTextureDecoder decoder;
    ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), topLeft));
    for (int precision : { 1, 2 }) {
        TextureRecord record;
        try {
            retrieveTexture(decoder, record, lumf::resource::Resource(), "Height", precision);
            ADD_FAILURE() << precision << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Error retrieving texture");
            // The error is caught as a runtime_error but must still be the file error type, so
            // callers can catch either.
            EXPECT_NE(dynamic_cast<const lumf::MaterialFileError*>(&error), nullptr);
        }
        // The record keeps its name and sampling.
        EXPECT_EQ(record.name, "Height");
        EXPECT_EQ(record.wrapS, gl::repeat);
    }
}

TEST(TextureDecoderBase, UniformColorsArriveInTheTargetSpace)
{
    MockTextureDecoder decoder;
    ASSERT_TRUE(decoder.setUp(ColorSpec::XYZ_E(), topLeft));
    const lumf::resource::UniformColor color(0.2f, 0.4f, 0.6f, ColorSpec::sRGB_E());
    TextureRecord record;
    makeUniformColorTexture(decoder, record, color, "SigmaA");
    EXPECT_EQ(record.name, "SigmaA");
    EXPECT_EQ(record.minFilter, gl::nearest);
    EXPECT_EQ(record.wrapS, gl::clampToEdge);
    ASSERT_EQ(record.floatImages.size(), 1u);
    ASSERT_EQ(record.floatImages[0].getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));

    // The expected colour comes from the same kind of transform, applied directly to the three
    // values. A range is a start, a step between pixels and, for the source, an end.
    const ov::ColorTransformPtr transform
        = ColorSpec::sRGB_E()->makeTransformTo(*ColorSpec::XYZ_E(), 1, true);
    ASSERT_TRUE(transform);
    const float in[3] = { 0.2f, 0.4f, 0.6f };
    float expected[3];
    transform->apply({ in, 3, in + 3 }, { expected, 3 });
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(record.floatImages[0](0, 0, 0, std::uint64_t(c)), expected[c]);

    lumf::resource::UniformColor specless = color;
    // Resets the copy's pointer only; the first colour keeps its colour space. Without one there
    // is nothing to transform from, so the call must throw rather than pass the values through.
    specless.colorSpec.reset();
    try {
        makeUniformColorTexture(decoder, record, specless, "SigmaS");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(
            std::string(error.what()), "Cannot transform uniform color to target color space");
    }
}

TEST(TextureDecoderBase, HalfRgbTransformOverStridedRanges)
{
    // Two RGBA pixels in, two RGB pixels with a spare value out.
    const std::vector<Imath::half> source { Imath::half(1.0f), Imath::half(2.0f), Imath::half(0.5f),
        Imath::half(9.0f), Imath::half(-1.0f), Imath::half(0.0f), Imath::half(4.0f),
        Imath::half(9.0f) };
    std::vector<Imath::half> destination(8, Imath::half(7.0f));
    // The pixel is a row vector multiplied from the left, so output c is the sum of input r times
    // m[3r + c]. For (1, 2, 0.5) the first output is 1 * 1 + 0.5 * 0.5 = 1.25.
    const float m[9] = { 1, 0, 1, 0, 2, 0, 0.5f, 0, -1 };
    transformHalfRgbRange(m, { source.data(), 4, source.data() + 8 }, { destination.data(), 4 });
    // The 7s are the fourth values of each destination pixel: the step passes over them, so they
    // must keep their old content.
    const float expected[8]
        = { 1.0f + 0.25f, 4.0f, 1.0f - 0.5f, 7.0f, -1.0f + 2.0f, 0.0f, -1.0f - 4.0f, 7.0f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(float(destination[std::size_t(i)]), expected[i]) << i;
    // A step of 2 is too short for three channels, as neighbouring pixels would overlap. It is
    // refused for the source here and for the destination below.
    EXPECT_THROW(transformHalfRgbRange(
                     m, { source.data(), 2, source.data() + 8 }, { destination.data(), 4 }),
        std::runtime_error);
    EXPECT_THROW(transformHalfRgbRange(
                     m, { source.data(), 4, source.data() + 8 }, { destination.data(), 2 }),
        std::runtime_error);
}

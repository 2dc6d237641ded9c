/*
 * Exercises point, transformed, millimetre and footprint-filtered lookups on resources built in
 * memory, then the checks that guard construction of a UniformColor. Texel values are chosen so
 * that a result names its source: a ramp returns the column or row that was read, and a mip chain
 * returns the level. In the lookup calls, the flag after the level turns interpolation on and the
 * one after it, or after the target spec, turns wrapping on. Failure shows in the return value, or
 * as an exception where a level is missing.
 */
#include "ResourceTestSupport.h"

#include <lumf/resource/Resource.h>
#include <lumf/resource/UniformColor.h>

#include <miravel/utils/Texture.h>

#include <ov/color/ColorTransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace lumf;
using namespace lumf::resource;
using namespace lumf::test;

namespace {

/// A one-row texture whose texel x holds x.
Resource makeRamp(std::uint64_t width, const RepresentationParameterType& type = colorType)
{
    return makeTextureResource({ makeLevels({ makeTexture(width, 1, 1,
                                   [](auto x, auto, auto, auto) { return float(x); }) }) },
        type);
}

} // namespace

TEST(ResourceSampling, UniformSingleChannelFillsEveryRequestedValue)
{
    const Resource uniform({ 0.25f }, colorType);
    float out[3] = {};
    // Position and level play no part for a uniform resource: level 4 is answered although there
    // is a single 1 x 1 level.
    EXPECT_TRUE(uniform.getValues(out, 3, 0.7f, 0.2f, topLeft, 4, true, false, 0));
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 0.25f);

    // Two channels cannot answer three.
    const Resource two({ 1.0f, 2.0f }, colorType);
    EXPECT_FALSE(two.getValues(out, 3, 0.0f, 0.0f, topLeft, 0, false, true, 0));
    EXPECT_TRUE(two.getValues(out, 2, 0.0f, 0.0f, topLeft, 0, false, true, 0));
}

TEST(ResourceSampling, NearestLookupWrapsOrClamps)
{
    const Resource ramp = makeRamp(4);
    float value = -1.0f;
    // Wrapped, -0.25 becomes 0.75 and 0.75 * 4 selects texel 3. Clamped, the same coordinate ends
    // at texel 0, and 1.3 ends at the last texel, 3.
    ASSERT_TRUE(ramp.getValues(&value, 1, -0.25f, 0.5f, topLeft, 0, false, true, 0));
    EXPECT_EQ(value, 3.0f);
    ASSERT_TRUE(ramp.getValues(&value, 1, -0.25f, 0.5f, topLeft, 0, false, false, 0));
    EXPECT_EQ(value, 0.0f);
    ASSERT_TRUE(ramp.getValues(&value, 1, 1.3f, 0.5f, topLeft, 0, false, false, 0));
    EXPECT_EQ(value, 3.0f);
    // A layer the level does not have, and coordinates that are not numbers, read nothing.
    EXPECT_FALSE(ramp.getValues(&value, 1, 0.5f, 0.5f, topLeft, 0, false, true, 1));
    EXPECT_FALSE(ramp.getValues(&value, 1, NAN, 0.5f, topLeft, 0, true, true, 0));
}

TEST(ResourceSampling, AnglesAreNeverInterpolated)
{
    float value = -1.0f;
    // With two texels, 0.5 lies midway between their centres, so interpolation gives (0 + 1) / 2 =
    // 0.5.
    ASSERT_TRUE(makeRamp(2).getValues(&value, 1, 0.5f, 0.5f, topLeft, 0, true, false, 0));
    EXPECT_FLOAT_EQ(value, 0.5f);
    const Resource angles
        = makeRamp(2, RepresentationParameterType(RepresentationParameterType::AnisoRotation));
    // The interpolation flag is still set, yet the rotation type forces a nearest lookup: 0.5 * 2
    // = 1 selects texel 1. Averaging angles breaks at the wrap-around, where 350 and 10 degrees
    // would give 180.
    ASSERT_TRUE(angles.getValues(&value, 1, 0.5f, 0.5f, topLeft, 0, true, false, 0));
    EXPECT_EQ(value, 1.0f);
}

TEST(ResourceSampling, MirrorsRowsBetweenOrigins)
{
    Resource rows = makeTextureResource({ makeLevels({ makeTexture(1, 10, 1,
                                            [](auto, auto y, auto, auto) { return float(y); }) }) },
        colorType);
    rows.textureOrigin = bottomLeft;
    float value = -1.0f;
    for (const bool wrap : { false, true }) {
        // The coordinate is mirrored, not the row index: 1 - 0.1 = 0.9 selects row 9 of 10, while
        // flipping row 1 would give row 8. The sample sits on the border between rows 8 and 9, so
        // a change of floating-point precision in the mirroring can alter the result.
        ASSERT_TRUE(rows.getValues(&value, 1, 0.5f, 0.1f, topLeft, 0, false, wrap, 0));
        EXPECT_EQ(value, 9.0f) << "wrap " << wrap;
    }
    ASSERT_TRUE(rows.getValues(&value, 1, 0.5f, 0.1f, bottomLeft, 0, false, false, 0));
    EXPECT_EQ(value, 1.0f);
    // An unset origin in the request means no mirroring, so the answer equals that for the
    // texture's own origin.
    ASSERT_TRUE(rows.getValues(&value, 1, 0.5f, 0.1f, ImageOrigin(), 0, false, false, 0));
    EXPECT_EQ(value, 1.0f);
}

TEST(ResourceSampling, TransformedValuesNeedTheTransformsOutputCount)
{
    Resource colour({ 0.2f, 0.5f, 0.9f }, colorType);
    colour.setColorSpec(ColorSpec::sRGB_E());
    float out[3] = {};
    // The transform to XYZ writes three values, so a buffer of two is refused rather than filled
    // in part.
    EXPECT_FALSE(colour.getValuesTransformed(
        out, 2, 0.0f, 0.0f, topLeft, 0, false, ColorSpec::XYZ_E(), true, 0));
    // The identity is no transform: the first two values.
    ASSERT_TRUE(colour.getValuesTransformed(
        out, 2, 0.0f, 0.0f, topLeft, 0, false, ColorSpec::sRGB_E(), true, 0));
    EXPECT_EQ(out[0], 0.2f);
    EXPECT_EQ(out[1], 0.5f);

    ASSERT_TRUE(colour.getValuesTransformed(
        out, 3, 0.0f, 0.0f, topLeft, 0, false, ColorSpec::XYZ_E(), true, 0));
    const ov::ColorTransformPtr transform = colour.getColorTransform(ColorSpec::XYZ_E());
    float expected[3] = { 0.2f, 0.5f, 0.9f };
    // Input and output are the same buffer here; the transform replaces the three source values in
    // place.
    transform->apply({ expected, 3, expected + 3 }, { expected, 3 });
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(out[c], expected[c]);
}

TEST(ResourceSampling, SpectralResourceOfManyWavelengths)
{
    // 400 samples: more than the stack buffer holds. A flat spectrum is the
    // equal-energy white, which is (1, 1, 1) in sRGB with white E.
    const ov::VectorXf wavelengths = ov::VectorXf::LinSpaced(400, 380.0f, 779.0f);
    // The channel count has to equal the number of wavelengths in the spec set below. The two
    // trailing arguments make the texture 10 x 10 mm, which the lookup in millimetres needs.
    Resource spectral = makeTextureResource(
        { makeLevels({ makeFilled(2, 2, 400, 1.0f) }) }, colorType, 10.0, 10.0);
    spectral.setColorSpec(ColorSpec::makeSpectral(wavelengths, "flat"));
    float rgb[3] = {};
    ASSERT_TRUE(spectral.getValuesTransformed(
        rgb, 3, 0.3f, 0.6f, topLeft, 0, true, ColorSpec::sRGB_E(), true, 0));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rgb[c], 1.0f, 1e-3f) << c;
    // On 10 mm sides, (2.5, 7.5) corresponds to the relative position (0.25, 0.75).
    ASSERT_TRUE(spectral.getValuesAtMM(
        rgb, 3, { 2.5, 7.5 }, topLeft, 0, false, ColorSpec::sRGB_E(), true, 0));
    EXPECT_NEAR(rgb[1], 1.0f, 1e-3f);
}

TEST(ResourceSampling, FilteredLookupPicksLevelsByFootprint)
{
    const Resource chain = makeTextureResource(
        { makeMipChain(256, 256, 1, 4, [](std::size_t i) { return float(i); }) }, colorType);
    struct Case {
        double footprint;
        float expected;
    };
    // The level is log2 of the footprint in texels, limited to the chain's range 0 to 3. A
    // footprint of 4 gives level 2, and 3 gives 1.585, a blend of levels 1 and 2. 0.25 would give
    // -2 and is held at 0; 64 would give 6 and is held at 3.
    for (const Case& c : { Case { 4.0, 2.0f }, Case { 3.0, 1.5849625f }, Case { 1.0, 0.0f },
             Case { 0.25, 0.0f }, Case { 64.0, 3.0f } }) {
        float value = -1.0f;
        ASSERT_TRUE(chain.getValuesFiltered(
            &value, 1, 0.5f, 0.5f, { c.footprint / 256.0, 0.0 }, { 0.0, 0.0 }, topLeft, true));
        EXPECT_NEAR(value, c.expected, 1e-6f) << "footprint " << c.footprint;
    }
    float two[2] = {};
    EXPECT_FALSE(
        chain.getValuesFiltered(two, 2, 0.5f, 0.5f, { 0.0, 0.0 }, { 0.0, 0.0 }, topLeft, true));
    // Asking for zero values succeeds even on a resource without components.
    EXPECT_TRUE(Resource().getValuesFiltered(
        two, 0, 0.5f, 0.5f, { 0.0, 0.0 }, { 0.0, 0.0 }, topLeft, true));
}

TEST(ResourceSampling, MissingLevelsThrow)
{
    Resource broken;
    // This creates a component slot with no levels behind it. A lookup that names its level
    // throws, whereas the filtered one returns false.
    broken.resizeComponents(1);
    float value = 0.0f;
    EXPECT_THROW(
        broken.getValues(&value, 1, 0.0f, 0.0f, topLeft, 0, false, true, 0), std::out_of_range);
    EXPECT_FALSE(
        broken.getValuesFiltered(&value, 1, 0.0f, 0.0f, { 0.0, 0.0 }, { 0.0, 0.0 }, topLeft, true));
}

TEST(UniformColor, ConstructionChecksTheSpec)
{
    const ColorSpecPtr srgb = ColorSpec::sRGB_E();
    const UniformColor fill(srgb, 0.5f);
    EXPECT_EQ(fill.getNumChannels(), 3u);
    EXPECT_EQ(fill.values.size(), 3);
    EXPECT_EQ(fill.values[2], 0.5f);
    EXPECT_FALSE(fill.isSpectral());
    EXPECT_TRUE(fill.toSpectrum().values.empty());

    const UniformColor xyz(0.1f, 0.2f, 0.3f, srgb);
    EXPECT_EQ(xyz.values[1], 0.2f);

    // FAIL leaves just this lambda, so the remaining cases still run. An exception of another type
    // is not caught here and fails the whole test.
    const auto expectError = [](auto make, const char* text) {
        try {
            make();
            FAIL() << "expected: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), text);
        }
    };
    expectError(
        [&] {
            UniformColor({ 1, 2, 3, 4 }, srgb);
        },
        "Color spec and channel count do not match");

    Resource noSpec({ 1, 2, 3 }, RepresentationParameterType(RepresentationParameterType::Color));
    // The braces matter: with parentheses, the statement would declare a new variable called
    // noSpec instead of constructing from the resource.
    expectError([&] { UniformColor { noSpec }; },
        "Resource without color spec cannot be loaded into UniformColor object");
    Resource twoValues({ 1, 2 }, RepresentationParameterType(RepresentationParameterType::Color));
    twoValues.setColorSpec(srgb);
    expectError([&] { UniformColor { twoValues }; },
        "Color spec and channel count do not match in resource");
    // Three channels agree with sRGB, so the failure can come from the 2 x 2 size alone.
    Resource texture = makeTextureResource({ makeLevels({ makeFilled(2, 2, 3, 1.0f) }) });
    texture.setColorSpec(srgb);
    expectError([&] { UniformColor { texture }; },
        "Non uniform resource cannot be loaded into UniformColor object");
}

TEST(UniformColor, FromUniformResourceAndSpectrum)
{
    const ov::VectorXf wavelengths = ov::VectorXf::LinSpaced(3, 400.0f, 600.0f);
    // No parameter type is set, and the conversion accepts that. The spectrum then pairs the three
    // values with the spec's wavelengths 400, 500 and 600.
    Resource spectral({ 0.1f, 0.2f, 0.3f }, RepresentationParameterType());
    spectral.setColorSpec(ColorSpec::makeSpectral(wavelengths, "three"));
    const UniformColor colour(spectral);
    EXPECT_TRUE(colour.isSpectral());
    const ov::Spectrum spectrum = colour.toSpectrum();
    EXPECT_EQ(spectrum.wavelengths, (std::vector<float> { 400.0f, 500.0f, 600.0f }));
    EXPECT_EQ(spectrum.values, (std::vector<float> { 0.1f, 0.2f, 0.3f }));
}

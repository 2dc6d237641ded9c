/*
 * Exercises arithmetic between resources, through the compound operators and applyOperator, and
 * between single textures through addTexture and subtractTexture. The tests build small uniform or
 * texture operands, combine them in place so that the left one holds the result, and check its
 * shape, physical size, colour spec or values. Expected values come from constants or from the
 * pattern function at a known texel, so a wrong repeat or channel shows up as a wrong number. A
 * failed applyOperator returns false and must leave the left operand as it was, while addTexture
 * reports a size mismatch by throwing.
 */
#include "ResourceTestSupport.h"

#include <lumf/resource/Resource.h>
#include <lumf/resource/ResourceImages.h>

#include <miravel/utils/Texture.h>

#include <ov/color/EigenTypes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace lumf;
using namespace lumf::resource;
using namespace lumf::test;

namespace {

ResourceOperatorType operatorOf(ResourceOperatorType::value_type value)
{
    return ResourceOperatorType(value);
}

} // namespace

TEST(ResourceArithmetic, UniformTimesTextureTakesTheTexturesShape)
{
    Resource a({ 2.0f, 3.0f, 4.0f }, colorType);
    Resource b = makeTextureResource(
        { makeLevels({ makeTexture(64, 64, 3, pattern) }) }, colorType, 30.0, 20.0);
    // Set on b alone, so matching names in the result can only have come from the texture operand.
    b.channelNames = { L"R", L"G", L"B" };
    b.textureOrigin = ImageOrigin(ImageOrigin::TOP_LEFT);
    a *= b;
    EXPECT_TRUE(a.isTexture);
    EXPECT_EQ(a.getDimensions(0), (ov::ImageDimensions { 64, 64, 1, 3 }));
    EXPECT_EQ(a.widthMM, 30.0);
    EXPECT_EQ(a.heightMM, 20.0);
    EXPECT_EQ(a.channelNames, b.channelNames);
    const FloatTexture& result = a.components.front()->front();
    EXPECT_FLOAT_EQ(result(5, 7, 0, 0), 2.0f * pattern(5, 7, 0, 0));
    // Channel 2 is scaled by a's third value, 4, which catches a factor taken from the wrong
    // channel.
    EXPECT_FLOAT_EQ(result(63, 1, 0, 2), 4.0f * pattern(63, 1, 0, 2));
}

TEST(ResourceArithmetic, PhysicalSizesAreMatchedByRepeating)
{
    // Both operands have 2.56 texels per millimetre (256 over 100, 512 over 200), so a has to be
    // repeated twice across the width and not stretched.
    Resource a = makeTextureResource({ makeLevels({ makeTexture(256, 256, 1, pattern) }) },
        RepresentationParameterType(), 100.0, 100.0);
    const Resource b = makeTextureResource({ makeLevels({ makeFilled(512, 256, 1, 1.0f) }) },
        RepresentationParameterType(), 200.0, 100.0);
    ASSERT_TRUE(a.applyOperator(b, operatorOf(ResourceOperatorType::Add)));
    EXPECT_EQ(a.getDimensions(0), (ov::ImageDimensions { 512, 256, 1, 1 }));
    EXPECT_EQ(a.widthMM, 200.0);
    EXPECT_EQ(a.heightMM, 100.0);
    const FloatTexture& sum = a.components.front()->front();
    EXPECT_FLOAT_EQ(sum(10, 3, 0, 0), pattern(10, 3, 0, 0) + 1.0f);
    // Column 266 is 256 + 10, in the second copy of a, so it must repeat the value of column 10.
    EXPECT_FLOAT_EQ(sum(266, 3, 0, 0), pattern(10, 3, 0, 0) + 1.0f);
}

TEST(ResourceArithmetic, UniformOperandsSpreadToTheLargerChannelCount)
{
    Resource a({ 5.0f }, RepresentationParameterType());
    const Resource b({ 1.0f, 2.0f, 3.0f }, RepresentationParameterType());
    // The left operand has the single channel here and has to grow: 5 is used against each value
    // of b, giving 5 - 1 = 4 and 5 - 3 = 2.
    a -= b;
    EXPECT_FALSE(a.isTexture);
    ASSERT_EQ(a.getNumChannels(), 3u);
    const FloatTexture& difference = a.components.front()->front();
    EXPECT_EQ(difference(0, 0, 0, 0), 4.0f);
    EXPECT_EQ(difference(0, 0, 0, 2), 2.0f);

    Resource zero({ 0.0f }, RepresentationParameterType());
    Resource one({ 1.0f }, RepresentationParameterType());
    one /= zero;
    // Division by zero is not an error; it follows float rules and yields infinity.
    EXPECT_TRUE(std::isinf(one.components.front()->front()(0, 0, 0, 0)));
}

TEST(ResourceArithmetic, ColourSpecsOfTheResult)
{
    // Linear sRGB white with white E is XYZ (1, 1, 1).
    Resource a({ 1.0f, 1.0f, 1.0f }, colorType);
    a.setColorSpec(ColorSpec::sRGB_E());
    Resource b = makeTextureResource({ makeLevels({ makeFilled(2, 2, 3, 0.0f) }) }, colorType);
    b.setColorSpec(ColorSpec::XYZ_E());
    EXPECT_EQ(Resource::combineColorSpecs(a, b), ColorSpec::XYZ_E());
    // Neither spectral: the second operand's when it is a texture, else the first's.
    EXPECT_EQ(Resource::combineColorSpecs(b, a), ColorSpec::XYZ_E());
    Resource bInSRGB = b;
    bInSRGB.setColorSpec(ColorSpec::sRGB_E());
    EXPECT_EQ(Resource::combineColorSpecs(b, bInSRGB), ColorSpec::sRGB_E());
    // b is all zeros, so the sum shows a's own values expressed in b's spec; the tolerance below
    // allows for rounding in the conversion.
    ASSERT_TRUE(a.applyOperator(b, operatorOf(ResourceOperatorType::Add)));
    EXPECT_EQ(a.getColorSpec(), ColorSpec::XYZ_E());
    for (std::uint64_t c = 0; c < 3; ++c)
        EXPECT_NEAR(a.components.front()->front()(1, 1, 0, c), 1.0f, 1e-4f);

    Resource first({ 1, 1, 1 }, colorType);
    // The samples lie at 400, 500 and 600 here and at 400, 450, 500, 550 and 600 below, so neither
    // operand's spec is simply equal to the other's.
    first.setColorSpec(ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(3, 400, 600), "one"));
    Resource second({ 1, 1, 1, 1, 1 }, colorType);
    second.setColorSpec(ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(5, 400, 600), "two"));
    const ColorSpecPtr common = Resource::combineColorSpecs(first, second);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->name, "spectral");
    EXPECT_TRUE(common->isSpectral());

    const Resource plain({ 1 }, RepresentationParameterType());
    // Null is a valid outcome when neither operand has a colour spec, so callers have to expect
    // it.
    EXPECT_EQ(Resource::combineColorSpecs(plain, plain), nullptr);
    EXPECT_EQ(Resource::combineColorSpecs(plain, b), ColorSpec::XYZ_E());
}

TEST(ResourceArithmetic, MoreLevelsInTheSecondOperandExtendTheFirst)
{
    Resource a = makeTextureResource({ makeLevels({ makeFilled(4, 4, 1, 2.0f) }) });
    const Resource b = makeTextureResource(
        { makeMipChain(4, 4, 1, 3, [](std::size_t i) { return float(i + 1); }) });
    // The levels of b hold 1, 2 and 3, and a's only level serves all three: 2, 4 and 6. Feeding
    // each result into the next level would give 2 * 1 * 2 * 3 = 12 at the last one.
    ASSERT_TRUE(a.applyOperator(b, operatorOf(ResourceOperatorType::Mul)));
    ASSERT_EQ(a.getNumLevels(), 3u);
    // Every level combines the original first operand, never an earlier result.
    EXPECT_FLOAT_EQ(a.components.front()->at(0)(0, 0, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(a.components.front()->at(1)(0, 0, 0, 0), 4.0f);
    EXPECT_FLOAT_EQ(a.components.front()->at(2)(0, 0, 0, 0), 6.0f);
    // Each level has the larger size of the two levels it combines.
    EXPECT_EQ(a.getDimensions(2), (ov::ImageDimensions { 4, 4, 1, 1 }));

    // A resource combined with itself.
    Resource self = makeTextureResource({ makeLevels({ makeFilled(2, 2, 1, 3.0f) }) });
    // Both operands are the same object, so the operator must cope with its input also being its
    // output: 3 * 3 = 9.
    self *= self;
    EXPECT_FLOAT_EQ(self.components.front()->front()(1, 1, 0, 0), 9.0f);
}

TEST(ResourceArithmetic, FailuresLeaveTheFirstOperandUnchanged)
{
    // Describes a exactly as built below: one component with one level, one channel, filled with
    // 2.
    const auto unchanged = [](const Resource& r) {
        return r.components.size() == 1 && r.components.front()->size() == 1
            && !r.differsFrom(2.0f, 0) && r.getNumChannels() == 1;
    };
    Resource a = makeTextureResource({ makeLevels({ makeFilled(4, 4, 1, 2.0f) }) });
    const Resource b = makeTextureResource({ makeLevels({ makeFilled(4, 4, 1, 3.0f) }) });
    // Lookup, ChunkLookup and a default-constructed operator are refused through the return value,
    // without an exception.
    EXPECT_FALSE(a.applyOperator(b, operatorOf(ResourceOperatorType::Lookup)));
    EXPECT_FALSE(a.applyOperator(b, operatorOf(ResourceOperatorType::ChunkLookup)));
    EXPECT_FALSE(a.applyOperator(b, ResourceOperatorType()));
    EXPECT_TRUE(unchanged(a));

    // Level 0 combines, level 1 (two layers) cannot be matched.
    const Resource layered = makeTextureResource(
        { makeLevels({ makeFilled(4, 4, 1, 3.0f), FloatTexture(2, 2, 2, 1) }) });
    // Level 0 alone would give 2 * 3 = 6, so a result stored before all levels have succeeded
    // would be caught by the next check.
    EXPECT_FALSE(a.applyOperator(layered, operatorOf(ResourceOperatorType::Mul)));
    EXPECT_TRUE(unchanged(a));

    // Two channels cannot be spread to three.
    const Resource three({ 1, 2, 3 }, RepresentationParameterType());
    Resource two = makeTextureResource({ makeLevels({ makeFilled(4, 4, 2, 2.0f) }) });
    EXPECT_FALSE(two.applyOperator(three, operatorOf(ResourceOperatorType::Add)));
    EXPECT_EQ(two.getNumChannels(), 2u);
    EXPECT_FALSE(two.differsFrom(2.0f, 0));
}

TEST(ResourceArithmetic, OwnLevelsAreCombinedWhereTheyAreSharedOnesAreNot)
{
    const Resource b
        = makeTextureResource({ makeMipChain(4, 4, 1, 2, [](std::size_t) { return 3.0f; }) });

    Resource owner
        = makeTextureResource({ makeMipChain(4, 4, 1, 2, [](std::size_t) { return 2.0f; }) });
    // Taken before the operation, so that an equal address afterwards proves the result was
    // written into the existing storage.
    const float* storage = owner.components.front()->front().getData();
    ASSERT_TRUE(owner.applyOperator(b, operatorOf(ResourceOperatorType::Mul)));
    EXPECT_EQ(owner.components.front()->front().getData(), storage);
    EXPECT_FALSE(owner.differsFrom(6.0f, 0));
    EXPECT_FALSE(owner.differsFrom(6.0f, 1));

    // Level lists another resource also holds are never written.
    Resource first = makeTextureResource({ makeLevels({ makeFilled(4, 4, 1, 2.0f) }) });
    Resource sharer;
    // Copies the component handles, so both resources now refer to the same level list.
    sharer.components = first.components;
    ASSERT_TRUE(first.applyOperator(b, operatorOf(ResourceOperatorType::Add)));
    EXPECT_FALSE(first.differsFrom(5.0f, 0));
    EXPECT_FALSE(sharer.differsFrom(2.0f, 0));
    // b has two levels, so first gains one; the shared list must not grow with it.
    EXPECT_EQ(sharer.components.front()->size(), 1u);
}

TEST(ResourceArithmetic, TextureAdditionChecksSizes)
{
    FloatTexture dst = makeFilled(2, 2, 1, 1.0f);
    addTexture(dst, makeFilled(2, 2, 1, 2.0f));
    EXPECT_EQ(dst(1, 1, 0, 0), 3.0f);
    subtractTexture(dst, makeFilled(2, 2, 1, 0.5f));
    EXPECT_EQ(dst(0, 1, 0, 0), 2.5f);
    try {
        addTexture(dst, makeFilled(2, 3, 1, 1.0f));
        FAIL() << "sizes differ";
    } catch (const std::runtime_error& error) {
        // The exact text is compared, so rewording the message breaks this test.
        EXPECT_STREQ(error.what(), "Texture sizes do not match!");
    }
    // Still 2.5, not 3.5: the sizes must be checked before the first texel is written.
    EXPECT_EQ(dst(0, 1, 0, 0), 2.5f);
}

/*
 * Tests the resource container itself: how components combine into sizes and channel counts,
 * copying, comparison and averaging, colour transforms with their cache, and the maxima taken over
 * lists of resources. Small helpers build the inputs, and `applied` runs a transform so that
 * results can be compared by value. A null transform is a normal answer in these tests, meaning
 * that values stay as they are or that no conversion could be chosen, so it is checked before use.
 * The threaded test relies on the cache being filled through a const resource.
 */
#include "../LogCapture.h"
#include "ResourceTestSupport.h"

#include <miravel/utils/Texture.h>

#include <lumf/resource/Resource.h>
#include <lumf/resource/SpectralColorSpec.h>

#include <ov/color/ColorTransform.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace lumf;
using namespace lumf::resource;
using namespace lumf::test;

namespace {

/// Three channels of 32 x 32 over five levels, then one of 16 x 4 over three.
Resource makeTwoComponents(bool longChainFirst)
{
    // The colour levels measure 32, 16, 8, 4 and 2 on a side and hold their own level index; the
    // alpha levels measure 16 x 4, 8 x 2 and 4 x 1. The order passed in matters, because the first
    // component has a special role in getDimensions.
    LevelListPtr colour = makeMipChain(32, 32, 3, 5, [](std::size_t i) { return float(i); });
    LevelListPtr alpha = makeMipChain(16, 4, 1, 3, [](std::size_t) { return 1.0f; });
    return longChainFirst ? makeTextureResource({ colour, alpha })
                          : makeTextureResource({ alpha, colour });
}

std::vector<float> applied(const ov::ColorTransformPtr& transform, std::vector<float> input)
{
    // The transform decides the output size, which may differ from the input's: three sRGB values
    // become 31 for a target of 31 wavelengths. The pointer must not be null.
    std::vector<float> output(transform->getNumberOfOutputChannels());
    transform->apply({ input.data(), input.size(), input.data() + input.size() },
        { output.data(), output.size() });
    return output;
}

Resource makeColorResource(std::size_t channels, const ColorSpecPtr& spec)
{
    // The channel count and the spec are deliberately independent, so that a caller can build a
    // resource whose spec does not match its values.
    Resource resource(std::vector<float>(channels, 0.5f), colorType);
    resource.setColorSpec(spec);
    return resource;
}

ColorSpecPtr oneChannelSpec()
{
    // A single wavelength makes a spec of one channel, which matches neither the two-channel nor
    // the three-channel resource below.
    return ColorSpec::makeSpectral(ov::VectorXf::Constant(1, 550.0f), "one");
}

} // namespace

TEST(Resource, SizesAndChannelsCombineComponents)
{
    const Resource resource = makeTwoComponents(true);
    // Channels add up, 3 + 1, while levels and extents take the largest component.
    EXPECT_EQ(resource.getNumChannels(), 4u);
    EXPECT_EQ(resource.getNumLevels(), 5u);
    EXPECT_EQ(resource.getDepth(), 1u);
    EXPECT_EQ(resource.getDimensions(0), (ov::ImageDimensions { 32, 32, 1, 4 }));
    // Level 4 of the colour component (2 x 2) with level 2 of the alpha (4 x 1).
    EXPECT_EQ(resource.getDimensions(4), (ov::ImageDimensions { 4, 2, 1, 4 }));
    // At level 3 the colour component is 4 x 4, and the alpha component, whose chain ended at
    // level 2, counts with its last level, 4 x 1. Past the longest chain the width is 0.
    EXPECT_EQ(resource.getWidth(3), 4u);
    EXPECT_EQ(resource.getHeight(3), 4u);
    EXPECT_EQ(resource.getWidth(5), 0u);
    const PixelSize pixels = resource.getMaxPixelSize(1);
    EXPECT_EQ(pixels.width, 16u);
    EXPECT_EQ(pixels.height, 16u);

    // The first component decides whether a level exists at all.
    const Resource shortFirst = makeTwoComponents(false);
    EXPECT_EQ(shortFirst.getDimensions(4), ov::ImageDimensions {});
    EXPECT_EQ(shortFirst.getDimensions(5), ov::ImageDimensions {});
    // getWidth does not follow the first component: level 4 is missing from the alpha chain, but
    // the colour chain still supplies 32 >> 4 = 2.
    EXPECT_EQ(shortFirst.getWidth(4), 2u);

    const Resource empty;
    EXPECT_EQ(empty.getNumLevels(), 0u);
    EXPECT_EQ(empty.getNumChannels(), 0u);
    EXPECT_EQ(empty.getDimensions(0), ov::ImageDimensions {});
}

TEST(Resource, ValuesMakeOneUniformComponent)
{
    Resource resource({ 1.0f, 2.0f, 3.0f }, colorType);
    EXPECT_FALSE(resource.isTexture);
    ASSERT_EQ(resource.components.size(), 1u);
    EXPECT_EQ(resource.getDimensions(0), (ov::ImageDimensions { 1, 1, 1, 3 }));
    EXPECT_EQ(resource.channelLayouts.size(), 1u);
    EXPECT_EQ(resource.axisExtents.size(), 1u);

    resource.addComponent(makeLevels({ makeFilled(1, 1, 1, 4.0f) }), {}, {});
    // A component without levels is dropped, so the count stays at two.
    resource.addComponent(makeLevels({}), {}, {});
    EXPECT_EQ(resource.components.size(), 2u);
    EXPECT_EQ(resource.getNumChannels(), 4u);
    // Setting values replaces all components, and the per-component lists shrink with them; they
    // must keep the same length.
    resource.setValues({ 7.0f });
    EXPECT_EQ(resource.components.size(), 1u);
    EXPECT_EQ(resource.channelLayouts.size(), 1u);
    EXPECT_EQ(resource.getNumChannels(), 1u);
}

TEST(Resource, CopyIsDeep)
{
    Resource original = makeTwoComponents(true);
    original.widthMM = 10.0;
    original.channelNames = { L"R", L"G", L"B", L"A" };
    original.textureOrigin = ImageOrigin(ImageOrigin::BOTTOM_LEFT);
    const Resource copy(original);
    (*original.components.front())[0](0, 0, 0, 0) = 42.0f;
    // Components are held by pointer, so copying the pointers alone would let the 42 show up here.
    // Level 0 was filled with its index, 0.
    EXPECT_EQ((*copy.components.front())[0](0, 0, 0, 0), 0.0f);
    EXPECT_NE(copy.components.front(), original.components.front());
    EXPECT_EQ(copy.widthMM, 10.0);
    EXPECT_EQ(copy.channelNames.size(), 4u);
    EXPECT_TRUE(copy.textureOrigin == ImageOrigin(ImageOrigin::BOTTOM_LEFT));
    EXPECT_EQ(copy.getNumLevels(), 5u);
}

TEST(Resource, DiffersFromAndMeanValue)
{
    Resource zeros = makeTextureResource({ makeLevels({ makeFilled(4, 4, 2, 0.0f) }) });
    EXPECT_FALSE(zeros.differsFrom(0.0f, 0));
    EXPECT_TRUE(zeros.differsFrom(1.0f, 0));
    (*zeros.components.front())[0](2, 3, 0, 1) = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to any number, so one such texel is enough, even in the second channel.
    EXPECT_TRUE(zeros.differsFrom(0.0f, 0));
    // EXPECT_THROW would check just the type; the explicit catch also fixes the message text.
    try {
        zeros.differsFrom(0.0f, 1);
        FAIL() << "a missing level must throw";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector subscript");
    }
    // Without components there is no level to look up, so level 3 does not throw here.
    EXPECT_FALSE(Resource().differsFrom(0.0f, 3));

    // Only the coarsest level counts.
    const Resource chain = makeTextureResource({ makeLevels(
        { makeFilled(4, 4, 1, 9.0f), makeFilled(2, 2, 1, 7.0f), makeFilled(1, 1, 1, 0.5f) }) });
    EXPECT_FLOAT_EQ(chain.getMeanValue(), 0.5f);
    const Resource twoComponents = makeTextureResource(
        { makeLevels({ makeFilled(2, 2, 1, 1.0f) }), makeLevels({ makeFilled(1, 1, 3, 3.0f) }) });
    // The mean is weighted by the number of stored values, not by component: 2 * 2 * 1 = 4 values
    // of 1 and 1 * 1 * 3 = 3 values of 3 give 13 / 7, where averaging the component means would
    // give 2.
    EXPECT_FLOAT_EQ(twoComponents.getMeanValue(), (4.0f * 1.0f + 3.0f * 3.0f) / 7.0f);
    // With nothing to average the result is NaN rather than 0, so callers have to test for it.
    EXPECT_TRUE(std::isnan(Resource().getMeanValue()));
}

TEST(Resource, ColourQueries)
{
    Resource colour = makeColorResource(3, ColorSpec::sRGB_E());
    EXPECT_FALSE(colour.isSpectralColor());
    EXPECT_EQ(colour.hasCanonicalColorSpec(false), ColorSpec::sRGB_E()->isCanonical(true));
    EXPECT_TRUE(colour.hasCanonicalColorSpec(true));
    colour.setColorSpec(ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(3, 400, 600), "s"));
    EXPECT_TRUE(colour.isSpectralColor());

    // The spec is spectral, but a normal is not a colour. The spec is therefore disregarded: no
    // transform is made, and the channel count remains the resource's own.
    Resource normal({ 0, 0, 1 }, RepresentationParameterType(RepresentationParameterType::Normal));
    normal.setColorSpec(ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(3, 400, 600), "s"));
    EXPECT_FALSE(normal.isSpectralColor());
    EXPECT_TRUE(normal.hasCanonicalColorSpec(false));
    EXPECT_EQ(normal.getColorTransform(ColorSpec::XYZ_E()), nullptr);
    EXPECT_EQ(normal.getNumChannels(ColorSpec::XYZ_E()), 3u);
}

TEST(Resource, ColorTransformIsCachedPerTarget)
{
    Resource colour = makeColorResource(3, ColorSpec::sRGB_E());
    const ov::ColorTransformPtr toXyz = colour.getColorTransform(ColorSpec::XYZ_E());
    ASSERT_NE(toXyz, nullptr);
    // Comparing pointers shows that the second request returns the cached object and not an equal
    // new one.
    EXPECT_EQ(colour.getColorTransform(ColorSpec::XYZ_E()), toXyz);
    // An identity is not kept: values are copied unchanged.
    EXPECT_EQ(colour.getColorTransform(ColorSpec::sRGB_E()), nullptr);
    EXPECT_EQ(colour.getNumChannels(ColorSpec::sRGB_E()), 3u);

    // Targets sharing one projection share the cached transform.
    const auto& xyz = ColorSpec::sharedXYZ_E();
    const ColorSpecPtr first = boost::make_shared<NonSpectralColorSpec>("first", xyz->projection);
    const ColorSpecPtr second = boost::make_shared<NonSpectralColorSpec>("second", xyz->projection);
    // The cache goes by the projection object, not by the name or address of the spec, so two
    // specs that share one get the same transform.
    const ov::ColorTransformPtr viaFirst = colour.getColorTransform(first);
    ASSERT_NE(viaFirst, nullptr);
    EXPECT_EQ(colour.getColorTransform(second), viaFirst);

    // Another spec object drops the cache.
    colour.setColorSpec(ColorSpec::XYZ_E());
    // The resource is now XYZ itself, so the way to `first` is an identity and yields null. A
    // leftover entry would return the old transform from sRGB.
    EXPECT_EQ(colour.getColorTransform(first), nullptr);
    const ColorSpecPtr spectral
        = ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(31, 400, 700), "s31");
    EXPECT_EQ(colour.getNumChannels(spectral), 31u);
}

TEST(Resource, ChannelMismatchFallsBackToSRGBForThreeChannels)
{
    const auto warning = base::logging::Severity::warning;
    const ColorSpecPtr target = ColorSpec::XYZ_E();
    {
        // The capture lives in its own block, so the second case does not see the messages of the
        // first.
        LogCapture log;
        const Resource three = makeColorResource(3, oneChannelSpec());
        const ov::ColorTransformPtr transform = three.getColorTransform(target);
        ASSERT_NE(transform, nullptr);
        const ov::ColorTransformPtr reference
            = ColorSpec::sRGB_E()->makeTransformTo(*target, 1, true);
        const std::vector<float> got = applied(transform, { 0.2f, 0.5f, 0.9f });
        const std::vector<float> expected = applied(reference, { 0.2f, 0.5f, 0.9f });
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(got[c], expected[c]);
        // The whole list is compared, so a second warning or a missing one fails too.
        EXPECT_EQ(log.texts(warning),
            std::vector<std::wstring> { L"Resource (3 channels) has a non-matching color spec (1 "
                                        L"channels), assuming sRGB,E instead" });
    }
    {
        LogCapture log;
        const Resource two = makeColorResource(2, oneChannelSpec());
        // With two channels there is no sRGB to assume, so no transform is returned and the
        // warning leaves out the fallback.
        EXPECT_EQ(two.getColorTransform(target), nullptr);
        EXPECT_EQ(log.texts(warning),
            std::vector<std::wstring> {
                L"Resource (2 channels) has a non-matching color spec (1 channels)" });
    }
}

TEST(Resource, ColorTransformIsSafeAcrossThreads)
{
    const Resource shared = makeColorResource(3, ColorSpec::sRGB_E());
    const std::vector<ColorSpecPtr> targets { ColorSpec::XYZ_E(), ColorSpec::sRGB_E(),
        ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(31, 400, 700), "s31") };
    // What each target must give, made without the cache.
    std::vector<std::vector<float>> expected;
    // A fresh resource per target keeps these references free of anything cached for another
    // target.
    for (const auto& target : targets) {
        Resource alone = makeColorResource(3, ColorSpec::sRGB_E());
        const ov::ColorTransformPtr transform = alone.getColorTransform(target);
        expected.push_back(
            transform ? applied(transform, { 0.2f, 0.5f, 0.9f }) : std::vector<float> {});
    }
    // Workers count mismatches, and the main thread checks the total once they have finished.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < 60; ++i) {
                // Starting points are staggered: threads 0 to 3 begin with targets 0, 1, 2 and 0.
                // Different targets are thus requested side by side, and threads 0 and 3 can meet
                // on the same one before it is cached.
                const std::size_t which = (i + t) % targets.size();
                const ov::ColorTransformPtr transform = shared.getColorTransform(targets[which]);
                // The sRGB target gives null, recorded as an empty vector just as in `expected`.
                // The comparison is exact, so the shared transform has to produce the same floats
                // as the separately made one.
                const std::vector<float> got
                    = transform ? applied(transform, { 0.2f, 0.5f, 0.9f }) : std::vector<float> {};
                if (got != expected[which])
                    ++wrong;
            }
        });
    // Joining comes before the counter is read, and before the locals captured by reference go out
    // of scope; destroying a joinable thread would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Resource, FreeMaximaSkipEmptyEntries)
{
    auto a = makeResource(1, colorType);
    a->widthMM = 3.0;
    a->heightMM = 8.0;
    a->addComponent(makeLevels({ makeFilled(5, 2, 1, 0.0f) }), {}, {});
    auto b = makeResource(0, colorType);
    b->widthMM = 6.0;
    b->addComponent(makeLevels({ makeFilled(2, 7, 1, 0.0f) }), {}, {});
    EXPECT_TRUE(a->isTexture);
    EXPECT_FALSE(b->isTexture);
    // The largest values are spread over both entries, so no single resource can supply them all:
    // `a` is wider in pixels and `b` in millimetres. The null between them must be skipped.
    const std::vector<ResourcePtr> list { a, nullptr, b };
    EXPECT_EQ(maxResourceWidthMM(list), 6.0);
    EXPECT_EQ(maxResourceHeightMM(list), 8.0);
    EXPECT_EQ(maxResourceWidth(list, 0), 5u);
    EXPECT_EQ(maxResourceHeight(list, 0), 7u);
    // Neither resource has a level 1, which counts as 0 and is not an error.
    EXPECT_EQ(maxResourceWidth(list, 1), 0u);
    EXPECT_EQ(maxResourceWidthMM({}), 0.0);
}

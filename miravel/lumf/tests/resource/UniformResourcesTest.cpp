/*
 * Checks the resources that stand for a constant value: one component with one level of 1 x 1 x 1
 * texel, whose channels hold the values. The tests cover building them from one or several values,
 * mapping an index to a parameter type, overwriting an existing resource and copying one. A shared
 * helper checks the single-texel shape.
 */
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace lumf::resource {
namespace {

// The ASSERT checks guard the dereferences and the channel loop that follow them. A failure there
// leaves this helper but not the calling test, which goes on.
void expectSingleTexel(const Resource& resource, const std::vector<float>& values)
{
    ASSERT_EQ(resource.components.size(), 1u);
    ASSERT_TRUE(resource.components[0]);
    ASSERT_EQ(resource.components[0]->size(), 1u);
    const FloatTexture& level = resource.components[0]->front();
    EXPECT_EQ(level.getWidth(), 1u);
    EXPECT_EQ(level.getHeight(), 1u);
    EXPECT_EQ(level.getDepth(), 1u);
    ASSERT_EQ(level.getChannels(), values.size());
    for (std::size_t c = 0; c < values.size(); ++c)
        EXPECT_FLOAT_EQ(level.getData()[c], values[c]) << "channel " << c;
    EXPECT_EQ(resource.channelLayouts.size(), 1u);
    EXPECT_EQ(resource.axisExtents.size(), 1u);
}

TEST(UniformResources, OneValueMakesAnIorTexel)
{
    const ResourcePtr resource = makeUniformResource(1.5f, 8);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->parameterType.value(), RepresentationParameterTypeBase::IOR);
    expectSingleTexel(*resource, { 1.5f });
    EXPECT_FALSE(resource->getColorSpec());
    EXPECT_EQ(resource->widthMM, 0.0);
    EXPECT_FALSE(resource->isTexture);
}

TEST(UniformResources, ValuesBecomeChannelsOfOneTexel)
{
    const ResourcePtr resource = makeUniformResourceFromValues({ 0.1f, 0.2f, 0.3f }, 0);
    EXPECT_EQ(resource->parameterType.value(), RepresentationParameterTypeBase::Color);
    expectSingleTexel(*resource, { 0.1f, 0.2f, 0.3f });
}

TEST(UniformResources, KindIndexOutOfRangeIsUnset)
{
    // Index 9 is the last valid one, so 10 tests the edge. The resource is still created, just
    // without a parameter type.
    for (int index : { -1, 10, 1000 })
        EXPECT_FALSE(makeUniformResource(0.0f, index)->parameterType.isSet()) << index;
    EXPECT_EQ(parameterTypeFromIndex(9).value(), RepresentationParameterTypeBase::SpecularAmount);
}

TEST(UniformResources, SetUniformValuesReplacesEveryComponentAndLevel)
{
    Resource resource;
    // Starts from three components of two levels each, so that leftovers of either kind would show
    // after the call.
    for (int c = 0; c < 3; ++c) {
        auto levels = boost::make_shared<LevelList>(2);
        (*levels)[0].resize({ 4, 4, 1, 2 });
        (*levels)[1].resize({ 2, 2, 1, 2 });
        resource.addComponent(levels, { { 0, 2 } }, { 4, 4 });
    }
    setUniformValues(resource, { 7.0f, 8.0f });
    expectSingleTexel(resource, { 7.0f, 8.0f });
    // The outer lists keep one entry for the remaining component, but that entry is empty: the old
    // { 0, 2 } and { 4, 4 } must not survive.
    EXPECT_TRUE(resource.channelLayouts[0].empty());
    EXPECT_TRUE(resource.axisExtents[0].empty());
}

TEST(UniformResources, CopyIsDeep)
{
    const ResourcePtr original = makeUniformResource(2.0f, 4);
    const ResourcePtr copy = copyResource(*original);
    ASSERT_NE(copy, original);
    EXPECT_NE(copy->components[0], original->components[0]);
    // Writes through the copy and reads the original: with shared texel data the original would
    // show 5 instead of 2.
    copy->components[0]->front().getData()[0] = 5.0f;
    EXPECT_FLOAT_EQ(original->components[0]->front().getData()[0], 2.0f);
    EXPECT_EQ(copy->parameterType.value(), RepresentationParameterTypeBase::Alpha);
}

} // namespace
} // namespace lumf::resource

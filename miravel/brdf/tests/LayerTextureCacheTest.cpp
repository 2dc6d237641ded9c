/*
 * Exercises a cache that turns the resource behind an item into the form a set of target settings
 * asks for. A lookup returns the resource itself when nothing has to change, and otherwise a new
 * object that later lookups share. The tests tell these cases apart by comparing pointers, and
 * then read sizes, origin and texels of the result. Settings may change between lookups, and what
 * an entry already holds decides whether a change takes effect at once or only after a clear.
 */
#include <miravel/brdf/LayerTextureCache.h>

#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/UniformResources.h>
#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using MIRAVEL::brdf::LayerTextureCache;
using namespace lumf::resource;

// Two components make the cache build a merged copy, so a second preparation
// would show as a second object.
ResourcePtr makeTwoComponentNormal()
{
    // Two values in the first component and one in the second make the three channels that the
    // merged copy has to report.
    auto resource = makeUniformResourceFromValues({ 0.0f, 0.0f }, 3);
    resource->addComponent(makeUniformResourceFromValues({ 1.0f }, 3)->components.front(), {}, {});
    return resource;
}

} // namespace

TEST(LayerTextureCaches, NothingToPrepareGivesNothing)
{
    // Two different kinds of nothing: no item at all, and a valid item that holds no resource.
    // Both have to give an empty result.
    LayerTextureCache cache;
    EXPECT_FALSE(cache.get(nullptr));
    const auto empty = LumfResourceItem::create(ResourcePtr());
    EXPECT_FALSE(cache.get(empty.get()));
}

TEST(LayerTextureCaches, ItemsOfOneResourceShareOnePreparedResource)
{
    // Two separate items over one resource. Their lookups must give the same object, so entries
    // belong to the resource and not to the item.
    const auto resource = makeTwoComponentNormal();
    const auto first = LumfResourceItem::create(resource);
    const auto second = LumfResourceItem::create(resource);
    LayerTextureCache cache;

    const auto prepared = cache.get(first.get());
    ASSERT_TRUE(prepared);
    EXPECT_NE(prepared, resource); // the shared resource itself stays as it was
    EXPECT_EQ(resource->components.size(), 2u);
    EXPECT_EQ(prepared->components.size(), 1u);
    EXPECT_EQ(prepared->getNumChannels(), 3u);
    EXPECT_EQ(cache.get(second.get()), prepared);

    // Equal content is not enough to share an entry: this resource has the same values but is
    // another object.
    const auto other = LumfResourceItem::create(makeTwoComponentNormal());
    EXPECT_NE(cache.get(other.get()), prepared);

    // After clearing, the next lookup prepares a new object, here through the second item, and the
    // first item then finds that same one.
    cache.clear();
    const auto again = cache.get(second.get());
    EXPECT_NE(again, prepared);
    EXPECT_EQ(cache.get(first.get()), again);
}

TEST(LayerTextureCaches, ConcurrentLookupsPrepareOneResource)
{
    const auto item = LumfResourceItem::create(makeTwoComponentNormal());
    LayerTextureCache cache;
    std::array<LayerTextureCache::PreparedResource, 8> results;
    std::vector<std::thread> threads;
    // The loop variable has to be a reference, since each thread writes into its own array
    // element. The array never changes size, so these references stay valid.
    for (auto& result : results) {
        threads.emplace_back([&cache, &item, &result] { result = cache.get(item.get()); });
    }
    // Joining comes before any assertion: it makes the results visible to this thread, and an
    // early return with running threads would end the program.
    for (auto& thread : threads) {
        thread.join();
    }
    // Checked first because eight empty results would also be equal to each other.
    ASSERT_TRUE(results.front());
    for (const auto& result : results) {
        EXPECT_EQ(result, results.front());
    }
}

TEST(LayerTextureCaches, UniformValuesAreExpandedOnlyWhenAsked)
{
    const auto resource = makeUniformResource(1.6f, 8);
    const auto item = LumfResourceItem::create(resource);
    LayerTextureCache cache;
    EXPECT_EQ(cache.get(item.get()), resource);

    cache.setTargetSettings({ std::nullopt, PixelSize { 4, 2 }, std::nullopt, nullptr });
    EXPECT_EQ(cache.get(item.get()), resource); // uniform values are kept by default

    // This is the only call between the two lookups, yet the expected result changes from the
    // resource itself to a texture. Setting a default size therefore ends the keeping of uniform
    // values, even when the size has no area.
    cache.setDefaultSize(PhysicalSize { 0.0, 5.0 }); // no area: only the pixel size counts
    const auto expanded = cache.get(item.get());
    ASSERT_TRUE(expanded);
    EXPECT_NE(expanded, resource);
    EXPECT_TRUE(expanded->isTexture);
    EXPECT_EQ(expanded->getDimensions(0), (ov::ImageDimensions { 4, 2, 1, 1 }));
    EXPECT_DOUBLE_EQ(expanded->widthMM, 10.0); // neither a target nor a default size
    EXPECT_EQ(expanded->textureOrigin, lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
    const auto& texels = (*expanded->components.front())[0];
    for (std::size_t i = 0; i < texels.getElementCount(); ++i) {
        EXPECT_FLOAT_EQ(texels.getData()[i], 1.6f);
    }
    // A repeated lookup must not expand the value again.
    EXPECT_EQ(cache.get(item.get()), expanded); // the expanded form fits the settings

    // Settings are checked against the prepared form, which an expanded
    // value already has: only clearing brings in a later default size.
    cache.setDefaultSize(PhysicalSize { 20.0, 10.0 });
    EXPECT_EQ(cache.get(item.get()), expanded);
    cache.clear();
    const auto resized = cache.get(item.get());
    ASSERT_TRUE(resized);
    EXPECT_DOUBLE_EQ(resized->widthMM, 20.0);
    EXPECT_DOUBLE_EQ(resized->heightMM, 10.0);

    // Turns the keeping of uniform values back on. The cache is cleared too, so that the lookup
    // starts from the source and not from the stored texture.
    cache.keepUniformValues(true);
    cache.clear();
    EXPECT_EQ(cache.get(item.get()), resource);
}

TEST(LayerTextureCaches, TexturesFollowTheTargetOriginAndSize)
{
    FloatTexture texels(ov::Image<float>(2, 2, 1, 1));
    const float rows[] = { 1.0f, 2.0f, 3.0f, 4.0f }; // top row first
    std::copy(std::begin(rows), std::end(rows), texels.getData());
    // The physical size of 8 by 4 is the one the first target below asks for, so that only the
    // origin differs there.
    const auto resource = makeResource(
        1, parameterTypeFromIndex(8), { 8.0, 4.0 }, lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
    resource->addComponent(boost::make_shared<LevelList>(LevelList { texels }), {}, {});
    const auto item = LumfResourceItem::create(resource);
    LayerTextureCache cache;
    ASSERT_EQ(cache.get(item.get()), resource);

    cache.setTargetSettings({ lumf::ImageOrigin(lumf::ImageOrigin::BOTTOM_LEFT), PixelSize { 2, 2 },
        PhysicalSize { 8.0, 4.0 }, nullptr });
    const auto mirrored = cache.get(item.get());
    ASSERT_TRUE(mirrored);
    ASSERT_NE(mirrored, resource);
    EXPECT_EQ(mirrored->textureOrigin, lumf::ImageOrigin(lumf::ImageOrigin::BOTTOM_LEFT));
    const float* values = (*mirrored->components.front())[0].getData();
    // Moving the origin from top to bottom swaps the rows and leaves the order within a row: 1 2 /
    // 3 4 becomes 3 4 / 1 2.
    EXPECT_EQ(
        std::vector<float>(values, values + 4), (std::vector<float> { 3.0f, 4.0f, 1.0f, 2.0f }));
    EXPECT_EQ((*resource->components.front())[0].getData()[0], 1.0f); // the source stays

    // Only the width changes, from 2 to 4 pixels and from 8 to 16 mm. No clear is needed here,
    // because the stored form no longer fits the target.
    cache.setTargetSettings({ lumf::ImageOrigin(lumf::ImageOrigin::BOTTOM_LEFT), PixelSize { 4, 2 },
        PhysicalSize { 16.0, 4.0 }, nullptr });
    const auto resized = cache.get(item.get());
    ASSERT_TRUE(resized);
    EXPECT_NE(resized, mirrored);
    EXPECT_EQ(resized->getDimensions(0), (ov::ImageDimensions { 4, 2, 1, 1 }));
    EXPECT_DOUBLE_EQ(resized->widthMM, 16.0);
    EXPECT_EQ(cache.get(item.get()), resized);
}

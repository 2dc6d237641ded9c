#include <miravel/brdf/CoatingLayer.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <memory>

namespace lumf::resource {
namespace {

TEST(CoatingLayers, DefaultLayerHasNoModelsAndDefaultValues)
{
    const auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->getItem());
    EXPECT_EQ(layer->getColorSpec(), ColorSpec::sRGB_E());
    EXPECT_FALSE(layer->getTransmissionModel().isSet());
    EXPECT_FALSE(layer->getTransmissionVariant().isSet());
    EXPECT_FALSE(layer->getSpecularModel().isSet());
    EXPECT_FALSE(layer->getSpecularVariant().isSet());
    EXPECT_FALSE(layer->getFresnelVariant().isSet());
    EXPECT_FLOAT_EQ(layer->getMeanIor(), getResourceSemanticDefault(ClearCoatIOR, false));
    EXPECT_FALSE(layer->hasNonUniformResource());

    EXPECT_FALSE(layer->getTransmissionLobeTexture(false));
    const auto fallback = layer->getNormalTexture(true);
    ASSERT_TRUE(fallback);
    ASSERT_EQ(fallback->getElementCount(), 3u);
    EXPECT_EQ(fallback->getData()[2], 1.0f); // a normal pointing straight up
}

TEST(CoatingLayers, ValuesComeFromTheCoatItem)
{
    auto coat = std::make_shared<LumfRepresentationItem>();
    coat->setResourceItem(ClearCoatIOR, LumfResourceItem::create(makeUniformResource(1.6f, 8)));
    auto lobes = makeUniformResourceFromValues({ 0.1f, 0.2f }, 2);
    coat->setResourceItem(TransmissionLobes, LumfResourceItem::create(lobes));
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    layer->setItem(coat);
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.6f);
    const auto texture = layer->getTransmissionLobeTexture(false);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->getElementCount(), 2u);
    EXPECT_FLOAT_EQ(texture->getData()[1], 0.2f);
}

} // namespace
} // namespace lumf::resource

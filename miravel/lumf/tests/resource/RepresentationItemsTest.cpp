/*
 * Tests the resource leaves that representation items hold. Leaves are made from uniform values,
 * moved into an item under a semantic key, and then asked for their resource, key and type, part
 * of which they get from the item that holds them. Further tests cover the search through
 * sub-items, the rule for layer defaults and reading a text parameter.
 */
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <memory>

namespace lumf::resource {
namespace {

TEST(ResourceItems, FromUniformValueIsOneTexel)
{
    const Resource resource = Resource::fromUniformValue(
        0.75f, RepresentationParameterType(RepresentationParameterTypeBase::Alpha));
    EXPECT_EQ(resource.parameterType.value(), RepresentationParameterTypeBase::Alpha);
    ASSERT_EQ(resource.components.size(), 1u);
    // One component with one texel and one channel, so the mean equals the value put in.
    ASSERT_EQ(resource.components[0]->size(), 1u);
    EXPECT_EQ(resource.getDimensions(0).channels, 1u);
    EXPECT_FLOAT_EQ(resource.getMeanValue(), 0.75f);
}

TEST(ResourceItems, CreateMakesAnEnabledLookupLeafSharingTheResource)
{
    const ResourcePtr resource = makeUniformResource(0.5f, 4);
    const auto item = LumfResourceItem::create(resource);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getKind().value(), ResourceOperatorTypeBase::Lookup);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->computeResource(), resource);

    item->setEnabled(false);
    // A disabled leaf yields no resource, although it was created with one.
    EXPECT_FALSE(item->computeResource());

    // With `true` the leaf gets its own duplicate of the resource; `create` above shares it.
    const LumfResourceItem deepCopy(resource, true);
    ASSERT_TRUE(deepCopy.getResource());
    EXPECT_NE(deepCopy.getResource(), resource);
    EXPECT_FLOAT_EQ(deepCopy.getResource()->getMeanValue(), 0.5f);
}

TEST(ResourceItems, KeyAndTypeComeFromTheHoldingItem)
{
    // A resource that says "Alpha" held under the IOR semantic of a volume.
    auto item = LumfResourceItem::create(makeUniformResource(1.4f, 4));
    // `item` is moved away below. The object itself stays alive inside the volume, so this pointer
    // keeps reaching it.
    const LumfResourceItem* leaf = item.get();
    EXPECT_EQ(leaf->getParameterKey(), UnknownResourceSemantic);
    EXPECT_EQ(leaf->getParameterType().value(), RepresentationParameterTypeBase::Alpha);

    LumfRepresentationItem volume;
    volume.setResourceItem(VolumetricIOR, std::move(item));
    // Once held, the slot decides: the key is now VolumetricIOR and the type IOR, although the
    // resource still says Alpha.
    EXPECT_EQ(leaf->getParameterKey(), VolumetricIOR);
    EXPECT_EQ(leaf->getParameterType().value(), RepresentationParameterTypeBase::IOR);
    // An unknown leaf, here null, maps to the unknown key.
    EXPECT_EQ(volume.getResourceKey(nullptr), UnknownResourceSemantic);
}

TEST(ResourceItems, FindResourceSearchesSubItemsOnlyWhenAsked)
{
    auto layered = std::make_shared<LumfRepresentationItem>();
    auto* coat = layered->addSubItem(std::make_unique<LumfRepresentationItem>());
    coat->setResourceItem(ClearCoatIOR, LumfResourceItem::create(makeUniformResource(1.5f, 8)));
    EXPECT_EQ(coat->getParent(), layered.get());
    // The coefficient sits one level down in the coat, so the search without sub-items must miss
    // it.
    EXPECT_FALSE(layered->findResource(ClearCoatIOR, false));
    EXPECT_EQ(layered->findResource(ClearCoatIOR, true), coat->findResource(ClearCoatIOR, false));
    EXPECT_FALSE(layered->findResource(VolumetricIOR, true));
}

TEST(ResourceItems, OnlyResourcesOfALayerTakeInLayerDefaults)
{
    constexpr int layeringType = 15;
    constexpr int volumetricType = 16;
    auto layered = std::make_shared<LumfRepresentationItem>(layeringType);
    auto* coat = layered->addSubItem(std::make_unique<LumfRepresentationItem>());
    auto* volume = layered->addSubItem(std::make_unique<LumfRepresentationItem>(volumetricType));
    // A leaf may hold no resource. It still occupies its slot, which is all the following checks
    // need.
    coat->setResourceItem(TransmissionColor, LumfResourceItem::create(nullptr));
    volume->setResourceItem(VolumetricSigmaA, LumfResourceItem::create(nullptr));
    // A leaf in a layer of the layering operator counts. A leaf in a volume does not, even though
    // the volume is a layer too, and neither does a leaf that no item holds.
    EXPECT_TRUE(isResourceReferencedByLayer(*coat->findResource(TransmissionColor, false)));
    EXPECT_FALSE(isResourceReferencedByLayer(*volume->findResource(VolumetricSigmaA, false)));
    EXPECT_FALSE(isResourceReferencedByLayer(*LumfResourceItem::create(nullptr)));
}

TEST(ResourceItems, StringParameterIsTextOrDefaultButNeverACoercion)
{
    LumfRepresentationItem item;
    item.getParameters()["PhaseFunction"] = std::wstring(L"Rayleigh");
    item.getParameters()["NumLobes"] = std::int32_t(3);
    EXPECT_EQ(item.getStringParameter("PhaseFunction", L"x"), L"Rayleigh");
    EXPECT_EQ(item.getStringParameter("Missing", L"fallback"), L"fallback");
    // The parameter exists as a number, so the call throws instead of converting it or falling
    // back to the default.
    EXPECT_THROW(item.getStringParameter("NumLobes", L"fallback"), boost::bad_get);
}

} // namespace
} // namespace lumf::resource

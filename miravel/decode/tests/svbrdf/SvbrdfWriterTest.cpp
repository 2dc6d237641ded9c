/*
 * Checks how an svbrdf model is written as a tree of representation items and read back.
 * makeGgxModel supplies the starting point, a test changes a few parameters or flags, and the
 * build methods turn the model into items whose types, parameters and resources are then
 * inspected. Resources are held by pointer, and a round trip has to keep the same objects.
 * Combinations that cannot be stored end in an exception, whose text thrownText returns.
 */
#include "SvbrdfTestModels.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <miravel/decode/LayeredRepresentation.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using lumf::resource::LumfRepresentationItem;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::coatDescription;
using MIRAVEL::brdf::test::makeGgxModel;
using MIRAVEL::brdf::test::thrownText;
using MIRAVEL::brdf::test::uniformResource;
using ItemType = lumf::resource::RepresentationItemType;
using Type = RepresentationParameterTypeBase;
namespace decode = MIRAVEL::decode;

namespace {

// Lists the types from the root down, taking the last child at each level until an item has none.
// At a layering operator the last child is the base, so the path leads into the base and not the
// coat.
std::vector<int> itemTypesDown(const LumfRepresentationItem& root)
{
    std::vector<int> types;
    for (const LumfRepresentationItem* item = &root; item;
         item = item->getNumSubItems() ? item->getSubItem(item->getNumSubItems() - 1) : nullptr)
        types.push_back(item->getItemType());
    return types;
}

TEST(SvbrdfWriter, ItemModelItemModelKeepsDescriptionAndResources)
{
    const auto first = makeGgxModel();
    first->parameter(25) = uniformResource({ 0.5f }, Type::Alpha);
    const auto item = first->buildRepresentationItem();
    ASSERT_TRUE(item);

    svbrdf second;
    second.loadFromItem(item.get(), lumf::resource::ColorSpec::sRGB_E(), nullptr);
    EXPECT_TRUE(second.modelInfo == first->modelInfo);
    // This compares pointers, so the loaded model must share the resource objects of the first
    // one; copies with equal values would fail.
    for (const int key : { 0, 2, 5, 6, 13, 25 })
        EXPECT_EQ(second.parameter(std::size_t(key)), first->parameter(std::size_t(key))) << key;

    // The second round starts from the loaded model and is compared with the first, so anything
    // lost while loading or rewriting shows up here.
    const auto again = second.buildRepresentationItem();
    ASSERT_TRUE(again);
    svbrdf third;
    third.loadFromItem(again.get(), lumf::resource::ColorSpec::sRGB_E(), nullptr);
    EXPECT_TRUE(third.modelInfo == first->modelInfo);
    for (const int key : { 0, 2, 5, 6, 13, 25 })
        EXPECT_EQ(third.parameter(std::size_t(key)), first->parameter(std::size_t(key))) << key;
}

TEST(SvbrdfWriter, CoatWithHeightAndAlphaNestsFiltersOverTheLayering)
{
    auto model = makeGgxModel();
    model->parameter(13) = nullptr;
    // A rough coat over an SVBRDF is stored as a layering operator.
    model->setCoatingDescription(coatDescription(
        TransmissionVariantBase::RefractiveDirac, decode::ClearcoatRefractionVariant(), true));
    model->coatParameter(19) = uniformResource({ 1.5f }, Type::IOR);
    model->coatParameter(5) = uniformResource({ 0.2f }, Type::Lobe);
    model->parameter(25) = uniformResource({ 0.5f }, Type::Alpha);
    model->parameter(26) = uniformResource({ 0.1f }, Type::Height);
    const auto item = model->buildRepresentationItem();
    ASSERT_TRUE(item);
    const auto types = itemTypesDown(*item);
    ASSERT_GE(types.size(), 3u);
    // Transparency is outermost, then displacement, then the layering. Just three levels are
    // compared, since whatever follows belongs to the structure of the base.
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 3),
        std::vector<int>({ ItemType::TransparencyFilter, ItemType::DisplacementFilter,
            ItemType::LayeringOperator }));
    EXPECT_EQ(item->getSubItem(0)->getSubItem(0)->getNumSubItems(), 2u) << "coat and base";
}

TEST(SvbrdfWriter, PlainModelHasNoLayersAndNoSummationOnTop)
{
    const auto model = makeGgxModel();
    const auto layered = model->buildLayeredRepresentation();
    EXPECT_EQ(layered->getLayerCount(), 0u);
    // The info is passed in separately from the model, so a caller can store an adapted form, as
    // the normalised Schlick test does with getModelInfoForStorage.
    const auto base = model->buildBaseItem(model->modelInfo);
    EXPECT_EQ(base->getItemType(), ItemType::SummationOperator);
    EXPECT_EQ(base->getRepresentationClass(false), lumf::RepresentationClass::SVBRDF);
    ASSERT_EQ(base->getNumSubItems(), 3u) << "diffuse, specular, transmission";
    const auto* specular = base->getSubItem(1);
    EXPECT_EQ(specular->getStringParameter("Variant", L"x"), L"") << "unset is the empty text";
    EXPECT_FALSE(specular->hasParameter("AnisotropyVariant"));
    EXPECT_EQ(base->getSubItem(2)->getItemType(), ItemType::TransmissionModel);
}

TEST(SvbrdfWriter, RefusesWhatTheFormatCannotHold)
{
    auto simple = makeGgxModel();
    // modelInfo is written directly, so the refusal has to come from buildBaseItem itself. Each
    // case takes a fresh model, which keeps one refusal from hiding another.
    simple->modelInfo.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
    EXPECT_EQ(thrownText([&] { simple->buildBaseItem(simple->modelInfo); }),
        "SimpleFresnel not supported in base layer");

    auto noFresnel = makeGgxModel();
    noFresnel->modelInfo.fresnel = false;
    EXPECT_EQ(thrownText([&] { noFresnel->buildBaseItem(noFresnel->modelInfo); }),
        "Transmission always requires a Fresnel term");

    auto foreign = makeGgxModel();
    // A separately created resource breaks the sharing, whatever values it holds, because the
    // check is on identity.
    foreign->parameter(16) = uniformResource({ 1.0f, 1.0f, 1.0f }, Type::Color);
    EXPECT_EQ(thrownText([&] { foreign->buildBaseItem(foreign->modelInfo); }),
        "The specular color resource of the transmission model must be shared with the "
        "specular model")
        << "equal values are not enough";

    auto ggxCoat = makeGgxModel();
    ggxCoat->hasCoating = true;
    ggxCoat->coatTransmissionVariant = decode::TransmissionVariant(TransmissionVariantBase::GGX);
    EXPECT_EQ(thrownText([&] { ggxCoat->buildCoatingLayer(); }), "Unsupported transmission model!");
}

TEST(SvbrdfWriter, NormalisedSchlickIsStoredDividedByTheFresnelResource)
{
    auto model = makeGgxModel();
    model->modelInfo.fresnelVariant
        = decode::FresnelVariant(FresnelVariantBase::Schlick1994Normalized);
    // With a divisor of 0.04 the first two channels become 0.04 / 0.04 = 1 and 0.02 / 0.04 = 0.5.
    // The stored variant is plain Schlick1994, so the scale has to be taken out of the colour.
    model->parameter(2) = uniformResource({ 0.04f, 0.02f, 0.01f }, Type::Color);
    const auto base = model->buildBaseItem(model->getModelInfoForStorage());
    const auto* specular = base->getSubItem(1);
    EXPECT_EQ(specular->getStringParameter("FresnelVariant"), L"Schlick1994");
    const auto stored = specular->findResource(lumf::SpecularColor, false)->computeResource();
    float values[3] = {};
    ASSERT_TRUE(stored->getValues(values, 3, 0, 0, lumf::ImageOrigin(), 0, false, false, 0));
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.5f);
}

TEST(SvbrdfWriter, RebuildingKeepsTheProcessingInfo)
{
    auto model = makeGgxModel();
    // With false, nothing is built and the result is null as long as no item exists. With true,
    // the item is built and kept in representationItem, which the following lines rely on.
    EXPECT_FALSE(model->getRepresentationItem(false));
    ASSERT_TRUE(model->getRepresentationItem(true));
    EXPECT_FALSE(model->representationItem->hasParameter("ProcessingInfo"));
    model->representationItem->setStringParameter("ProcessingInfo", std::wstring(L"fitted"));
    // Changing the coat while an item exists must leave an item in place that still carries the
    // text set above, although that text is stored on the item and not in the model's parameters.
    model->setCoatingDescription(coatDescription(TransmissionVariantBase::NonRefractiveDirac,
                                     decode::ClearcoatRefractionVariant(), false),
        false);
    ASSERT_TRUE(model->representationItem);
    EXPECT_EQ(model->representationItem->getStringParameter("ProcessingInfo"), L"fitted");
}

} // namespace

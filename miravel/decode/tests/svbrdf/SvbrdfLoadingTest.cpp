/*
 * Checks how representation items become an svbrdf model, either directly or by way of a
 * LayeredRepresentation. Small item trees are built in memory, loaded, and the resulting
 * parameters, coat, alpha and progress reports inspected. readRepresentationItem answers with a
 * bool, whereas loadFromItem and loadFromLayered throw, so failures are checked in both styles. A
 * LayeredRepresentation is loaded first and then handed to the model, which needs its base layer.
 */
#include "LumfLogCapture.h"
#include "SvbrdfTestItems.h"
#include "SvbrdfTestModels.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/utils/Texture.h>

#include <ov/base/ProgressListener.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using lumf::resource::LumfRepresentationItem;
using lumf::resource::LumfResourceItem;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::uniformResource;
using MIRAVEL::decode::LayeredRepresentation;
using ItemType = lumf::resource::RepresentationItemType;
using Type = RepresentationParameterTypeBase;

using MIRAVEL::brdf::test::clearCoatFilter;
using MIRAVEL::brdf::test::current;
using MIRAVEL::brdf::test::svbrdfItem;
using MIRAVEL::brdf::test::thrownText;

namespace {

lumf::resource::ResourcePtr imageResource()
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    levels->front().resize(ov::ImageDimensions { 2, 2, 1, 3 });
    // 2 by 2 texels with 3 channels make 12 floats.
    std::fill_n(levels->front().getData(), 12, 0.5f);
    resource->addComponent(levels, {}, {});
    resource->isTexture = true;
    resource->widthMM = 4.0;
    resource->heightMM = 4.0;
    resource->parameterType = lumf::RepresentationParameterType(Type::Color);
    return resource;
}

std::unique_ptr<LumfResourceItem> product(
    const lumf::resource::ResourcePtr& a, const lumf::resource::ResourcePtr& b)
{
    // An operator node with two operands, in place of a single stored value. The loader has to
    // decide whether to evaluate it or keep its parts.
    auto item = std::make_unique<LumfResourceItem>(
        lumf::ResourceOperatorType(ResourceOperatorTypeBase::Mul));
    item->addChild(LumfResourceItem::create(a));
    item->addChild(LumfResourceItem::create(b));
    return item;
}

// Stores the reported fractions in order and never cancels, so a load runs to its end and the
// sequence can be compared.
class RecordingProgress final : public ov::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { fractions.push_back(fraction); }
    using ov::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { }
    std::vector<double> fractions;
};

TEST(SvbrdfLoading, ItemOfAnotherClassIsLoggedReadAndRefused)
{
    LumfLogCapture log(base::logging::Channel {});
    const auto item = svbrdfItem(L"SVBSDF");
    svbrdf model;
    EXPECT_FALSE(model.readRepresentationItem(*item, nullptr));
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Unsupported representation class SVBSDF"),
        lines.end());
    // Refusal does not leave the model untouched: a false result still comes with parameters and a
    // BRDF model. Callers have to look at the return value, not at whether the model is filled.
    EXPECT_TRUE(model.parameter(0)) << "the parameters are read all the same";
    EXPECT_TRUE(model.brdfModel) << "and the description applied";
    // The same item through loadFromItem throws where readRepresentationItem returned false.
    EXPECT_EQ(thrownText([&] { model.loadFromItem(item.get(), model.colorSpec, nullptr); }),
        "Unsupported representation class or version");
}

TEST(SvbrdfLoading, VersionsFromZeroThreeOn)
{
    // The cases sit close to the lower bound: 0.2.9 is refused and 0.3.0 accepted. The next major
    // version, 2.0.0, is refused again.
    const std::pair<lumf::LumfVersion, bool> cases[] = { { { 0, 2, 9 }, false },
        { { 0, 3, 0 }, true }, { current, true }, { { 2, 0, 0 }, false } };
    for (const auto& [version, accepted] : cases) {
        const auto item = svbrdfItem(L"SVBRDF", version);
        svbrdf model;
        EXPECT_EQ(model.readRepresentationItem(*item, nullptr), accepted)
            << version.major << "." << version.minor << "." << version.revision;
    }
}

TEST(SvbrdfLoading, LoadedModelEvaluatesItsDescription)
{
    const auto item = svbrdfItem(L"EnergyPreservingSVBRDF");
    svbrdf model;
    model.loadFromItem(item.get(), lumf::resource::ColorSpec::sRGB_E(), nullptr);
    ASSERT_TRUE(model.brdfModel);
    EXPECT_EQ(model.modelInfo.modelKind, SpecularVariantBase::GGX);
    EXPECT_TRUE(model.modelInfo.fresnel);
    EXPECT_EQ(model.shadowModelType, 0);
    // Loading does not keep an item tree in the model; loadFromLayered can be told to store one.
    EXPECT_FALSE(model.representationItem) << "built on demand only";
    EXPECT_FALSE(model.hasClearcoat());
}

TEST(SvbrdfLoading, ProductOfImageAndUniformIsKeptApart)
{
    const auto image = imageResource();
    const auto factor = uniformResource({ 2.0f }, Type::Color);
    auto item = svbrdfItem(L"SVBRDF");
    item->getSubItem(0)->setResourceItem(lumf::DiffuseColor, product(image, factor));
    svbrdf model;
    ASSERT_TRUE(model.readRepresentationItem(*item, nullptr));
    // Shared pointers compare by identity, so this asks for the very same image resource, neither
    // copied nor multiplied. The uniform factor stays beside it in diffuseFactor and has to be
    // applied along with the image.
    EXPECT_EQ(model.parameter(0), image);
    EXPECT_EQ(model.diffuseFactor, factor);

    const auto other = uniformResource({ 0.5f }, Type::Color);
    auto uniforms = svbrdfItem(L"SVBRDF");
    // Two uniform operands need no image, so they fold into one value, 2.0 * 0.5 = 1.0, and no
    // separate factor remains.
    uniforms->getSubItem(0)->setResourceItem(lumf::DiffuseColor, product(factor, other));
    svbrdf evaluated;
    ASSERT_TRUE(evaluated.readRepresentationItem(*uniforms, nullptr));
    ASSERT_TRUE(evaluated.parameter(0));
    EXPECT_FALSE(evaluated.diffuseFactor);
    float value = 0.0f;
    evaluated.parameter(0)->getValues(&value, 1, 0, 0, lumf::ImageOrigin(), 0, false, false, 0);
    EXPECT_FLOAT_EQ(value, 1.0f) << "the product, evaluated";
}

TEST(SvbrdfLoading, ProgressOncePerParameterEndingAtOne)
{
    const auto item = svbrdfItem(L"SVBRDF");
    RecordingProgress progress;
    svbrdf model;
    ASSERT_TRUE(model.readRepresentationItem(*item, &progress));
    // The item holds three parameters, so three reports are expected, the last of them at exactly
    // 1.
    ASSERT_EQ(progress.fractions.size(), 3u) << "colour, lobe and Fresnel";
    EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
}

TEST(SvbrdfLoading, OneClearCoatFilterSetsTheCoatTwoLeaveIt)
{
    // Non-refractive on purpose: a model without a coat reports RefractiveDirac, as the second
    // half shows, so the variant can have come from nothing but the filter.
    auto coated = clearCoatFilter(L"NonRefractiveDirac");
    coated->setRepresentationClass(lumf::RepresentationClass(L"SVBRDF"));
    coated->addSubItem(svbrdfItem(L""));
    svbrdf model;
    model.readRepresentationItem(*coated, nullptr);
    EXPECT_TRUE(model.hasCoating);
    EXPECT_EQ(model.coatTransmissionVariant, TransmissionVariantBase::NonRefractiveDirac);

    // Two filters side by side leave it open which one is the coat, so neither is applied and the
    // model keeps its defaults.
    auto twice = svbrdfItem(L"SVBRDF");
    twice->addSubItem(clearCoatFilter(L"NonRefractiveDirac"));
    twice->addSubItem(clearCoatFilter(L"NonRefractiveDirac"));
    svbrdf left;
    left.readRepresentationItem(*twice, nullptr);
    EXPECT_FALSE(left.hasCoating);
    EXPECT_EQ(left.coatTransmissionVariant, TransmissionVariantBase::RefractiveDirac);
}

TEST(LayeredRepresentationLoading, RefusesWhatItCannotHold)
{
    // One object takes all the failing loads in turn, so a refused load must not change how the
    // next one is answered.
    LayeredRepresentation layered;
    EXPECT_EQ(
        thrownText([&] { layered.loadFromItem(nullptr, nullptr); }), "Not a valid representation!");

    const auto plain = svbrdfItem(L"SVBRDF");
    EXPECT_EQ(thrownText([&] { layered.loadFromItem(plain.get(), nullptr); }),
        "Representation type not supported");

    auto three = std::make_unique<LumfRepresentationItem>(ItemType::LayeringOperator, current);
    three->setRepresentationClass(lumf::RepresentationClass(L"TransmissiveLayered"));
    // Three sub-items amount to a base with two layers above it, one more than is supported.
    for (int i = 0; i < 3; ++i)
        three->addSubItem(svbrdfItem(L"SVBRDF"));
    EXPECT_EQ(thrownText([&] { layered.loadFromItem(three.get(), nullptr); }),
        "More than one transmissive layer not supported yet!");

    // A coat over an alpha-filtered SVBRDF, the whole under a second alpha.
    auto alphas = std::make_unique<LumfRepresentationItem>(ItemType::TransparencyFilter, current);
    // The outer filter has the accepted class, so loading gets past the class check and fails at
    // the second alpha further down the tree.
    alphas->setRepresentationClass(lumf::RepresentationClass(L"TransmissiveLayered"));
    auto layering = std::make_unique<LumfRepresentationItem>(ItemType::LayeringOperator, current);
    layering->addSubItem(clearCoatFilter(L"RefractiveDirac"));
    auto inner = std::make_unique<LumfRepresentationItem>(ItemType::TransparencyFilter, current);
    inner->addSubItem(svbrdfItem(L"SVBRDF"));
    // Moved in because the parent takes ownership of its sub-items; the local pointer is empty
    // afterwards.
    layering->addSubItem(std::move(inner));
    alphas->addSubItem(std::move(layering));
    EXPECT_EQ(thrownText([&] { layered.loadFromItem(alphas.get(), nullptr); }),
        "Multiple transparency filter nodes not supported!");
}

TEST(LayeredRepresentationLoading, ClearCoatFilterOverAnSvbrdf)
{
    auto coated = clearCoatFilter(L"RefractiveDirac");
    coated->setRepresentationClass(lumf::RepresentationClass(L"TransmissiveLayered"));
    coated->setResourceItem(lumf::ClearCoatIOR,
        std::make_unique<LumfResourceItem>(
            std::vector<float> { 1.5f }, lumf::RepresentationParameterType(Type::IOR)));
    coated->addSubItem(svbrdfItem(L"SVBRDF"));
    // The alpha filter is the outermost node, with the coat below it and the SVBRDF innermost.
    // Loading has to take the three apart into alpha, coating layer and base.
    auto alpha = std::make_unique<LumfRepresentationItem>(ItemType::TransparencyFilter, current);
    alpha->setRepresentationClass(lumf::RepresentationClass(L"TransmissiveLayered"));
    alpha->setResourceItem(lumf::TransparencyAlpha,
        std::make_unique<LumfResourceItem>(
            std::vector<float> { 0.5f }, lumf::RepresentationParameterType(Type::Alpha)));
    alpha->addSubItem(std::move(coated));

    LayeredRepresentation layered;
    RecordingProgress progress;
    layered.loadFromItem(alpha.get(), &progress);
    // The base does not count as a layer: the coat alone makes one.
    EXPECT_EQ(layered.getLayerCount(), 1u);
    ASSERT_TRUE(layered.coatingLayer());
    ASSERT_TRUE(layered.getBase());
    EXPECT_EQ(layered.getBase()->getItemType(), ItemType::Svbrdf);
    EXPECT_TRUE(layered.alpha);
    EXPECT_FALSE(layered.height);
    // Compared as exact doubles, which dividing the step number by 5 satisfies. Adding 0.2 three
    // times would give 0.6000000000000001 and fail.
    EXPECT_EQ(progress.fractions, std::vector<double>({ 0.2, 0.4, 0.6, 0.8, 1.0 }));

    svbrdf model;
    // The third argument decides whether the model keeps the item tree: false leaves
    // representationItem null, true in the second load stores it.
    model.loadFromLayered(layered, lumf::resource::ColorSpec::sRGB_E(), false, nullptr);
    EXPECT_TRUE(model.hasCoating);
    EXPECT_TRUE(model.hasAlpha());
    EXPECT_TRUE(model.brdfModel);
    EXPECT_FALSE(model.representationItem);

    svbrdf stored;
    stored.loadFromLayered(layered, lumf::resource::ColorSpec::sRGB_E(), true, nullptr);
    ASSERT_TRUE(stored.representationItem) << "the layered representation's own tree";
    // The stored tree starts at its outermost node, the alpha filter, and not at the SVBRDF
    // inside.
    EXPECT_EQ(stored.representationItem->getItemType(), ItemType::TransparencyFilter);
}

TEST(LayeredRepresentationLoading, ModelRefusesLayeredWithoutBase)
{
    // Never loaded, so it has no base. The model must refuse it with an exception, as there is no
    // SVBRDF to read parameters from.
    const LayeredRepresentation empty;
    svbrdf model;
    EXPECT_EQ(thrownText([&] {
        model.loadFromLayered(empty, lumf::resource::ColorSpec::sRGB_E(), false, nullptr);
    }),
        "Base layer is missing!");
}

} // namespace

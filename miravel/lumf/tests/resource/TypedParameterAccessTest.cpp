/*
 * Builds small trees of representation items in memory and checks what the static readers of
 * LumfRepresentationItem return for a layer selector. The helpers nest: a specular item goes into
 * a summation, which acts as one layer, and the summations go into a layering, bottom first. A
 * typed result is unset when the layer, the item or the parameter is missing, or when two items
 * compete, whereas an unlisted text still counts as set. Each root owns its tree through a
 * unique_ptr, and the raw pointers in the tests are borrowed from it.
 */
#include "../LumfLogCapture.h"
#include "../RepresentationItemTestSupport.h"

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {
// Its own scope: other tests of the folder give the same item-type names
// another type.
namespace typed_access {

using Item = LumfRepresentationItem;
using test::layeringOperator;
using test::transparencyFilter;

constexpr int summation = RepresentationItemType::SummationOperator;
constexpr int specular = RepresentationItemType::SpecularModel;
constexpr int transmission = RepresentationItemType::TransmissionModel;
constexpr int clearCoat = RepresentationItemType::ClearCoatFilter;
constexpr int sheen = RepresentationItemType::CharlieSheenModel;

// Takes a plain int rather than an enumerator, so that the compensation test can pass the bare
// codes 19 and 20.
std::unique_ptr<Item> makeVersion19Item(int type)
{
    return std::make_unique<Item>(type, LumfVersion { 1, 9, 0 });
}

std::unique_ptr<Item> makeSpecular(const std::wstring& model)
{
    auto item = makeVersion19Item(specular);
    item->setStringParameter("Model", model);
    return item;
}

/// A summation holding one specular item of `model`.
std::unique_ptr<Item> makeLayer(const std::wstring& model)
{
    auto layer = makeVersion19Item(summation);
    layer->addSubItem(makeSpecular(model));
    return layer;
}

/// A layering of one layer per model, bottom first.
std::unique_ptr<Item> makeLayering(const std::vector<std::wstring>& models)
{
    // Sub-items keep the order of insertion, so index 0 is the bottom layer and the last index the
    // top one. Layer selectors count from the other end.
    auto root = makeVersion19Item(layeringOperator);
    for (const std::wstring& model : models)
        root->addSubItem(makeLayer(model));
    return root;
}

TEST(TypedParameterAccess, LayerSelectorsPickTheLayerWhoseSpecularModelIsRead)
{
    const auto twoLayers = makeLayering({ L"GGX", L"Ward" });
    const auto oneLayer = makeLayering({ L"GGX" });
    const auto single = makeLayer(L"Phong");
    auto filtered = makeVersion19Item(transparencyFilter);
    filtered->addSubItem(makeLayer(L"BlinnPhong"));

    // One row of the table. The item pointer is borrowed from the owners above, which must outlive
    // the loop; an empty expected text stands for an unset result.
    struct Case {
        const Item* item;
        int layer;
        std::wstring expected;
        bool warned;
    };
    // With two layers, selector 0 reads sub-item 1 (Ward, the top) and selector 1 reads sub-item 0
    // (GGX). Selector 2 takes the item as a whole, which is ambiguous for two layers but finds
    // Phong in the single summation. A selector without a layer, such as 3, -1 or 1 on a single
    // layer, gives an unset result and no warning.
    const std::vector<Case> cases {
        { twoLayers.get(), 0, L"Ward", false },
        { twoLayers.get(), 1, L"GGX", false },
        // The whole item holds both layers' specular items.
        { twoLayers.get(), 2, L"", true },
        { twoLayers.get(), 3, L"", false },
        { twoLayers.get(), -1, L"", false },
        { oneLayer.get(), 0, L"GGX", false },
        { oneLayer.get(), 1, L"", false },
        { single.get(), 0, L"Phong", false },
        { single.get(), 1, L"", false },
        { single.get(), 2, L"Phong", false },
        { filtered.get(), 0, L"BlinnPhong", false },
        { nullptr, 0, L"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.expected.size());
        // Created anew for each row, so that the warning of the ambiguous row is not counted
        // against the rows after it.
        LumfLogCapture log;
        const SpecularModel model = Item::readBrdfModelKind(c.item, c.layer);
        EXPECT_EQ(model.wstring(), c.expected);
        EXPECT_EQ(model.isSet(), !c.expected.empty());
        EXPECT_EQ(log.lines().size(), c.warned ? 1u : 0u);
    }
    EXPECT_EQ(Item::readBrdfModelKind(twoLayers.get(), 0).value(), SpecularModel::Ward);
    // Compares addresses: the lookup returns the item inside the tree, not a copy. Selector 1 is
    // the bottom layer, hence sub-item 0 of the root.
    EXPECT_EQ(Item::getSpecularItem(twoLayers.get(), 1), twoLayers->getSubItem(0)->getSubItem(0));
}

TEST(TypedParameterAccess, TwoSpecularItemsInTheLayerGiveNoneAndOneWarningPerCall)
{
    auto layer = makeLayer(L"GGX");
    // Both items name the same model, which does not settle the ambiguity. The second one also
    // carries all three variants, so an unset result below cannot be put down to a missing
    // parameter.
    Item* second = layer->addSubItem(makeSpecular(L"GGX"));
    second->setStringParameter("Variant", std::wstring(L"Ross2005"));
    second->setStringParameter("FresnelVariant", std::wstring(L"SimpleFresnel"));
    second->setStringParameter("AnisotropyVariant", std::wstring(L"Covariance"));

    LumfLogCapture log;
    EXPECT_EQ(Item::getSpecularItem(layer.get(), 0), nullptr);
    EXPECT_FALSE(Item::readBrdfModelKind(layer.get(), 0).isSet());
    EXPECT_FALSE(Item::readSpecularVariant(layer.get(), 0).isSet());
    EXPECT_FALSE(Item::readFresnelVariant(layer.get(), 0).isSet());
    EXPECT_FALSE(Item::readAnisotropyVariant(layer.get(), 0).isSet());
    // One item lookup and four typed reads make five lines: a repeated lookup on the same layer
    // warns again.
    EXPECT_EQ(log.lines(), std::vector<std::wstring>(5, L"Found multiple nodes unexpectedly"));
}

TEST(TypedParameterAccess, EntriesComeFromTheirTablesAndUnknownTextsGetTheUnknownValue)
{
    // Specular, transmission and sheen items sit side by side in one summation. Selector 2
    // searches them all without ambiguity, since there is one item of each type.
    auto root = makeVersion19Item(summation);
    Item* spec = root->addSubItem(makeSpecular(L"GGX"));
    spec->setStringParameter("Variant", std::wstring(L"Ross2005"));
    spec->setStringParameter("FresnelVariant", std::wstring(L"Schlick1994Normalized"));
    Item* trans = root->addSubItem(makeVersion19Item(transmission));
    trans->setStringParameter("TransmissionModel", std::wstring(L"NonRefractiveDirac"));
    trans->setStringParameter("TransmissionVariant", std::wstring(L"DSPBR2020x"));
    // Differs on purpose from the specular item's FresnelVariant, so a reader that took the text
    // from the wrong item would fail.
    trans->setStringParameter("FresnelVariant", std::wstring(L"SimpleFresnel"));
    Item* sheenItem = root->addSubItem(makeVersion19Item(sheen));
    sheenItem->setStringParameter("Model", std::wstring(L"Charlie"));

    EXPECT_EQ(Item::readBrdfModelKind(root.get(), 2).value(), SpecularModel::GGX);
    // Pins the number behind the enumerator, so reordering the enumeration breaks the test even
    // though the names still match.
    EXPECT_EQ(static_cast<int>(Item::readBrdfModelKind(root.get(), 2).value()), 6);
    EXPECT_EQ(Item::readSpecularVariant(root.get(), 2).value(), BrdfVariant::Ross2005);
    EXPECT_EQ(
        Item::readFresnelVariant(root.get(), 2).value(), FresnelVariant::Schlick1994Normalized);
    EXPECT_EQ(
        Item::readTransmissionModel(root.get(), 2).value(), TransmissionModel::NonRefractiveDirac);
    EXPECT_EQ(Item::getTransmissionVariant(root.get(), 2).value(), TransmissionVariant::DSPBR2020x);
    EXPECT_EQ(
        Item::readTransmissionFresnelVariant(root.get(), 2).value(), FresnelVariant::SimpleFresnel);
    EXPECT_EQ(Item::readSheenModel(root.get(), 2).value(), SheenModel::Charlie);
    // A sheen without "Variant", a missing compensation or diffuse item: none.
    EXPECT_FALSE(Item::readSheenVariant(root.get(), 2).isSet());
    EXPECT_FALSE(Item::readDiffuseCompensationVariant(root.get(), 2).isSet());
    EXPECT_FALSE(Item::readDiffuseModel(root.get(), 2).isSet());
    // The temporary layer lives until the end of the full expression, long enough for the read.
    // Here the sheen item itself is absent, not just its parameter.
    EXPECT_FALSE(Item::readSheenVariant(makeLayer(L"GGX").get(), 2).isSet());

    // Overwrites GGX in the tree already read above; the next read must see the new text. An
    // unlisted model maps to 7 but keeps its own wording, and two such reads compare equal.
    spec->setStringParameter("Model", std::wstring(L"Oren-Nayar-ish lobe"));
    const SpecularModel unknown = Item::readBrdfModelKind(root.get(), 2);
    EXPECT_TRUE(unknown.isSetButUnknown());
    EXPECT_EQ(static_cast<int>(unknown.value()), 7);
    EXPECT_EQ(Item::readBrdfModelKind(root.get(), 2), unknown);
    EXPECT_EQ(unknown.wstring(), L"Oren-Nayar-ish lobe");
}

TEST(TypedParameterAccess, CompensationItemsReadTheEnergyPreservationTable)
{
    auto root = makeVersion19Item(summation);
    root->addSubItem(makeVersion19Item(19))
        ->setStringParameter("Variant", std::wstring(L"Dassault2019"));
    root->addSubItem(makeVersion19Item(20))
        ->setStringParameter("Variant", std::wstring(L"Unheard"));
    EXPECT_EQ(Item::readDiffuseCompensationVariant(root.get(), 2).value(),
        EnergyPreservationVariant::Dassault2019);
    // "Unheard" is not in the table and yields 3, while an unlisted specular model yields 7: the
    // unknown value belongs to each enumeration.
    EXPECT_EQ(static_cast<int>(Item::readSpecularCompensationVariant(root.get(), 2).value()), 3);
    EXPECT_EQ(Item::getDiffuseCompensationItem(root.get(), 2), root->getSubItem(0));
    EXPECT_EQ(Item::getSpecularCompensationItem(root.get(), 2), root->getSubItem(1));
}

TEST(TypedParameterAccess, CoatTransmissionPrefersTheClearCoatOverTheTopLayersTransmission)
{
    auto layering = makeVersion19Item(layeringOperator);
    // GGX becomes sub-item 0, the bottom layer, and RefractiveDirac the top. The models differ so
    // that the result shows which layer was read.
    for (const wchar_t* model : { L"GGX", L"RefractiveDirac" }) {
        Item* layer = layering->addSubItem(makeVersion19Item(summation));
        Item* trans = layer->addSubItem(makeVersion19Item(transmission));
        trans->setStringParameter("TransmissionModel", std::wstring(model));
        trans->setStringParameter("TransmissionVariant", std::wstring(L"NoSolidAngleCompression"));
    }
    // Two layers: the first selector is the layer below the top.
    EXPECT_EQ(Item::readCoatTransmissionModel(layering.get()).value(), TransmissionModel::GGX);
    EXPECT_EQ(Item::readCoatTransmissionVariant(layering.get()).value(),
        TransmissionVariant::NoSolidAngleCompression);

    auto coated = makeVersion19Item(clearCoat);
    coated->setStringParameter("TransmissionModel", std::wstring(L"NonRefractiveDirac"));
    // Leaves `layering` null, so the checks on the bare layering have to come before this line.
    coated->addSubItem(std::move(layering));
    EXPECT_EQ(Item::readCoatTransmissionModel(coated.get()).value(),
        TransmissionModel::NonRefractiveDirac);
    // The coat has a model but no variant. The layers inside it do have one, yet it is not used as
    // a fallback: model and variant come from the same item.
    EXPECT_FALSE(Item::readCoatTransmissionVariant(coated.get()).isSet());

    EXPECT_FALSE(Item::readCoatTransmissionModel(nullptr).isSet());
    EXPECT_FALSE(
        Item::readCoatTransmissionModel(makeVersion19Item(layeringOperator).get()).isSet());
}

TEST(TypedParameterAccess, LayerClassIsInheritedAndScalarParametersKeepTheirAlternative)
{
    auto root = makeLayering({ L"GGX", L"Ward" });
    root->setRepresentationClass(RepresentationClass(RepresentationClass::TransmissiveLayered));
    // Only the bottom layer gets a class of its own. Selector 1 therefore gives SVBSDF, while
    // selector 0, the top layer, falls back to the root's class. Selector 5 names no layer and
    // does not fall back.
    root->getSubItem(0)->setRepresentationClass(RepresentationClass(RepresentationClass::SVBSDF));
    EXPECT_EQ(Item::getLayerClass(root.get(), 1).value(), RepresentationClass::SVBSDF);
    EXPECT_EQ(Item::getLayerClass(root.get(), 0).value(), RepresentationClass::TransmissiveLayered);
    EXPECT_FALSE(Item::getLayerClass(root.get(), 5).isSet());
    EXPECT_FALSE(Item::getLayerClass(nullptr, 0).isSet());

    Item item(specular);
    // The type assigned here fixes the variant's alternative: a bool and a 32-bit integer. The
    // defaults passed below differ from the stored values, so a hit cannot be mistaken for the
    // default.
    item.getParameters()["Fresnel"] = true;
    item.getParameters()["NumLobes"] = std::int32_t { 2 };
    EXPECT_TRUE(item.getParameterByName("Fresnel", false));
    EXPECT_TRUE(item.getParameterByName("Anisotropic", true));
    EXPECT_EQ(item.getIntParameter("NumLobes", 1), 2);
    EXPECT_EQ(item.getIntParameter("NumThetaI", 1), 1);
    // The default covers a missing name, not a wrong type: a bool is not converted to an integer,
    // nor the reverse.
    EXPECT_THROW(item.getIntParameter("Fresnel", 0), boost::bad_get);
    EXPECT_THROW(item.getParameterByName("NumLobes", false), boost::bad_get);
    item.getParameters()["Model"] = 3.0f;
    // The item has no sub-items, so selector 2 finds the specular item in the root itself. Its
    // float "Model" then throws instead of reading as unset.
    EXPECT_THROW(Item::readBrdfModelKind(&item, 2), boost::bad_get);
}

} // namespace typed_access
} // namespace
} // namespace lumf::resource

/*
 * Checks the answers BRDF model classes give about themselves against a hand-written table. The
 * add functions append rows to one vector, each row pairing a maker with the expected values, and
 * allLeaves joins them. The first test builds the model of each row and compares kind, variant,
 * counts, flags, channel counts and the colour bound. Two further tests stand apart from the
 * table: one pins single channel counts and variants as literals, the other checks that operations
 * a model does not support throw a message containing their own name.
 */
#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/GaussianBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <lumf/node/ResourceSemantics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// The classification answers of every concrete model class, from the table of
// the model family: kind, variant, parameter counts and feature flags, and
// the channel counts derived from them.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;
using Kind = SpecularVariantBase;

/// One concrete class and the answers it must give.
struct Leaf {
    std::string name;
    std::function<std::unique_ptr<Model>()> make;
    Kind::value_type kind;
    bool ross2005; // else no variant
    // Rows are filled by position. These five integers, and the six flags after them, stand side
    // by side with equal types, so two swapped values still compile and show up only as failed
    // expectations.
    int lobeParameters, gaussianParameters, lobes, fresnelParameters, sheenParameters;
    bool energyPreservation, anisotropic, fresnel, sheen, coloredFresnel, normalizedFresnel;
};

// Takes its arguments by value and the closure copies them, so a maker stays valid after the
// function that created it has returned; addGaussianLeaves depends on this for its local vector of
// angles. The stored copies are passed on as constants, which leaves them intact for another call.
template <class Class, class... Arguments> auto maker(Arguments... arguments)
{
    return [=]() -> std::unique_ptr<Model> { return std::make_unique<Class>(arguments...); };
}

// Both helpers set the Fresnel flag and parameter count to zero yet expect isFresnelNormalized to
// be true: in this family a model without a Fresnel term counts as normalised.
void addPhongLeaves(std::vector<Leaf>& leaves)
{
    const auto phong = [&](std::string name, auto make) {
        leaves.push_back({ std::move(name), make, Kind::Phong, false, 1, 0, 1, 0, 0, false, false,
            false, false, false, true });
    };
    phong("Phong75", maker<Phong75BrdfModel<float>>());
    phong("PhongNormalized", maker<PhongNormalizedBrdfModel<float>>());
    phong("PhongCosineLobe93", maker<PhongCosineLobe93BrdfModel<float>>());
    const auto blinn = [&](std::string name, auto make, int isotropic) {
        // The template argument 1 means isotropic, 0 anisotropic. The lobe parameter count follows
        // as 2 - isotropic: 2 - 1 = 1 for AS<1> and 2 - 0 = 2 for AS<0>.
        leaves.push_back({ std::move(name), make, Kind::BlinnPhong, false, 2 - isotropic, 0, 1, 0,
            0, false, isotropic == 0, false, false, false, true });
    };
    blinn("BlinnPhong77", maker<BlinnPhong77BrdfModel<float>>(), 1);
    blinn("BlinnPhongNormalized", maker<BlinnPhongNormalizedBrdfModel<float>>(), 1);
    blinn("BlinnPhongNormalizedVRay", maker<BlinnPhongNormalizedVRayBrdfModel<float>>(), 1);
    blinn("BlinnPhongCosineLobeLike", maker<BlinnPhongCosineLobeLikeBrdfModel<float>>(), 1);
    blinn("BlinnPhongNormalizedAS<1>", maker<BlinnPhongNormalizedASBrdfModel<float, 1>>(), 1);
    blinn("BlinnPhongNormalizedAS<0>", maker<BlinnPhongNormalizedASBrdfModel<float, 0>>(), 0);
}

void addWardLeaves(std::vector<Leaf>& leaves)
{
    // One Fresnel parameter also without the Fresnel term.
#define WARD_ROW(Class, form, fresnel, normalized)                                                 \
    leaves.push_back({ #Class "<" #form "," #fresnel "," #normalized ">",                          \
        maker<Class<float, form, fresnel, normalized>>(), Kind::Ward, false, form + 1, 0, 1, 1, 0, \
        false, form > 0, fresnel == 1, false, false, normalized == 1 });
    // WARD_ROW receives the template arguments as tokens, so they serve both as text in the name
    // and as numbers in the row. The lobe parameter count is form + 1: form 0 is isotropic with 1,
    // form 1 has 2 and form 2 has 3. A form above 0 counts as anisotropic.
    MIRAVEL_BRDF_FOR_EACH_WARD_CLASS(WARD_ROW)
#undef WARD_ROW
}

void addCookTorranceLeaves(std::vector<Leaf>& leaves)
{
    const auto row = [&](std::string name, auto make, int isotropic, bool normalized) {
        leaves.push_back({ std::move(name), make, Kind::CookTorrance, false, 2 - isotropic, 0, 1, 1,
            0, false, isotropic == 0, true, false, false, normalized });
    };
    row("Classic<1>", maker<CookTorranceBrdfModelClassic<float, 1, 1>>(), 1, false);
    row("Classic<0>", maker<CookTorranceBrdfModelClassic<float, 1, 0>>(), 0, false);
    row("FSchlick<1>", maker<CookTorranceBrdfModelFSchlick<float, 1, 1>>(), 1, false);
    row("FSchlick<0>", maker<CookTorranceBrdfModelFSchlick<float, 1, 0>>(), 0, false);
    row("FSchlickNormalized<1>", maker<CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>>(), 1,
        true);
    row("FSchlickNormalized<0>", maker<CookTorranceBrdfModelFSchlickNormalized<float, 1, 0>>(), 0,
        true);
}

/// A one-lobe GGX class: (height-correlated, isotropic, normalised, coloured,
/// energy preservation, sheen).
void addGgxRow(std::vector<Leaf>& leaves, std::string name,
    std::function<std::unique_ptr<Model>()> make, bool heightCorrelated, int isotropic,
    int normalized, int colored, bool energy, bool sheen)
{
    // heightCorrelated lands in the ross2005 field, so a height-correlated class is expected to
    // report the variant Ross2005 and a separable one none. Sheen fills two fields, the flag and a
    // parameter count of 1, and leaves the specular lobe count at 2 - isotropic.
    leaves.push_back(
        { std::move(name), std::move(make), Kind::GGX, heightCorrelated, 2 - isotropic, 0, 1, 1,
            sheen ? 1 : 0, energy, isotropic == 0, true, sheen, colored == 1, normalized == 1 });
}

void addMultiLobeRow(std::vector<Leaf>& leaves, std::string name,
    std::function<std::unique_ptr<Model>()> make, int isotropic, int lobes, int normalized)
{
    // Each lobe takes one parameter more than the one-lobe class of the same shape: 2 if
    // isotropic, 3 if anisotropic. An anisotropic model with 3 lobes has 3 * 3 = 9, an isotropic
    // one with 4 has 2 * 4 = 8. The Fresnel parameter count stays at 1 whatever the number of
    // lobes.
    leaves.push_back(
        { std::move(name), std::move(make), Kind::GGX, false, (isotropic ? 2 : 3) * lobes, 0, lobes,
            1, 0, false, isotropic == 0, true, false, false, normalized == 1 });
}

// The plain GGX rows at the end read height correlation from the geometry type with
// std::is_same_v, so a listed class with another geometry is expected to have no variant. The
// EPGGX rows fix it to true, with coloured and not normalised Fresnel.
void addGgxLeaves(std::vector<Leaf>& leaves)
{
    addGgxRow(leaves, "SmithFSchlick<1,0>", maker<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), false,
        1, 0, 0, false, false);
    addGgxRow(leaves, "SmithFSchlick<0,0>", maker<GGXBrdfModelSmithFSchlick<float, 0, 0>>(), false,
        0, 0, 0, false, false);
    addGgxRow(leaves, "SmithFSchlick<1,1>", maker<GGXBrdfModelSmithFSchlick<float, 1, 1>>(), false,
        1, 0, 1, false, false);
    addGgxRow(leaves, "SmithFSchlick<0,1>", maker<GGXBrdfModelSmithFSchlick<float, 0, 1>>(), false,
        0, 0, 1, false, false);
    addGgxRow(leaves, "SmithFSchlickNormalizedIsotropic",
        maker<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(), false, 1, 1, 0, false,
        false);
    addGgxRow(leaves, "SmithFSchlickNormalizedAnisotropic",
        maker<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(), false, 0, 1, 0, false,
        false);
    addGgxRow(leaves, "HeightCorrelated<1,0>",
        maker<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>>(), true, 1, 0, 0, false,
        false);
    addGgxRow(leaves, "HeightCorrelated<0,0>",
        maker<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>>(), true, 0, 0, 0, false,
        false);
    addGgxRow(leaves, "HeightCorrelated<1,1>",
        maker<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 1>>(), true, 1, 0, 1, false,
        false);
    addGgxRow(leaves, "HeightCorrelated<0,1>",
        maker<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 1>>(), true, 0, 0, 1, false,
        false);
    addGgxRow(leaves, "HeightCorrelatedNormalized<1>",
        maker<GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 1, 0>>(), true, 1, 1, 0,
        false, false);
    addGgxRow(leaves, "HeightCorrelatedNormalized<0>",
        maker<GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 0, 0>>(), true, 0, 1, 0,
        false, false);

// Makes six rows for one class template: both shapes with 2, 3 and 4 lobes. The expansion ends in
// a semicolon, so its uses below have none.
#define MULTI_LOBE_ROWS(Class, normalized)                                                         \
    addMultiLobeRow(leaves, #Class "<1,2>", maker<Class<float, 1, 2>>(), 1, 2, normalized);        \
    addMultiLobeRow(leaves, #Class "<1,3>", maker<Class<float, 1, 3>>(), 1, 3, normalized);        \
    addMultiLobeRow(leaves, #Class "<1,4>", maker<Class<float, 1, 4>>(), 1, 4, normalized);        \
    addMultiLobeRow(leaves, #Class "<0,2>", maker<Class<float, 0, 2>>(), 0, 2, normalized);        \
    addMultiLobeRow(leaves, #Class "<0,3>", maker<Class<float, 0, 3>>(), 0, 3, normalized);        \
    addMultiLobeRow(leaves, #Class "<0,4>", maker<Class<float, 0, 4>>(), 0, 4, normalized);
    MULTI_LOBE_ROWS(GGXBrdfModelSmithFSchlickMultiLobe, 0)
    MULTI_LOBE_ROWS(GGXBrdfModelSmithFSchlickNormalizedMultiLobe, 1)
#undef MULTI_LOBE_ROWS

#define EP_GGX_ROW(isotropic, E)                                                                   \
    addGgxRow(leaves, "EPGGX<" #isotropic "," #E ">",                                              \
        maker<EPGGXBrdfModel<float, isotropic, E>>(), true, isotropic, 0, 1, true, false);
    EP_GGX_ROW(1, EnergyPreservationDSPBR11)
    EP_GGX_ROW(1, EnergyPreservationDSPBR10)
    EP_GGX_ROW(1, EnergyPreservationKullaConty1)
    EP_GGX_ROW(0, EnergyPreservationDSPBR11)
    EP_GGX_ROW(0, EnergyPreservationDSPBR10)
    EP_GGX_ROW(0, EnergyPreservationKullaConty1)
#undef EP_GGX_ROW

#define PLAIN_GGX_ROW(G, isotropic, normalized, colored, E)                                        \
    addGgxRow(leaves, "GGX<" #G "," #isotropic "," #normalized "," #colored "," #E ">",            \
        maker<GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, G<float>, isotropic,           \
            normalized, colored, E, 1>>(),                                                         \
        std::is_same_v<G<float>, GeometrySmithGGXHeightCorrelated<float>>, isotropic, normalized,  \
        colored, true, false);
    MIRAVEL_BRDF_FOR_EACH_PLAIN_GGX_CLASS(PLAIN_GGX_ROW)
#undef PLAIN_GGX_ROW
}

void addSheenLeaves(std::vector<Leaf>& leaves)
{
    addGgxRow(leaves, "CharlieSheenSmithFSchlick<1>",
        maker<CharlieSheenGGXBrdfModelSmithFSchlick<float, 1, 0>>(), false, 1, 0, 0, false, true);
    addGgxRow(leaves, "CharlieSheenSmithFSchlick<0>",
        maker<CharlieSheenGGXBrdfModelSmithFSchlick<float, 0, 0>>(), false, 0, 0, 0, false, true);
    addGgxRow(leaves, "CharlieSheenSmithFSchlickNormalized<1>",
        maker<CharlieSheenGGXBrdfModelSmithFSchlickNormalized<float, 1, 0>>(), false, 1, 1, 0,
        false, true);
    addGgxRow(leaves, "CharlieSheenSmithFSchlickNormalized<0>",
        maker<CharlieSheenGGXBrdfModelSmithFSchlickNormalized<float, 0, 0>>(), false, 0, 1, 0,
        false, true);
#define EP_SHEEN_ROW(isotropic, normalized, E)                                                     \
    addGgxRow(leaves, "CharlieSheenEPGGX<" #isotropic "," #normalized "," #E ">",                  \
        maker<CharlieSheenEPGGXBrdfModel<float, isotropic, normalized, E>>(), true, isotropic,     \
        normalized, 1, true, true);
    MIRAVEL_BRDF_FOR_EACH_EP_SHEEN_CLASS(EP_SHEEN_ROW)
#undef EP_SHEEN_ROW
}

void addGaussianLeaves(std::vector<Leaf>& leaves)
{
    // 2 lobes of 4 parameters at 3 theta angles.
    const std::vector<float> angles { 0.1f, 0.5f, 0.9f };
    // The parameters go into the Gaussian count, 2 * 4 * 3 = 24, while the specular lobe count is
    // 0 and getNumLobes is still expected to be 1. The shape changes the anisotropic flag but not
    // the count.
    leaves.push_back({ "Gaussian<1>", maker<GaussianBrdfModel<float, 1>>(2, 4, angles),
        Kind::Gaussian, false, 0, 24, 1, 0, 0, false, false, false, false, false, true });
    leaves.push_back({ "Gaussian<0>", maker<GaussianBrdfModel<float, 0>>(2, 4, angles),
        Kind::Gaussian, false, 0, 24, 1, 0, 0, false, true, false, false, false, true });
    // The wrapper answers most questions as its anisotropic, coloured model.
    leaves.push_back({ "Gaussian2 wrapper",
        [] {
            // The wrapped model is made inside the lambda, so each wrapper gets an instance of its
            // own. It is anisotropic and coloured, which is where the row's 2 lobe parameters, its
            // flags and its Fresnel term without normalisation come from.
            return std::make_unique<Gaussian2BrdfModelWrapper<float>>(
                std::make_shared<GGXBrdfModelSmithFSchlick<float, 0, 1>>(), 3, 4, 2);
        },
        Kind::Gaussian2, false, 2, 0, 1, 1, 0, false, true, true, false, true, false });
}

std::vector<Leaf> allLeaves()
{
    std::vector<Leaf> leaves;
    addPhongLeaves(leaves);
    addWardLeaves(leaves);
    addCookTorranceLeaves(leaves);
    addGgxLeaves(leaves);
    addSheenLeaves(leaves);
    addGaussianLeaves(leaves);
    return leaves;
}

TEST(BrdfModelClassification, EveryConcreteClassAnswersAsTheFamilyTableSays)
{
    // The rows written out above, local macros included, come to 52: 9 Phong and Blinn-Phong, 6
    // Cook-Torrance, 30 GGX, 4 sheen and 3 Gaussian. The other 90 of the 142 must come from the
    // three FOR_EACH lists, so a class added to a list needs a new total here.
    const std::vector<Leaf> leaves = allLeaves();
    // The named classes of the family, the directly used GGX instances the
    // factory makes among them, and the Gaussian2 wrapper.
    EXPECT_EQ(leaves.size(), 142u);
    for (const Leaf& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        const std::unique_ptr<Model> model = leaf.make();
        EXPECT_EQ(model->getModelKind().value(), leaf.kind);
        EXPECT_TRUE(model->getModelKind().isKnownValue());
        EXPECT_EQ(model->getVariant().wstring(), leaf.ross2005 ? L"Ross2005" : L"");
        EXPECT_EQ(model->getNumSpecularLobeParameters(), leaf.lobeParameters);
        EXPECT_EQ(model->getNumGaussianLobeParameters(), leaf.gaussianParameters);
        EXPECT_EQ(model->getNumLobes(), leaf.lobes);
        EXPECT_EQ(model->getNumFresnelParameters(), leaf.fresnelParameters);
        EXPECT_EQ(model->getNumSheenLobeParameters(), leaf.sheenParameters);
        EXPECT_EQ(model->hasEnergyPreservation(), leaf.energyPreservation);
        EXPECT_EQ(model->isAnisotropic(), leaf.anisotropic);
        EXPECT_EQ(model->hasFresnel(), leaf.fresnel);
        EXPECT_EQ(model->hasSheen(), leaf.sheen);
        EXPECT_EQ(model->hasColoredFresnel(), leaf.coloredFresnel);
        EXPECT_EQ(model->isFresnelNormalized(), leaf.normalizedFresnel);

        EXPECT_EQ(model->getNumChannels(lumf::SpecularLobes), leaf.lobeParameters);
        EXPECT_EQ(model->getNumChannels(lumf::SpecularFresnel), leaf.fresnelParameters);
        EXPECT_EQ(model->getNumChannels(lumf::SheenLobes), leaf.sheenParameters);
        // The wrapper is left out: its getter is expected to give 0, while the next test pins 28
        // and 56 channels for it through getNumChannels(32).
        if (leaf.kind != Kind::Gaussian2) {
            EXPECT_EQ(model->getNumChannels(lumf::SpecularGaussianLobes), leaf.gaussianParameters);
        }
        EXPECT_EQ(model->getNumChannels(lumf::DiffuseColor), 3);
        EXPECT_EQ(model->getNumChannels(lumf::SpecularAmount), 1);
        EXPECT_EQ(model->getNumChannels(lumf::UnknownResourceSemantic), 0);
        // GGX and Ward scale the specular colour up to 1; the others only
        // without a Fresnel term or with a normalised one.
        const bool freeScale = (leaf.kind == Kind::CookTorrance || leaf.kind == Kind::Gaussian2)
            && leaf.fresnel && !leaf.normalizedFresnel;
        // Compares two truth values, so a row with a free scale only requires a bound other than
        // 1, not a certain number. Classic<1> has Fresnel without normalisation and must differ
        // from 1; FSchlickNormalized<1> must give exactly 1.
        EXPECT_EQ(model->getSpecularColorUpperBound(0.04f) == 1.0f, !freeScale);
    }
}

TEST(BrdfModelClassification, PublishedChannelCountsAndVariants)
{
    // The extra parentheses are needed: without them the preprocessor would split the macro
    // arguments at the template commas. Here 3 anisotropic lobes give 3 * 3 = 9 and 4 isotropic
    // ones 4 * 2 = 8.
    EXPECT_EQ((GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 3>().getNumChannels(5)), 9);
    EXPECT_EQ((GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 4>().getNumChannels(5)), 8);

    struct WrapperCase {
        bool anisotropicModel;
        int expected;
    };
    for (const WrapperCase& c : { WrapperCase { false, 28 }, WrapperCase { true, 56 } }) {
        std::shared_ptr<Model> wrapped;
        if (c.anisotropicModel)
            wrapped = std::make_shared<GGXBrdfModelSmithFSchlick<float, 0, 0>>();
        else
            wrapped = std::make_shared<GGXBrdfModelSmithFSchlick<float, 1, 0>>();
        // 3 Gaussian lobes at 4 theta angles and 2 integral angles.
        const Gaussian2BrdfModelWrapper<float> wrapper(wrapped, 3, 4, 2);
        // With the same lobes and angles, wrapping an anisotropic model doubles the count from 28
        // to 56.
        EXPECT_EQ(wrapper.getNumChannels(32), c.expected);
        // For this number the wrapper gives the lobe parameter count of the model it wraps, 1 if
        // isotropic and 2 if anisotropic.
        EXPECT_EQ(wrapper.getNumChannels(5), wrapped->getNumSpecularLobeParameters());
    }

    // Ross2005 has to come from the class with fixed height correlation, from the general template
    // when it is given the height-correlated geometry, and from the energy-preserving sheen class.
    EXPECT_EQ((EPGGXBrdfModel<float, 1, EnergyPreservationKullaConty1>().getVariant().wstring()),
        L"Ross2005");
    EXPECT_EQ((GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>,
                  GeometrySmithGGXHeightCorrelated<float>, 0, 1, 1, EnergyPreservationDSPBR10, 1>()
                      .getVariant()
                      .wstring()),
        L"Ross2005");
    EXPECT_EQ(
        (CharlieSheenEPGGXBrdfModel<float, 0, 1, EnergyPreservationDSPBR11>().getVariant().value()),
        BrdfModelVariantBase::Ross2005);
    EXPECT_FALSE((Ward92BrdfModel<float, 0, 0, 1>().getVariant().isSet()));
    EXPECT_FALSE(Phong75BrdfModel<float>().getVariant().isSet());
    EXPECT_FALSE((GGXBrdfModelSmithFSchlick<float, 1, 0>().getVariant().isSet()));
}

TEST(BrdfModelClassification, UnsupportedOperationsNameThemselves)
{
    const Ward92BrdfModel<float, 0, 0, 1> model;
    float sheen = 0.0f;
    float variables[2] = {};
    // Runs the call and compares the whole message. Only std::runtime_error is caught, so an
    // exception of another type leaves the helper and fails the test, and a call that returns
    // normally is reported by ADD_FAILURE.
    const auto expectMissing = [](const std::function<void()>& call, const std::string& name) {
        try {
            call();
            ADD_FAILURE() << name << " did not throw";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                "MISSING IMPLEMENTATION of " + name + "() for this BRDF model!");
        }
    };
    expectMissing([&] { model.initSheenLobeParameters(&sheen); }, "initSheenLobeParameters");
    // Both overloads give the same message, because it holds only the name and no argument list.
    expectMissing([&] { model.initSheenLobeParameters(&sheen, 0.5f); }, "initSheenLobeParameters");
    // The Phong family restores through restoreParametersFromBoundedOptimization.
    const Phong75BrdfModel<float> phong;
    expectMissing(
        [&] { phong.restoreSpecularParametersFromBoundedOptimization(variables, &sheen, 0); },
        "restoreSpecularParametersFromBoundedOptimization");
    expectMissing(
        [&] { model.prepareSheenLobeParametersForBoundedOptimization(&sheen, variables); },
        "prepareSheenLobeParametersForBoundedOptimization");
    expectMissing(
        [&] { model.restoreSheenLobeParametersFromBoundedOptimization(variables, &sheen); },
        "restoreSheenLobeParametersFromBoundedOptimization");
}

} // namespace
} // namespace MIRAVEL::brdf

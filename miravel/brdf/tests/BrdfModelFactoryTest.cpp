/*
 * Checks which model class a BrdfModelInfo turns into and with which message an unsupported
 * description is refused. A Description holds workable defaults as plain names; with changes the
 * fields a row is about, info decodes the names into a BrdfModelInfo, and createModel chooses the
 * class. The main test compares the dynamic type of the model or the text of the exception. Where
 * more than one check applies to a description, the message also fixes which comes first. Two
 * further tests look at the Fresnel range set on construction and at the wrapper around another
 * model.
 */
#include <miravel/brdf/BrdfModelInfo.h>

#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/GaussianBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include "../../lumf/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

// The class a model description selects, and the messages of the
// descriptions the factory rejects.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;

/// A description built from names; empty names stay unset.
struct Description {
    // The defaults describe an isotropic GGX model with one lobe, a Fresnel term and no variant,
    // so a row has to state only what differs from that.
    const wchar_t* kind = L"GGX";
    const wchar_t* variant = L"";
    const wchar_t* fresnelVariant = L"";
    bool fresnel = true;
    bool anisotropic = false;
    // Not the same as a normalised Fresnel term, which the name Schlick1994Normalized asks for:
    // the first row leaves this true and still gets the class without one. A Ward row with false
    // is refused, a GGX row with false is not.
    bool normalized = true;
    int lobes = 1;
    const wchar_t* specularEnergy = L"";
    const wchar_t* diffuseEnergy = L"";
    bool energyPreserving = false;
    const wchar_t* anisotropyVariant = L"";
    const wchar_t* sheenModel = nullptr; // null: no sheen model
    const wchar_t* sheenVariant = L"Estevez2017";
    const wchar_t* originalKind = L"";

    BrdfModelInfo info() const
    {
        BrdfModelInfo i;
        i.modelKind = decode::SpecularVariant(std::wstring(kind));
        i.variant = decode::BrdfModelVariant(std::wstring(variant));
        i.fresnelVariant = decode::FresnelVariant(std::wstring(fresnelVariant));
        i.fresnel = fresnel;
        i.anisotropic = anisotropic;
        i.normalized = normalized;
        i.numLobes = lobes;
        i.energyPreserving = energyPreserving;
        i.specularEnergyPreservationVariant
            = decode::EnergyPreservationVariant(std::wstring(specularEnergy));
        i.diffuseEnergyPreservationVariant
            = decode::EnergyPreservationVariant(std::wstring(diffuseEnergy));
        i.anisotropyVariant = decode::LobeParameterization(std::wstring(anisotropyVariant));
        if (sheenModel) {
            i.hasSheenModel = true;
            i.sheenModel = decode::SheenVariant(std::wstring(sheenModel));
            i.sheenVariant = decode::SheenBrdfModelVariant(std::wstring(sheenVariant));
        }
        i.originalModelKind = decode::SpecularVariant(std::wstring(originalKind));
        return i;
    }
};

struct SelectionCase {
    const char* what;
    Description description;
    /// The class made, or none when `message` is expected.
    std::type_index made;
    const char* message;
};

template <class Class> std::type_index madeAs()
{
    return typeid(Class);
}
// Fills the type field of rows that expect a message. The loop moves on before comparing types
// there, so the value is not read.
const std::type_index rejected = typeid(void);

Description with(std::function<void(Description&)> change)
{
    Description d;
    change(d);
    return d;
}

// Fallback text shared by several rows. It tells that no class fits but not which field was at
// fault, unlike the specific messages.
const char* const general = "Unknown BRDF model or unsupported combination of BRDF model features!";

TEST(BrdfModelFactory, SelectsOneClassOrNamesTheProblem)
{
    using TabulatedPolicy = EnergyPreservationDSPBR<float, 1, 1>;
    const SelectionCase cases[] = {
        { "GGX, Schlick, isotropic",
            with([](Description& d) { d.fresnelVariant = L"Schlick1994"; }),
            madeAs<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), nullptr },
        { "GGX, normalised Schlick, anisotropic", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994Normalized";
             d.anisotropic = true;
         }),
            madeAs<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(), nullptr },
        { "GGX, coloured, a GGX model ignores a Phong variant", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994Colored";
             d.variant = L"Phong1975";
             d.normalized = false;
         }),
            madeAs<GGXBrdfModelSmithFSchlick<float, 1, 1>>(), nullptr },
        { "energy preservation with only a diffuse tabulated item", with([](Description& d) {
             // The specular item stays unset; the diffuse one alone selects the policy for the
             // whole class.
             d.fresnelVariant = L"Schlick1994Colored";
             d.variant = L"Ross2005";
             d.energyPreserving = true;
             d.diffuseEnergy = L"TabulatedAlbedos";
         }),
            madeAs<EPGGXBrdfModel<float, 1, TabulatedPolicy>>(), nullptr },
        { "energy preservation without variants: the analytic fits", with([](Description& d) {
             // Both items stay unset, so the flag alone is enough and EnergyPreservationDSPBR10 is
             // the policy taken by default.
             d.fresnelVariant = L"Schlick1994Colored";
             d.variant = L"Ross2005";
             d.energyPreserving = true;
         }),
            madeAs<EPGGXBrdfModel<float, 1, EnergyPreservationDSPBR10>>(), nullptr },
        { "energy preservation, Kulla-Conty, separable, normalised", with([](Description& d) {
             // The variant is unset, so the geometry is the separable GeometrySmithGGX; Ross2005
             // would ask for the height-correlated one. The arguments 0, 1, 0 are isotropic,
             // normalised and coloured.
             d.fresnelVariant = L"Schlick1994Normalized";
             d.energyPreserving = true;
             d.specularEnergy = L"KullaConty2017";
             d.anisotropic = true;
         }),
            madeAs<GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, GeometrySmithGGX<float>, 0,
                1, 0, EnergyPreservationKullaConty1, 1>>(),
            nullptr },
        { "energy preservation with sheen", with([](Description& d) {
             // This name asks for coloured and normalised Fresnel at once, so the normalised
             // argument is 1. The energy-preserving rows above with Schlick1994Colored get a class
             // that is not normalised.
             d.fresnelVariant = L"Schlick1994ColoredNoSeparateF0";
             d.variant = L"Ross2005";
             d.energyPreserving = true;
             d.sheenModel = L"Charlie";
         }),
            madeAs<CharlieSheenEPGGXBrdfModel<float, 1, 1, EnergyPreservationDSPBR10>>(), nullptr },
        { "energy preservation, simple Fresnel", with([](Description& d) {
             d.fresnelVariant = L"SimpleFresnel";
             d.energyPreserving = true;
         }),
            rejected, "Unknown or unsupported EP-GGX variant!" },
        { "height-correlated", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994Normalized";
             d.variant = L"Ross2005";
         }),
            madeAs<GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 1, 0>>(), nullptr },
        { "Charlie sheen", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994";
             d.sheenModel = L"Charlie";
             d.anisotropic = true;
         }),
            madeAs<CharlieSheenGGXBrdfModelSmithFSchlick<float, 0, 0>>(), nullptr },
        { "a sheen model outside the table", with([](Description& d) {
             // The unknown name has to pass through the decoding in info and be refused only by
             // createModel.
             d.fresnelVariant = L"Schlick1994";
             d.sheenModel = L"Velvet";
         }),
            rejected, general },
        { "GGX without Fresnel", with([](Description& d) { d.fresnel = false; }), rejected,
            "GGX BRDF model require Fresnel enabled!" },
        { "a coloured Fresnel name counts also without Fresnel", with([](Description& d) {
             // The next row is the same description without the Fresnel name, and it succeeds. So
             // the name alone causes the refusal, whether or not Fresnel is switched on.
             d.kind = L"Ward";
             d.variant = L"Ward1992";
             d.anisotropic = true;
             d.anisotropyVariant = L"Covariance";
             d.fresnel = false;
             d.fresnelVariant = L"Schlick1994Colored";
         }),
            rejected,
            "Colored Fresnel (Schlick1994Colored) is currently only supported by GGX models!" },
        { "Ward, covariance, no Fresnel", with([](Description& d) {
             // Covariance selects form 2, the one with three lobe parameters. The last argument is
             // 1 although Fresnel is off: the class without a Fresnel term is the one that counts
             // as normalised.
             d.kind = L"Ward";
             d.variant = L"Ward1992";
             d.anisotropic = true;
             d.anisotropyVariant = L"Covariance";
             d.fresnel = false;
         }),
            madeAs<Ward92BrdfModel<float, 2, 0, 1>>(), nullptr },
        { "Ward, two widths, normalised Schlick", with([](Description& d) {
             d.kind = L"Ward";
             d.variant = L"VRay";
             d.anisotropic = true;
             d.fresnelVariant = L"Schlick1994Normalized";
         }),
            madeAs<WardVRayBrdfModel<float, 1, 1, 1>>(), nullptr },
        { "Ward, not normalised", with([](Description& d) {
             d.kind = L"Ward";
             d.variant = L"Ward1992";
             d.normalized = false;
             d.fresnel = false;
         }),
            rejected, general },
        { "Phong with coloured Fresnel", with([](Description& d) {
             // Both the Fresnel name and the lobe count 0 are unacceptable here. The expected text
             // is the one about colour, so that check has to run before the one on the number of
             // lobes.
             d.kind = L"Phong";
             d.fresnelVariant = L"Schlick1994Colored";
             d.lobes = 0;
         }),
            rejected,
            "Colored Fresnel (Schlick1994Colored) is currently only supported by GGX models!" },
        { "Phong, normalised", with([](Description& d) {
             d.kind = L"Phong";
             d.variant = L"Phong1975";
             d.fresnel = false;
         }),
            madeAs<PhongNormalizedBrdfModel<float>>(), nullptr },
        { "Blinn-Phong, anisotropic Ashikhmin", with([](Description& d) {
             // Ashikhmin2000 has a class template with a shape argument, and the flag picks 0. The
             // next row asks the same of VRay, whose class has no such argument, and is refused.
             d.kind = L"BlinnPhong";
             d.variant = L"Ashikhmin2000";
             d.fresnel = false;
             d.anisotropic = true;
         }),
            madeAs<BlinnPhongNormalizedASBrdfModel<float, 0>>(), nullptr },
        { "Blinn-Phong, anisotropic VRay", with([](Description& d) {
             d.kind = L"BlinnPhong";
             d.variant = L"VRay";
             d.fresnel = false;
             d.anisotropic = true;
         }),
            rejected, general },
        { "Cook-Torrance, full term, anisotropic", with([](Description& d) {
             // Fresnel is on but its variant is unset, which selects the full term instead of a
             // Schlick form.
             d.kind = L"CookTorrance";
             d.anisotropic = true;
         }),
            madeAs<CookTorranceBrdfModelClassic<float, 1, 0>>(), nullptr },
        { "five lobes", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994";
             d.lobes = 5;
         }),
            rejected, "Multi-lobe GGX BRDF model only supports up to 4 lobes!" },
        { "three lobes with energy preservation", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994";
             d.lobes = 3;
             d.energyPreserving = true;
         }),
            rejected,
            "Multi-lobe GGX BRDF model does not yet support neither energy-preserving nor "
            "height-correlated (Ross2005) variant!" },
        { "no lobes", with([](Description& d) { d.lobes = 0; }), rejected,
            "Invalid number of specular lobes!" },
        { "three normalised anisotropic lobes", with([](Description& d) {
             d.fresnelVariant = L"Schlick1994Normalized";
             d.lobes = 3;
             d.anisotropic = true;
         }),
            madeAs<GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 3>>(), nullptr },
        { "two Ward lobes", with([](Description& d) {
             d.kind = L"Ward";
             d.lobes = 2;
         }),
            rejected, "Unknown or unsupported multi-lobe BRDF model or variant!" },
        { "two lobes without Fresnel", with([](Description& d) {
             d.lobes = 2;
             d.fresnel = false;
         }),
            rejected, "Multi-lobe GGX BRDF model requires Fresnel parameter!" },
        { "two coloured lobes", with([](Description& d) {
             // One coloured lobe is possible, two are not: the multi-lobe classes take only the
             // shape and the number of lobes as arguments.
             d.lobes = 2;
             d.fresnelVariant = L"Schlick1994Colored";
         }),
            rejected, "Unsupported multi-lobe GGX BRDF model variant!" },
        { "a kind outside the table", with([](Description& d) { d.kind = L"Lambert"; }), rejected,
            general },
        { "no kind", with([](Description& d) { d.kind = L""; }), rejected, general },
        { "Gaussian", with([](Description& d) {
             d.kind = L"Gaussian";
             d.anisotropic = true;
         }),
            madeAs<GaussianBrdfModel<float, 0>>(), nullptr },
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built outside the try block, so a name that already threw while being decoded would fail
        // the test instead of counting as the expected refusal.
        const BrdfModelInfo info = c.description.info();
        if (c.message) {
            try {
                info.createModel();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), c.message);
            }
            continue;
        }
        const std::unique_ptr<Model> model = info.createModel();
        // The pointer is dereferenced next, so it has to be non-null. On a polymorphic object
        // typeid then gives the class really made, not the base class the pointer is declared
        // with.
        ASSERT_TRUE(model);
        EXPECT_EQ(std::type_index(typeid(*model)), c.made);
    }
}

TEST(BrdfModelFactory, ConstructorsSetTheFresnelRange)
{
    Description d;
    d.kind = L"CookTorrance";
    const auto model = d.info().createModel();
    // The bounds are read on the concrete class, so the base pointer is cast, and a non-null
    // result also confirms which class was made. The cast pointer refers to the object owned by
    // model and is valid only as long as that lives.
    const auto* classic
        = dynamic_cast<const CookTorranceBrdfModelClassic<float, 1, 1>*>(model.get());
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->getFresnelBounds().f0Min, 1.0f);
    EXPECT_EQ(classic->getFresnelBounds().f0Max, 5.0f);
    EXPECT_EQ(classic->getInitialUserF0(), -1.0f);
}

TEST(BrdfModelFactory, Gaussian2WrapsTheOriginalModel)
{
    struct ParameterCase {
        int gaussParams;
        bool logged;
    };
    // A wrong number of Gaussian parameters is logged but does not stop the factory: both passes
    // must give a wrapper with 28 channels, and only the pass with 4 has an error text.
    for (const ParameterCase& c : { ParameterCase { 2, false }, ParameterCase { 4, true } }) {
        SCOPED_TRACE(c.gaussParams);
        BrdfModelInfo info = with([](Description& d) {
            d.kind = L"Gaussian2";
            d.originalKind = L"GGX";
            d.fresnelVariant = L"Schlick1994";
        }).info();
        info.numGaussParams = c.gaussParams;
        info.numGaussLobes = 3;
        // Four theta and two integral angles with three lobes are the sizes for which the
        // classification test also expects 28 channels around an isotropic model.
        info.gaussThetaAngles = { 0.1f, 0.2f, 0.3f, 0.4f };
        info.integralThetaAngles = { 0.5f, 0.6f };
        // Has to exist before createModel runs to catch its messages. It is made anew in each
        // pass, so each comparison has its own capture.
        lumf::test::LogCapture log;
        const auto model = info.createModel();
        ASSERT_TRUE(dynamic_cast<Gaussian2BrdfModelWrapper<float>*>(model.get()));
        EXPECT_EQ(model->getNumChannels(32), 28);
        EXPECT_EQ(model->getNumSpecularLobeParameters(), 1) << "the wrapped isotropic GGX";
        const std::vector<std::wstring> expected = c.logged
            ? std::vector<std::wstring> { L"BrdfModelInfo: Incorrect number of Gauss params for "
                                          L"Gaussian2 model!" }
            : std::vector<std::wstring> {};
        // The whole list is compared, so an additional error also fails the pass; for 2 parameters
        // the list has to be empty.
        EXPECT_EQ(log.texts(base::logging::Severity::error), expected);
    }

    // GGX without Fresnel is refused on its own, and asking for it inside the wrapper must fail as
    // well. Only the exception type is checked here, not its text.
    BrdfModelInfo unsupported = with([](Description& d) {
        d.kind = L"Gaussian2";
        d.originalKind = L"GGX";
        d.fresnel = false;
    }).info();
    EXPECT_THROW(unsupported.createModel(), std::runtime_error);
}

} // namespace
} // namespace MIRAVEL::brdf

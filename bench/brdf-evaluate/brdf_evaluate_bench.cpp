// Times `evaluate` of factory-made GGX models over random direction pairs
// (isotropic separable, height-correlated, anisotropic, Kulla-Conty energy
// preservation; Charlie sheen through evaluateBrdfModel), and of the Ward,
// Cook-Torrance and Phong families, and prints the
// evaluations per second of each, and for the isotropic separable model the
// ratio to a plain scalar loop of the same closed form (Lambert + GGX D G
// Schlick), built with the same flags (target: at most 1.5).
//
// Usage: brdf-evaluate-bench [pairs]   (default 1000000)

#include <BenchTiming.h>

#include <miravel/brdf/BrdfModelEvaluation.h>
#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <functional>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using MIRAVEL::brdf::BrdfModelInfo;
using Model = MIRAVEL::brdf::LambertBasedBrdfModel<float>;

constexpr float pi = 3.14159265f;
const float normal[3] = { 0.0f, 0.0f, 1.0f };

/// Pairs of unit directions above the horizon, three floats each.
struct Pairs {
    std::vector<float> lights, views;
};

// Draws all lights first and then all views from one generator, so the two directions of a pair
// are independent. The fixed seed gives a rerun of the program the same pairs.
Pairs randomPairs(std::size_t count)
{
    std::mt19937 random(11);
    // The lower bound keeps every pair on the full path of closedForm: the view cosine is at least
    // 0.02, and so is the half vector's, since its z sum is at least 0.04 and its length at most
    // 2. Neither falls under the cut-off there, so no pair is cheaper than another.
    std::uniform_real_distribution<float> cosine(0.02f, 1.0f);
    std::uniform_real_distribution<float> azimuth(0.0f, 2.0f * pi);
    Pairs pairs;
    for (auto* list : { &pairs.lights, &pairs.views }) {
        list->reserve(3 * count);
        for (std::size_t i = 0; i < count; ++i) {
            const float c = cosine(random);
            // Makes the direction unit length: the squares of s and c add up to 1.
            const float s = std::sqrt(1.0f - c * c);
            const float phi = azimuth(random);
            // Direction i starts at element 3 * i, which the per-pair loops in main rely on.
            list->insert(list->end(), { s * std::cos(phi), s * std::sin(phi), c });
        }
    }
    return pairs;
}

// Fills the description from which createModel() makes a model. It covers only what the GGX cases
// share; callers set energy preservation or sheen on the returned copy.
BrdfModelInfo ggx(const wchar_t* fresnel, const wchar_t* variant, bool anisotropic)
{
    BrdfModelInfo info;
    info.modelKind = MIRAVEL::decode::SpecularVariant(std::wstring(L"GGX"));
    info.fresnel = true;
    info.fresnelVariant = MIRAVEL::decode::FresnelVariant(std::wstring(fresnel));
    info.variant = MIRAVEL::decode::BrdfModelVariant(std::wstring(variant));
    info.anisotropic = anisotropic;
    return info;
}

/// The isotropic separable closed form: Lambert plus D G Schlick / (4 c_v).
float closedForm(
    const float* l, const float* v, float alpha, float diffuse, float specular, float f0)
{
    // A light below the horizon counts as cosine 0, which removes the diffuse term here and the
    // specular one through g1(cl) at the end.
    const float cl = std::max(l[2], 0.0f);
    const float cv = v[2];
    float value = diffuse * cl * 0.31830987f;
    // The specular term divides by cv, so grazing views return with the diffuse part alone.
    if (cv < 0.008726535f)
        return value;
    float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (float& c : h)
        c /= length;
    // The normal is the z axis, so the cosine between half vector and normal is simply the z
    // component.
    const float nh = h[2];
    const float vh = h[0] * v[0] + h[1] * v[1] + h[2] * v[2];
    if (nh < 0.008726535f || vh < 0.0f)
        return value;
    const float a2 = alpha * alpha;
    const float x = nh * nh;
    // k * k / a2 below is the GGX distribution without its constant factor. At nh = 1 the
    // denominator shrinks to a2, so k is 1 and the peak is 1 / a2, about 11.1 for alpha 0.3.
    const float k = a2 / (x * a2 + 1.0f - x);
    // The shadowing of one direction: 1 at c = 1, falling to 0 at c = 0. The separable form
    // multiplies the values for view and light.
    const auto g1 = [a2](float c) { return 2.0f * c / (c + std::sqrt(c * c * (1.0f - a2) + a2)); };
    // Schlick's weight is the fifth power of m: with f0 = 0.04 and vh = 0.5 it is 0.03125, and the
    // Fresnel value becomes 0.07.
    const float m = 1.0f - std::max(vh, 0.0f);
    const float fresnel = m * m * m * m * m * (1.0f - f0) + f0;
    // Divides by cv but not by cl, because the result already includes the light's cosine, as the
    // diffuse term does.
    return value + 0.25f / cv * 0.31830987f * k * k / a2 * g1(cv) * g1(cl) * fresnel * specular;
}

// A volatile write counts as a visible effect, so storing one result after each run keeps the
// timed loops from being removed.
volatile float sink = 0.0f;

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const Pairs pairs = randomPairs(count);
    std::vector<float> out(count);
    const float fresnel[] = { 0.04f };
    const float diffuse = 0.5f;
    const float specular = 1.0f;

    struct Case {
        const char* name;
        BrdfModelInfo info;
        // Only the pointer reaches evaluate, without a length, so the number of values has to suit
        // the model: two for the anisotropic case, one for the others.
        std::vector<float> lobe;
    };
    // Built apart from the table because energy preservation needs both the flag and the variant,
    // which ggx() does not take.
    BrdfModelInfo kullaConty = ggx(L"Schlick1994Colored", L"Ross2005", false);
    kullaConty.energyPreserving = true;
    kullaConty.specularEnergyPreservationVariant
        = MIRAVEL::decode::EnergyPreservationVariant(std::wstring(L"KullaConty2017"));
    // The isotropic separable case has to stay first, since the loop below keeps the first time
    // for the final ratio. Its lobe of 0.3 must also match the alpha given to closedForm.
    const Case cases[] = {
        { "isotropic separable", ggx(L"Schlick1994", L"", false), { 0.3f } },
        { "height-correlated", ggx(L"Schlick1994", L"Ross2005", false), { 0.3f } },
        { "anisotropic", ggx(L"Schlick1994", L"", true), { 0.2f, 0.4f } },
        { "Kulla-Conty", kullaConty, { 0.3f } },
    };
    double separableSeconds = 0.0;
    for (const Case& c : cases) {
        const std::unique_ptr<Model> model = c.info.createModel();
        // The model is created outside the timed part, and one call evaluates all pairs as a
        // batch.
        const double seconds = ov::bench::bestSeconds(5, [&] {
            model->evaluate(normal, 0.3f, diffuse, specular, c.lobe.data(), fresnel,
                pairs.lights.data(), pairs.views.data(), out.data(), count);
            sink = out[count / 2];
        });
        // Zero marks that nothing is stored yet, so only the first case sets the value.
        if (separableSeconds == 0.0)
            separableSeconds = seconds;
        std::printf("%-22s %12.0f evaluations/s\n", c.name, double(count) / seconds);
    }

    // The other families, made directly: the factory has no further choice
    // for them that changes their evaluation.
    struct FamilyCase {
        const char* name;
        // Called when the entry's turn comes, so only one model of this list exists at a time.
        std::function<std::unique_ptr<Model>()> make;
        std::vector<float> lobe;
    };
    using namespace MIRAVEL::brdf;
    const FamilyCase families[] = {
        { "Ward92", [] { return std::make_unique<Ward92BrdfModel<float, 0, 1, 0>>(); }, { 0.3f } },
        { "WardBalanced10 pair",
            [] { return std::make_unique<WardBalanced10BrdfModel<float, 1, 1, 0>>(); },
            { 0.2f, 0.4f } },
        { "Cook-Torrance",
            [] { return std::make_unique<CookTorranceBrdfModelFSchlick<float, 1, 1>>(); },
            { 0.3f } },
        { "Blinn-Phong", [] { return std::make_unique<BlinnPhongNormalizedBrdfModel<float>>(); },
            { 5.0f } },
        { "Phong", [] { return std::make_unique<PhongCosineLobe93BrdfModel<float>>(); }, { 5.0f } },
    };
    for (const FamilyCase& c : families) {
        const std::unique_ptr<Model> model = c.make();
        const double seconds = ov::bench::bestSeconds(5, [&] {
            model->evaluate(normal, 0.3f, diffuse, specular, c.lobe.data(), fresnel,
                pairs.lights.data(), pairs.views.data(), out.data(), count);
            sink = out[count / 2];
        });
        std::printf("%-22s %12.0f evaluations/s\n", c.name, double(count) / seconds);
    }

    // Starts from the isotropic separable description and adds the sheen flag with its two
    // variants.
    BrdfModelInfo sheenInfo = ggx(L"Schlick1994", L"", false);
    sheenInfo.hasSheenModel = true;
    sheenInfo.sheenModel = MIRAVEL::decode::SheenVariant(std::wstring(L"Charlie"));
    sheenInfo.sheenVariant = MIRAVEL::decode::SheenBrdfModelVariant(std::wstring(L"Estevez2017"));
    const std::unique_ptr<Model> sheen = sheenInfo.createModel();
    const float lobe = 0.3f;
    const float sheenColor = 0.8f;
    const float sheenRoughness = 0.4f;
    // Here each pair is a call of its own with a count of 1, so the rate includes the cost of the
    // call and does not compare directly with the batched rates above.
    const double sheenSeconds = ov::bench::bestSeconds(5, [&] {
        for (std::size_t i = 0; i < count; ++i)
            MIRAVEL::brdf::evaluateBrdfModel(*sheen, &out[i], 1, normal, 0.0f, &diffuse, &specular,
                &lobe, fresnel, &pairs.lights[3 * i], &pairs.views[3 * i], 1.0f, &sheenColor,
                &sheenRoughness);
        sink = out[count / 2];
    });
    std::printf("%-22s %12.0f evaluations/s\n", "Charlie sheen", double(count) / sheenSeconds);

    // Uses the same pairs, roughness, colours and Fresnel value as the first case, so the ratio
    // compares two ways of computing one closed form.
    const double plainSeconds = ov::bench::bestSeconds(5, [&] {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = closedForm(
                &pairs.lights[3 * i], &pairs.views[3 * i], 0.3f, diffuse, specular, fresnel[0]);
        sink = out[count / 2];
    });
    std::printf("%-22s %12.0f evaluations/s\n", "plain closed form", double(count) / plainSeconds);
    // Both times cover the same number of pairs, so their quotient is the cost per evaluation:
    // 0.030 s against 0.020 s prints 1.50.
    std::printf("isotropic separable / plain closed form: %.2f (target at most 1.5)\n",
        separableSeconds / plainSeconds);
    return 0;
}

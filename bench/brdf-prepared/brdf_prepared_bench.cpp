// Times the prepared evaluation of BRDF models against their ordinary
// evaluation, per parameter set: for each of G random geometries the
// prepared path fills its cache once and evaluates P parameter sets from it;
// the ordinary path evaluates every geometry with every parameter set.
// Prints ns per parameter set of both and their ratio (target: prepared at
// least 2x faster) for normalised isotropic GGX and the Ward forms 0 and 1.
//
// Usage: brdf-prepared-bench [geometries] [parameter sets]   (default 2000 500)

#include <BenchTiming.h>

#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using Model = MIRAVEL::brdf::LambertBasedBrdfModel<float>;

constexpr float pi = 3.14159265f;

struct Geometry {
    float n[3], l[3], v[3];
    float phi, scale;
};

// One choice of material values, applied to every geometry. The two lobe values leave room for
// models that read a pair.
struct ParameterSet {
    float diffuse, specular, f0;
    float lobe[2];
};

// Writes a unit direction into the three floats at d. The cosine starts at 0.05, so the direction
// stays clear of the horizon.
void randomDirection(std::mt19937& random, float* d)
{
    std::uniform_real_distribution<float> cosine(0.05f, 1.0f);
    std::uniform_real_distribution<float> azimuth(0.0f, 2.0f * pi);
    const float c = cosine(random);
    const float s = std::sqrt(1.0f - c * c);
    const float phi = azimuth(random);
    d[0] = s * std::cos(phi);
    d[1] = s * std::sin(phi);
    d[2] = c;
}

// The fixed seed makes a rerun measure the same geometries; the parameter sets below have a seed
// of their own, so changing one count leaves the other list as it was.
std::vector<Geometry> randomGeometries(std::size_t count)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Geometry> geometries(count);
    for (Geometry& g : geometries) {
        g.n[0] = 0.0f;
        g.n[1] = 0.0f;
        g.n[2] = 1.0f;
        randomDirection(random, g.l);
        randomDirection(random, g.v);
        g.phi = 2.0f * pi * unit(random);
        g.scale = 1.0f;
    }
    return geometries;
}

std::vector<ParameterSet> randomParameterSets(std::size_t count)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<ParameterSet> sets(count);
    // Braced values are evaluated from left to right, so the draws have a fixed order. The offsets
    // keep f0 and the lobes above zero: a draw of 0.5 gives f0 = 0.27 and a lobe value of 0.30.
    for (ParameterSet& p : sets)
        p = { unit(random), unit(random), 0.02f + 0.5f * unit(random),
            { 0.05f + 0.5f * unit(random), 0.05f + 0.5f * unit(random) } };
    return sets;
}

// Runs both paths over the same geometries and sets in the same nesting, so that they differ only
// in how a value is computed.
void compare(const char* name, const Model& model, const std::vector<Geometry>& geometries,
    const std::vector<ParameterSet>& sets)
{
    // The model gives the size in bytes while the cache is counted in floats: 64 bytes would make
    // 16 elements. The one buffer serves all geometries in turn.
    std::vector<float> cache(std::size_t(model.getEvaluationDataSize()) / sizeof(float));
    volatile float sink = 0.0f;
    const auto prepared = [&] {
        float sum = 0.0f;
        for (const Geometry& g : geometries) {
            // Has to run before the inner loop, whose calls read this geometry's data from the
            // cache; the next geometry overwrites it. Its cost is shared by all sets, so with 500
            // sets each carries 1/500 of it.
            model.prepareEvaluationData(g.n, g.phi, g.scale, g.l, g.v, cache.data());
            for (const ParameterSet& p : sets) {
                float result = 0.0f;
                // The sum takes the returned value; result is only handed over and not read
                // afterwards.
                sum += model.evaluatePrepared(
                    result, p.diffuse, p.specular, p.lobe, &p.f0, cache.data());
            }
        }
        // The volatile write makes the sum count as used, so the loops are not optimised away.
        sink = sum;
    };
    const auto ordinary = [&] {
        float sum = 0.0f;
        for (const Geometry& g : geometries)
            for (const ParameterSet& p : sets) {
                float out = 0.0f;
                // One pair per call, with everything that depends on the geometry passed again for
                // each set; this repetition is what the prepared path avoids.
                model.evaluate(g.n, g.phi, p.diffuse, p.specular, p.lobe, &p.f0, g.l, g.v, &out, 1);
                sum += out;
            }
        sink = sum;
    };
    const auto [preparedSeconds, ordinarySeconds]
        = ov::bench::bestOfAlternating(3, prepared, ordinary);
    // Each path computes one value per geometry and set: 2000 x 500 gives a million, so 0.02 s is
    // printed as 20 ns.
    const double evaluations = double(geometries.size()) * double(sets.size());
    std::printf("%-28s prepared %7.2f ns   ordinary %7.2f ns   ordinary / prepared %5.2f\n", name,
        1e9 * preparedSeconds / evaluations, 1e9 * ordinarySeconds / evaluations,
        ordinarySeconds / preparedSeconds);
    (void)sink;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t geometryCount = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const std::size_t setCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
    const auto geometries = randomGeometries(geometryCount);
    const auto sets = randomParameterSets(setCount);
    std::printf("%zu geometries x %zu parameter sets, ns per parameter set and geometry\n",
        geometryCount, setCount);
    // The models are temporaries that live until the call returns, which is enough because compare
    // keeps no reference. All rows share the same inputs and can be read against each other.
    compare("normalised isotropic GGX",
        MIRAVEL::brdf::GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>(), geometries, sets);
    compare("Ward92 form 0", MIRAVEL::brdf::Ward92BrdfModel<float, 0, 1, 0>(), geometries, sets);
    compare("WardDuer06 form 1", MIRAVEL::brdf::WardDuer06BrdfModel<float, 1, 1, 0>(), geometries,
        sets);
    compare("WardBalanced10 form 1", MIRAVEL::brdf::WardBalanced10BrdfModel<float, 1, 1, 0>(),
        geometries, sets);
    return 0;
}

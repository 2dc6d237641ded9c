/*
 * Fills a texture with integrals of the specular lobe, per texel and view angle.
 * precomputeLobeIntegrals reads the Fresnel inputs, may replace the given clusters with bins of
 * Fresnel reflectance, and finds the width range of each cluster. A parallel loop over the angles
 * then builds one table per cluster, on the first texel that needs it, and looks up the other
 * texels by width. Labels and centroids must be final before clusterWidths runs, since both it and
 * the loop rely on them.
 */
#include "LobeIntegralPasses.h"

#include <miravel/fitting/LobeTables.h>
#include <miravel/utils/GuardedParallelFor.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <omp.h>
#include <optional>
#include <unordered_map>

namespace MIRAVEL::fitting::gaussian {

namespace {

using Texture = utils::Texture<float>;

// A resource per texel at the output size, or its uniform value.
struct PerTexelInput {
    std::optional<Texture> texture;
    std::vector<float> values;

    // A uniform value answers for every position, so callers need not know which form the input
    // has.
    const float* at(std::uint64_t x, std::uint64_t y) const
    {
        return texture ? texture->texel(x, y, 0) : values.data();
    }
    std::size_t channels() const { return texture ? texture->getChannels() : values.size(); }
};

// Reads a resource as a texture scaled to the size of the lobe texture, or as one value. A texture
// with a single texel on this level, or one that cannot be converted, takes the second way.
PerTexelInput readInput(
    const lumf::resource::Resource& resource, const LobeIntegralInputs& in, std::uint64_t channels)
{
    PerTexelInput input;
    if (resource.isTexture && resource.getWidth(in.level) * resource.getHeight(in.level) >= 2) {
        Texture texture;
        const ov::ImageDimensions dims { in.lobes.getWidth(), in.lobes.getHeight(), 1, channels };
        const Texture* converted = resource.toTexture(
            &texture, lumf::ImageOrigin(), in.level, true, dims, in.sizeMM, nullptr, true);
        if (converted) {
            // toTexture may return a texture other than the local one; that one is not ours to
            // move from, so it is copied.
            input.texture = converted == &texture ? std::move(texture) : *converted;
            return input;
        }
    }
    // Zeros first, so that channels which getValues does not write still have a defined value.
    input.values.assign(std::size_t(channels), 0.0f);
    resource.getValues(input.values.data(), input.values.size(), 0.5f, 0.5f, lumf::ImageOrigin(),
        in.level, false, false, 0);
    return input;
}

float f0FromIor(float ior)
{
    // Reflectance at normal incidence against air: an index of 1.5 gives 0.2 * 0.2 = 0.04.
    return ((ior - 1.0f) / (ior + 1.0f)) * ((ior - 1.0f) / (ior + 1.0f));
}

int fresnelBin(float f0)
{
    // The bin falls as f0 rises, and bins are narrow at low f0, where the result changes fastest
    // relative to its size: f0 = 1 gives bin 0, 0.5 gives bin 1 and 0.04 gives bin 27.
    return int(std::floor(std::pow(1.0108784f / (f0 + 0.010878444f), 1.1111112f) - 1.0f + 0.5f));
}

float smoothstepAbove(float alpha)
{
    // 0 up to a width of 0.1 and 1 from 0.2 on, with 0.5 at 0.15, so the grazing part fades in
    // without a step.
    const float s = std::clamp((alpha - 0.1f) / 0.1f, 0.0f, 1.0f);
    return (3.0f - 2.0f * s) * s * s;
}

// Per cluster: the width range and, for anisotropic pairs, the widths a, b.
struct ClusterWidths {
    std::vector<LobeWidthRange> ranges;
    std::vector<float> widthA;
    std::vector<float> widthB;
};

// Finds for each cluster the range its tables must span and, for pairs, one representative pair of
// widths a <= b. Labels are used as indices unchecked, so they must lie in 0 to clusterCount - 1.
ClusterWidths clusterWidths(
    const LobeIntegralInputs& in, const LobeClusters& clusters, int clusterCount)
{
    ClusterWidths widths;
    // Starts with lo above hi, so the first texel sets both for widths within 0 to 1. A cluster
    // without texels keeps this inverted range.
    widths.ranges.assign(std::size_t(clusterCount), LobeWidthRange { 1.0f, 0.0f });
    const Texture& lobes = in.lobes;
    const std::size_t texels = lobes.getWidth() * lobes.getHeight();
    const float* values = lobes.getData();
    // One cluster of single widths needs neither labels nor centroids.
    if (clusterCount == 1 && !in.anisotropicPair) {
        const auto [lo, hi] = std::minmax_element(values, values + texels);
        widths.ranges[0] = { *lo, *hi };
        return widths;
    }
    std::vector<float> minRatio;
    if (in.anisotropicPair) {
        widths.widthA.resize(std::size_t(clusterCount));
        widths.widthB.resize(std::size_t(clusterCount));
        minRatio.assign(std::size_t(clusterCount), 1.0f);
        for (std::size_t c = 0; c < std::size_t(clusterCount); ++c) {
            const float cx = 2 * c < clusters.centroids.size() ? clusters.centroids[2 * c] : 0.0f;
            const float cy
                = 2 * c + 1 < clusters.centroids.size() ? clusters.centroids[2 * c + 1] : 0.0f;
            widths.widthA[c] = std::min(cx, cy);
            // When the narrow width is practically 0 the wide one is set equal to it, here and per
            // texel below, so that no ratio is taken against 0.
            widths.widthB[c] = std::min(cx, cy) > FLT_EPSILON ? std::max(cx, cy) : std::min(cx, cy);
        }
    }
    const int* labels = clusters.labels.getData();
    for (std::size_t i = 0; i < texels; ++i) {
        const std::size_t c = clusterCount >= 2 ? std::size_t(labels[i]) : 0;
        LobeWidthRange& range = widths.ranges[c];
        if (in.anisotropicPair) {
            const float p = std::min(values[2 * i], values[2 * i + 1]);
            const float q = p > FLT_EPSILON ? std::max(values[2 * i], values[2 * i + 1]) : p;
            const float ratio = p == q ? 1.0f : p / q;
            minRatio[c] = std::min(minRatio[c], ratio);
            // Lowers a until it covers the most elongated texels. With the centroid (0.2, 0.4), a
            // texel (0.1, 0.4) has ratio 0.25 and gives max(0.1, 0.25 * 0.4) = 0.1, so a drops
            // from 0.2 to 0.1.
            widths.widthA[c] = std::min(widths.widthA[c], std::max(p, ratio * widths.widthB[c]));
            range.lo = std::min(range.lo, p);
            range.hi = std::max(range.hi, q);
        } else {
            range.lo = std::min(range.lo, values[i]);
            range.hi = std::max(range.hi, values[i]);
        }
    }
    // Needs the final a, minRatio and hi, hence a pass of its own. In the example above b becomes
    // min(0.4, 0.1 / 0.25) = 0.4. minRatio is positive because widths near 0 were given ratio 1.
    if (in.anisotropicPair)
        for (std::size_t c = 0; c < std::size_t(clusterCount); ++c)
            widths.widthB[c] = std::min(widths.ranges[c].hi, widths.widthA[c] / minRatio[c]);
    return widths;
}

struct Entry {
    IsotropicAlbedoEntry isotropicAlbedo;
    AnisotropicAlbedoEntry anisotropicAlbedo;
    IsotropicScaleBiasEntry isotropicScaleBias;
    AnisotropicScaleBiasEntry anisotropicScaleBias;
};

} // namespace

void precomputeLobeIntegrals(const LobeIntegralInputs& in, LobeClusters& clusters,
    Texture& integral, const FittingLoop& loop)
{
    const std::uint64_t width = in.lobes.getWidth();
    const std::uint64_t height = in.lobes.getHeight();
    const LobeResourceSet& resources = in.resources;

    // Fresnel input and its range.
    std::optional<Texture> fresnelTexture;
    // Without a Fresnel resource the reflectance is 1 throughout.
    float f0Lo = 1.0f, f0Hi = 1.0f;
    if (resources.fresnel) {
        PerTexelInput fresnel
            = readInput(*resources.fresnel, in, std::uint64_t(in.fresnelParameters));
        if (fresnel.texture) {
            float* values = fresnel.texture->getData();
            const std::size_t count = fresnel.texture->getElementCount();
            // Converted in place, so from here on fresnelTexture holds reflectances whichever form
            // the resource had.
            if (resources.fresnelIsIor)
                std::transform(values, values + count, values, f0FromIor);
            const auto [lo, hi] = std::minmax_element(values, values + count);
            f0Lo = *lo;
            f0Hi = *hi;
            fresnelTexture = std::move(fresnel.texture);
        } else {
            const float f = fresnel.values.empty() ? 1.0f : fresnel.values[0];
            f0Lo = f0Hi = resources.fresnelIsIor ? f0FromIor(f) : f;
        }
    }
    // The highest f0 has the lowest bin, so binHi is what has to be subtracted to make labels
    // start at 0. A range from 0.04 to 0.5 covers bins 27 down to 1, which makes 27 bins.
    const int binHi = fresnelBin(f0Hi);
    const int fresnelBins = std::abs(fresnelBin(f0Lo) - binHi) + 1;
    int clusterCount = clusters.valid ? clusters.count : 1;

    // Fresnel bins replace the clusters.
    if (fresnelTexture && fresnelBins >= 2) {
        clusterCount = fresnelBins;
        clusters.labels.resize({ width, height, 1, 1 });
        std::vector<double> sums(2 * std::size_t(fresnelBins), 0.0);
        std::vector<int> counts(std::size_t(fresnelBins), 0);
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x) {
                const int bin = fresnelBin(*fresnelTexture->texel(x, y, 0)) - binHi;
                clusters.labels(x, y, 0, 0) = bin;
                if (in.anisotropicPair) {
                    sums[2 * std::size_t(bin)] += in.lobes(x, y, 0, 0);
                    sums[2 * std::size_t(bin) + 1] += in.lobes(x, y, 0, 1);
                    ++counts[std::size_t(bin)];
                }
            }
        // clusterWidths starts pairs from the centroids, so they have to be rebuilt to match the
        // new labels. Bins without texels keep a centroid of 0.
        if (in.anisotropicPair) {
            clusters.centroids.assign(sums.size(), 0.0f);
            for (std::size_t b = 0; b < counts.size(); ++b)
                if (counts[b] > 0)
                    for (std::size_t c = 0; c < 2; ++c)
                        clusters.centroids[2 * b + c] = float(sums[2 * b + c] / counts[b]);
        }
    }
    const ClusterWidths widths = clusterWidths(in, clusters, clusterCount);

    PerTexelInput colour;
    PerTexelInput averageScale;
    if (in.coloured) {
        if (resources.fresnelColor)
            colour
                = readInput(*resources.fresnelColor, in, resources.fresnelColor->getNumChannels());
        else
            colour.values = { 1.0f };
        if (resources.fresnelAverageScale)
            averageScale = readInput(*resources.fresnelAverageScale, in, 1);
        else
            averageScale.values = { 1.0f };
    }

    // Values per angle: two for single widths and four for pairs. Angle k starts at channel
    // perAngle * k.
    const std::size_t perAngle = in.anisotropicPair ? 4 : 2;
    const std::size_t angles = in.angles.size();
    integral.resize({ width, height, 1, perAngle * angles });
    const int threads = std::max(1, std::min(omp_get_max_threads(), int(angles)));
    // Rounded up so that the chunks cover all angles: 10 angles on 4 threads give chunks of 3.
    const int chunk = int((angles + std::size_t(threads) - 1) / std::size_t(threads));
    // Taken only now, because the resize for the Fresnel bins may have moved the data.
    const int* labels = clusters.labels.getData();

    // Each iteration has its own cache and writes only the channels of its own angle, so the
    // threads need no lock. A cancelled run returns early and leaves the rest of integral
    // unfilled.
    utils::guardedParallelFor(
        std::int64_t(angles), "Integral Precomputation", chunk, [&](std::int64_t k, int thread) {
            if (loop.cancelled.load())
                return;
            const double theta = double(in.angles[std::size_t(k)]);
            const double view[3] = { std::sin(theta), 0.0, std::cos(theta) };
            std::unordered_map<int, Entry> cache;
            cache.reserve(std::size_t(clusterCount));
            for (std::uint64_t y = 0; y < height; ++y) {
                for (std::uint64_t x = 0; x < width; ++x) {
                    if (loop.cancelled.load())
                        return;
                    const int c = clusterCount >= 2 ? labels[y * width + x] : 0;
                    const LobeWidthRange& range = widths.ranges[std::size_t(c)];
                    const float f0 = fresnelTexture ? *fresnelTexture->texel(x, y, 0) : f0Lo;
                    const float* alpha = in.lobes.texel(x, y, 0);
                    float f0Coloured = f0;
                    float t = 1.0f;
                    if (in.coloured) {
                        const float* values = colour.at(x, y);
                        const std::size_t n = colour.channels();
                        const float m = n == 0 ? 0.0f : *std::max_element(values, values + n);
                        // The strongest colour channel stands for the whole colour. f0 is
                        // multiplied in only when the Fresnel term is not normalized.
                        f0Coloured = in.normalizedFresnel ? m : m * f0;
                        t = *averageScale.at(x, y);
                    }
                    // isNew is true for the first texel of a cluster in row order. That texel's
                    // f0, and in coloured runs its f0Coloured and t, go into the table; later
                    // texels of the cluster differ only by their widths.
                    auto [slot, isNew] = cache.try_emplace(c);
                    Entry& entry = slot->second;
                    const float a = in.anisotropicPair ? widths.widthA[std::size_t(c)] : 0.0f;
                    const float b = in.anisotropicPair ? widths.widthB[std::size_t(c)] : 0.0f;
                    const double s = lobeTableStep(range);
                    float* out = integral.texel(x, y, 0) + perAngle * std::size_t(k);
                    if (!in.coloured && !in.anisotropicPair) {
                        IsotropicAlbedoEntry& e = entry.isotropicAlbedo;
                        if (isNew)
                            buildIsotropicAlbedoEntry(
                                e, view, f0, range, in.separable, in.normalizedFresnel);
                        const float albedo = evaluateQuadraticRecord(e.albedo, alpha[0], range);
                        float grazing = 0.0f;
                        // Splits the albedo into two parts that add up to it again. The limit
                        // keeps the grazing part from exceeding the albedo, so the remainder does
                        // not go below 0. Up to a width of 0.1 the weight is 0 and the lookup can
                        // be skipped.
                        if (e.hasGrazing && alpha[0] > 0.1f)
                            grazing = std::min(albedo,
                                smoothstepAbove(alpha[0])
                                    * evaluateQuadraticRecord(e.grazing, alpha[0], range));
                        out[0] = albedo - grazing;
                        out[1] = grazing;
                    } else if (!in.coloured) {
                        AnisotropicAlbedoEntry& e = entry.anisotropicAlbedo;
                        if (isNew) {
                            // Decided before the records are built, because later texels of the
                            // cluster rely on the stored flag to know whether a grazing record
                            // exists.
                            e.hasGrazing = hasGrazingRecord(in.separable, range, view[2]);
                            buildAnisotropicAlbedoRecord(e.albedo, s, view, f0, range, a, b,
                                in.separable, in.normalizedFresnel);
                            if (e.hasGrazing)
                                buildAnisotropicGrazingRecord(
                                    e.grazing, s, view, f0, range, a, b, in.normalizedFresnel);
                        }
                        const auto [a1, a2]
                            = lookupAnisotropicRecord(e.albedo, alpha[0], alpha[1], range);
                        float d1 = 0.0f, d2 = 0.0f;
                        // The narrower width alone sets the weight, so both values of the pair
                        // fade in together.
                        const float narrow = std::min(alpha[0], alpha[1]);
                        if (e.hasGrazing && narrow > 0.1f) {
                            const auto [g1, g2]
                                = lookupAnisotropicRecord(e.grazing, alpha[0], alpha[1], range);
                            const float w = smoothstepAbove(narrow);
                            d1 = std::min(a1, w * g1);
                            d2 = std::min(a2, w * g2);
                        }
                        // The two remainders come first, then the two grazing parts, in step with
                        // the order of the single-width case.
                        out[0] = a1 - d1;
                        out[1] = a2 - d2;
                        out[2] = d1;
                        out[3] = d2;
                    } else if (!in.anisotropicPair) {
                        IsotropicScaleBiasEntry& e = entry.isotropicScaleBias;
                        if (isNew)
                            buildIsotropicScaleBiasEntry(
                                e, view, f0Coloured, range, in.separable, true, t);
                        out[0] = evaluateQuadraticRecord(e.scale, alpha[0], range);
                        out[1] = evaluateQuadraticRecord(e.bias, alpha[0], range);
                    } else {
                        AnisotropicScaleBiasEntry& e = entry.anisotropicScaleBias;
                        if (isNew) {
                            buildAnisotropicScaleRecord(
                                e.scale, s, view, f0Coloured, range, a, b, t, in.separable, true);
                            buildAnisotropicBiasRecord(
                                e.bias, s, view, f0Coloured, range, a, b, t, in.separable, true);
                        }
                        const auto [s1, s2]
                            = lookupAnisotropicRecord(e.scale, alpha[0], alpha[1], range);
                        const auto [b1, b2]
                            = lookupAnisotropicRecord(e.bias, alpha[0], alpha[1], range);
                        // Both scales come before both biases; a reader of the texture must follow
                        // this order.
                        out[0] = s1;
                        out[1] = s2;
                        out[2] = b1;
                        out[3] = b2;
                    }
                }
                // Finished rows plus finished angles over the chunk size: halfway through the
                // second of 3 angles gives (0.5 + 1) / 3 = 0.5. The cap keeps the value below 1
                // from within the loop.
                loop.report(thread,
                    std::min(0.99, (double(y + 1) / double(height) + double(k)) / double(chunk)));
            }
        });
}

} // namespace MIRAVEL::fitting::gaussian

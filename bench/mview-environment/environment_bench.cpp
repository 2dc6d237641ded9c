// On a 4096 x 2048 x 3 environment picture:
// - extractEnvironmentLights for 16 lights, whole (target under 1 s);
// - its colour pass against a loop that gives every pixel to the light of
//   the largest dot product over the 16 directions (target at most 1.5x);
// - its luminance and summed-area passes against a memcpy of the picture
//   (target at most 4x);
// - the prefiltered Gaussian chain computed from nothing against the same
//   chain read from its cache files (the ratio is printed).
// Usage: mview-environment-bench [cache folder, default: a new folder in /tmp]

#include <BenchTiming.h>

#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/EnvironmentLights.h>

#include <miravel/utils/Texture.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace MIRAVEL;
using namespace MIRAVEL::mview;

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A sky brighter towards the pole with a few small bright suns.
utils::Texture<float> environment(std::uint64_t width, std::uint64_t height)
{
    utils::Texture<float> picture(width, height, 1, 3);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x) {
            const float sky = 0.2f + float(height - y) / float(height);
            for (std::uint64_t c = 0; c < 3; ++c)
                picture(x, y, 0, c) = sky * (0.8f + 0.1f * float(c));
        }
    for (std::uint64_t sun = 0; sun < 5; ++sun)
        for (std::uint64_t y = 0; y < 8; ++y)
            for (std::uint64_t x = 0; x < 8; ++x)
                for (std::uint64_t c = 0; c < 3; ++c)
                    picture(sun * 800 + 100 + x, sun * 300 + 200 + y, 0, c) = 500.0f;
    return picture;
}

/// The colour pass without a tree: per pixel the largest of the dot
/// products with every direction.
void largestDotProductLoop(EnvironmentLightRecord& record, const utils::Texture<float>& picture)
{
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    const std::uint64_t channels = picture.getChannels();
    record.colors.assign(record.count, std::vector<float>(channels, 0.0f));
    record.solidAngles.assign(record.count, 0.0f);
    const double columnStep = 2.0 * kPi / double(width);
    const double rowStep = kPi / double(height);
    for (std::uint64_t i = 0; i < width; ++i) {
        const double phi = double(i) * columnStep;
        for (std::uint64_t j = 0; j < height; ++j) {
            const double theta = double(j) * rowStep;
            const float d[3] = { float(std::sin(theta) * std::cos(phi)),
                float(std::sin(phi) * std::sin(theta)), float(std::cos(theta)) };
            std::size_t best = 0;
            float largest = -2.0f;
            for (std::size_t k = 0; k < record.count; ++k) {
                const auto& l = record.directions[k];
                const float dot = d[0] * l[0] + d[1] * l[1] + d[2] * l[2];
                if (dot > largest) {
                    largest = dot;
                    best = k;
                }
            }
            const auto omega = float(std::sin(theta) * columnStep * rowStep);
            const float* pixel = &picture(i, j, 0, 0);
            for (std::uint64_t c = 0; c < channels; ++c)
                record.colors[best][c] += omega * pixel[c];
            record.solidAngles[best] += omega;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const utils::Texture<float> picture = environment(4096, 2048);
    constexpr int kRepetitions = 3;

    EnvironmentLightRecord record;
    const double whole = ov::bench::bestSeconds(
        kRepetitions, [&] { extractEnvironmentLights(record, picture, 16, nullptr); });
    std::printf("extractEnvironmentLights, 16 lights: %.3f s (target < 1 s)\n", whole);

    EnvironmentLightRecord tree = record;
    EnvironmentLightRecord loop = record;
    const auto [treeSeconds, loopSeconds] = ov::bench::bestOfAlternating(
        kRepetitions, [&] { gatherLightColors(tree, picture); },
        [&] { largestDotProductLoop(loop, picture); });
    std::printf(
        "colour pass: %.3f s, largest-dot-product loop: %.3f s, ratio %.2f (target <= 1.5)\n",
        treeSeconds, loopSeconds, treeSeconds / loopSeconds);

    std::vector<float> copy(picture.getElementCount());
    std::vector<float> weighted;
    std::vector<float> table;
    const auto [passSeconds, copySeconds] = ov::bench::bestOfAlternating(
        kRepetitions,
        [&] {
            weighted = luminanceWeightedPicture(picture);
            table = summedAreaTable(weighted, picture.getWidth(), picture.getHeight());
        },
        [&] { std::memcpy(copy.data(), picture.getData(), copy.size() * sizeof(float)); });
    std::printf("luminance and summed-area passes: %.4f s, memcpy of the picture: %.4f s, "
                "ratio %.2f (target <= 4)\n",
        passSeconds, copySeconds, passSeconds / copySeconds);

    std::filesystem::path folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "envbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return 1;
        folder = pattern;
    }
    const std::filesystem::path base = folder / "bench.hdr.0000000000000000";
    CubeMapBase holder(0.125f);
    holder.setLatLong(picture);
    CubeMapBase chain(0.125f);
    chain.removePrefilteredCache(CubeMapBase::GaussianChain, base);
    const double computed = ov::bench::bestSeconds(1, [&] {
        auto pyramid = holder.createLatLongPyramid();
        chain.prefilterEnvironment(*pyramid, CubeMapBase::GaussianChain, base, false, nullptr);
    });
    const double cached = ov::bench::bestSeconds(kRepetitions, [&] {
        auto pyramid = holder.createLatLongPyramid();
        chain.prefilterEnvironment(*pyramid, CubeMapBase::GaussianChain, base, false, nullptr);
    });
    std::printf("Gaussian chain from nothing: %.3f s, from its cache files: %.3f s, ratio %.1f\n",
        computed, cached, computed / cached);
    chain.removePrefilteredCache(CubeMapBase::GaussianChain, base);
    if (argc <= 1)
        std::filesystem::remove_all(folder);
    return 0;
}

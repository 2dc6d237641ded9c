// 1. Loading a 1024 x 1024 SVBRDF of 12 floats per texel (anisotropic Ward,
//    three channels) against fread of the whole file into fresh memory.
//    Target: at least half the speed of fread.
// 2. evaluateDirections of a three-channel Ward92 file at every texel against
//    a plain loop of the same formula over the same texels. Target: at most
//    2 times the loop.
// Prints seconds and both ratios.
#include <miravel/legacy/SvbrdfDecoder.h>

#include <BenchTiming.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using MIRAVEL::legacy::btfdecode::svbrdf;

constexpr float pi = 3.14159265358979f;

template <typename T> void put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

/// An SVBRDF of width x height texels of the model with `lobe` parameters
/// each, three channels, no shadow model; returns the texel floats.
std::vector<float> writeSvbrdf(const std::filesystem::path& path, std::uint32_t width,
    std::uint32_t height, std::uint32_t model, const std::vector<float>& lobe)
{
    std::ofstream out(path, std::ios::binary);
    out << "!SVBRDFR";
    put<std::uint32_t>(out, 272);
    put<std::uint32_t>(out, 3);
    const std::string texts(240, '\0');
    out.write(texts.data(), std::streamsize(texts.size()));
    for (float value : { 9.752381f, 1.0f, 1.0f, 1.0f })
        put(out, value);
    put<std::uint32_t>(out, 0); // reserved word
    put<std::uint32_t>(out, 0); // XML length
    put<std::uint32_t>(out, 1); // one view with one light
    put(out, 0.0f);
    put(out, 0.0f);
    put<std::uint32_t>(out, 1);
    put(out, 0.0f);
    put(out, 0.0f);
    put(out, width);
    put(out, height);
    put<std::uint32_t>(out, 0); // records
    put<std::uint32_t>(out, ((3u << 16) | model) - 6u);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> tilt(-0.2f, 0.2f);
    std::uniform_real_distribution<float> colour(0.1f, 0.6f);
    const std::size_t floats = 9 + lobe.size();
    std::vector<float> texels(std::size_t(width) * height * floats);
    for (std::size_t t = 0; t < std::size_t(width) * height; ++t) {
        float* texel = texels.data() + t * floats;
        const float x = tilt(random);
        const float y = tilt(random);
        const float length = std::sqrt(x * x + y * y + 1.0f);
        texel[0] = x / length;
        texel[1] = y / length;
        texel[2] = 1.0f / length;
        for (int k = 3; k < 9; ++k)
            texel[k] = colour(random);
        std::copy(lobe.begin(), lobe.end(), texel + 9);
    }
    out.write(reinterpret_cast<const char*>(texels.data()),
        std::streamsize(texels.size() * sizeof(float)));
    return texels;
}

float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// Three-channel Ward92 written out: diffuse c / pi plus specular times the
/// normalised lobe, per texel of 10 floats.
float plainWard92(const std::vector<float>& texels, const float* view, const float* light)
{
    float total = 0.0f;
    const float h[3] = { view[0] + light[0], view[1] + light[1], view[2] + light[2] };
    for (std::size_t t = 0; t < texels.size() / 10; ++t) {
        const float* texel = texels.data() + t * 10;
        const float c = std::max(0.0f, dot(texel, light));
        const float alpha2 = texel[9] * texel[9];
        const float nh = dot(texel, h);
        float lobe = 0.0f;
        if (nh > 0.0f) {
            const float e = std::exp((1.0f - dot(h, h) / (nh * nh)) / alpha2);
            lobe = e * 0.25f * std::sqrt(c / std::max(dot(texel, view), 0.1f)) / (pi * alpha2);
        }
        for (int k = 0; k < 3; ++k)
            total += texel[3 + k] * c / pi + texel[6 + k] * lobe;
    }
    return total;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path large = folder / "legacy-bench-large.svbrdf";
    const std::filesystem::path ward = folder / "legacy-bench-ward92.svbrdf";
    volatile float sink = 0.0f;

    writeSvbrdf(large, 1024, 1024, 10, { 0.2f, 0.01f, 0.3f });
    const auto fileSize = std::filesystem::file_size(large);
    const auto [loadSeconds, freadSeconds] = ov::bench::bestOfAlternating(
        3,
        [&] {
            svbrdf decoder;
            if (!decoder.load(large.wstring(), 0, nullptr))
                std::fprintf(stderr, "cannot load %s\n", large.c_str());
        },
        [&] {
            const std::unique_ptr<char[]> bytes(new char[fileSize]);
            std::FILE* file = std::fopen(large.c_str(), "rb");
            if (file) {
                const std::size_t got = std::fread(bytes.get(), 1, fileSize, file);
                std::fclose(file);
                sink = sink + float(got & 1u);
            }
        });
    std::printf("loading an SVBRDF of %.0f MB: %.3f s; fread: %.3f s; speed relative to fread "
                "%.0f %% (target >= 50 %%)\n",
        double(fileSize) / 1e6, loadSeconds, freadSeconds, 100.0 * freadSeconds / loadSeconds);

    const std::uint32_t side = 512;
    const std::vector<float> texels = writeSvbrdf(ward, side, side, 6, { 0.2f });
    svbrdf decoder;
    if (!decoder.load(ward.wstring(), 0, nullptr)) {
        std::fprintf(stderr, "cannot load %s\n", ward.c_str());
        return 1;
    }
    const float view[3] = { 0.1f, 0.05f, 0.99373f };
    const float light[3] = { -0.1f, 0.1f, 0.98990f };
    const auto [decoderSeconds, loopSeconds] = ov::bench::bestOfAlternating(
        5,
        [&] {
            float total = 0.0f;
            for (std::uint32_t row = 0; row < side; ++row)
                for (std::uint32_t column = 0; column < side; ++column) {
                    // v runs downwards: row r lies at v = -r / height.
                    const float position[2]
                        = { float(column) / float(side), -float(row) / float(side) };
                    float colour[3];
                    decoder.evaluateDirections(colour, nullptr, view, light, position, false);
                    total += colour[0] + colour[1] + colour[2];
                }
            sink = sink + total;
        },
        [&] { sink = sink + plainWard92(texels, view, light); });
    std::printf("Ward92 at %u x %u texels: evaluateDirections %.3f s; plain loop %.3f s; ratio "
                "%.2f (target <= 2)\n",
        side, side, decoderSeconds, loopSeconds, decoderSeconds / loopSeconds);
    std::filesystem::remove(large);
    std::filesystem::remove(ward);
    return 0;
}

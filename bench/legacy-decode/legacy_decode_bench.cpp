// 1. computeAverageBrdfTable (16 x 16 x 32 x 16 cells, half vectors, 128
//    positions) on a synthetic DFMF with Yc = 36 against a kernel doing the
//    same count of the same work: per evaluation nine direction pairs of
//    36 + 4 + 4 half-to-float products. Target: at most 2 times the kernel.
// 2. Loading a DFMF of about 200 MB against fread of the whole file into
//    memory. Target: at least half the speed of fread.
// Prints seconds and ratios. The argument "load" runs the second part only.
#include <miravel/legacy/AverageBrdfTable.h>
#include <miravel/legacy/DecoderT.h>
#include <miravel/legacy/DfmfReader.h>

#include <BenchTiming.h>

#include <ov/image/Half.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using MIRAVEL::legacy::btfdecode::DecoderT;
using MIRAVEL::legacy::btfdecode::dfmf;

template <typename T> void put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

/// A DFMF file of width x height texels with `components` per band, 13 view
/// and 13 light directions, colour model 1.
void writeDfmf(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
    std::uint32_t components)
{
    std::vector<std::pair<float, float>> directions { { 0.0f, 0.0f } };
    for (float theta : { 0.6f, 1.2f })
        for (int k = 0; k < 6; ++k)
            directions.push_back({ theta, float(k) * 1.0471976f + (theta > 1.0f ? 0.3f : 0.0f) });
    std::ofstream out(path, std::ios::binary);
    out << "!DFMF08FCR";
    put<std::uint32_t>(out, 272);
    put<std::uint32_t>(out, 3);
    const std::string texts(240, '\0');
    out.write(texts.data(), std::streamsize(texts.size()));
    for (float value : { 9.752381f, 1.0f, 1.0f, 1.0f })
        put(out, value);
    put<std::uint32_t>(out, 0);
    put<std::uint32_t>(out, 0);
    put<std::uint32_t>(out, std::uint32_t(directions.size()));
    for (std::size_t v = 0; v < directions.size(); ++v) {
        put(out, directions[v].first);
        put(out, directions[v].second);
        put<std::uint32_t>(out, v == 0 ? std::uint32_t(directions.size()) : 0);
        if (v == 0)
            for (const auto& [theta, phi] : directions) {
                put(out, theta);
                put(out, phi);
            }
    }
    put(out, width);
    put(out, height);
    put<std::uint32_t>(out, 0);
    put(out, components);
    put<std::uint32_t>(out, 1);
    const std::string colourExtra(48, '\0');
    out.write(colourExtra.data(), 48);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 0.3f);
    const std::uint64_t pairs = directions.size() * directions.size();
    std::vector<std::uint16_t> row;
    for (int band = 0; band < 3; ++band) {
        put<std::uint8_t>(out, 2);
        put(out, components);
        put<std::uint32_t>(out, std::uint32_t(pairs));
        put<std::uint32_t>(out, width * height);
        const std::uint64_t rows
            = components + (pairs + std::uint64_t(width) * height) * components;
        // One row of random halves repeated keeps writing fast.
        row.resize(4096 * components);
        for (std::uint16_t& bits : row)
            bits = Imath::half(value(random)).bits();
        for (std::uint64_t written = 0; written < rows;) {
            const std::uint64_t count = std::min<std::uint64_t>(row.size(), rows - written);
            out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(count * 2));
            written += count;
        }
    }
}

/// What computeAverageBrdfTable cannot do without: per evaluation nine
/// direction pairs of the three bands' half-float dot products.
float dotProductKernel(const dfmf& reader, std::uint64_t evaluations)
{
    const std::uint64_t texels = std::uint64_t(reader.header.width) * reader.header.height;
    const std::uint64_t pairs = reader.blocks[0].rowsA;
    const std::uint32_t counts[3]
        = { reader.renderComponentsY, reader.renderComponentsU, reader.renderComponentsV };
    float total = 0.0f;
    for (std::uint64_t e = 0; e < evaluations; ++e) {
        // As the table: 128 surface positions, one after the other.
        const std::uint64_t texel = (e / (evaluations / 128) * 2654435761u) % texels;
        float sum = 0.0f;
        for (std::uint64_t vertex = 0; vertex < 9; ++vertex) {
            const std::uint64_t pair = (e + vertex * 17) % pairs;
            for (int band = 0; band < 3; ++band)
                sum += reader.blocks[band].dot(pair, texel, counts[band]);
        }
        total += sum;
    }
    return total;
}

/// Cells of the 16 x 16 x 32 x 16 half-vector table whose light lies above
/// the horizon: only these are evaluated.
std::uint64_t cellsAboveTheHorizon()
{
    constexpr float pi = 3.14159265358979323846f;
    std::uint64_t count = 0;
    for (int j = 0; j < 16; ++j)
        for (int l = 0; l < 16; ++l) {
            const float thetaOut = (float(j) + 0.5f) / 16.0f * (pi / 2.0f);
            const float phiOut = (float(l) + 0.5f) / 16.0f * 2.0f * pi;
            const float view[3] = { std::sin(thetaOut) * std::cos(phiOut),
                std::sin(thetaOut) * std::sin(phiOut), std::cos(thetaOut) };
            for (int p = 0; p < 16; ++p)
                for (int q = 0; q < 32; ++q) {
                    float phi = (float(p) + 0.5f) / 16.0f * 2.0f * pi + phiOut;
                    if (phi > 2.0f * pi)
                        phi -= 2.0f * pi;
                    const float theta = std::acos((float(q) + 0.5f) / 32.0f);
                    float h[3] = { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                        std::cos(theta) };
                    float c = h[0] * view[0] + h[1] * view[1] + h[2] * view[2];
                    if (c < 0.0f) {
                        for (float& x : h)
                            x = -x;
                        c = -c;
                    }
                    if (2.0f * c * h[2] - view[2] > 0.0f)
                        ++count;
                }
        }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    // "load" runs the second comparison only.
    const bool loadOnly = argc > 1 && std::string(argv[1]) == "load";
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path small = folder / "legacy-bench-small.dfmf";
    const std::filesystem::path large = folder / "legacy-bench-large.dfmf";

    writeDfmf(small, 64, 64, 36);
    DecoderT<dfmf> decoder;
    if (!decoder.load(small.wstring(), 0, nullptr)) {
        std::fprintf(stderr, "cannot load %s\n", small.c_str());
        return 1;
    }
    MIRAVEL::utils::FloatTable table;
    volatile float sink = 0.0f;
    if (!loadOnly) {
        const std::uint64_t evaluations = 128 * cellsAboveTheHorizon();
        const auto [tableSeconds, kernelSeconds] = ov::bench::bestOfAlternating(
            1,
            [&] {
                table = MIRAVEL::utils::FloatTable();
                MIRAVEL::legacy::btfdecode::computeAverageBrdfTable(
                    decoder, table, 16, 16, 32, 16, true);
            },
            [&] { sink = sink + dotProductKernel(decoder.reader(), evaluations); });
        std::printf("average BRDF table, Yc = 36: %.3f s; dot-product kernel: %.3f s; ratio %.2f "
                    "(target <= 2)\n",
            tableSeconds, kernelSeconds, tableSeconds / kernelSeconds);
    }

    writeDfmf(large, 1024, 900, 36);
    const auto fileSize = std::filesystem::file_size(large);
    const auto [loadSeconds, freadSeconds] = ov::bench::bestOfAlternating(
        3,
        [&] {
            DecoderT<dfmf> big;
            if (!big.load(large.wstring(), 0, nullptr))
                std::fprintf(stderr, "cannot load %s\n", large.c_str());
        },
        [&] {
            // Fresh memory as the decoder gets it.
            const std::unique_ptr<char[]> bytes(new char[fileSize]);
            std::FILE* file = std::fopen(large.c_str(), "rb");
            if (file) {
                const std::size_t got = std::fread(bytes.get(), 1, fileSize, file);
                std::fclose(file);
                sink = sink + float(got & 1u);
            }
        });
    const double tableSetUp = ov::bench::bestSeconds(3, [&] {
        DecoderT<dfmf> tiny;
        tiny.load(small.wstring(), 0, nullptr);
    });
    std::printf("loading a DFMF of %.0f MB: %.3f s; fread: %.3f s; speed relative to fread %.0f %% "
                "(target >= 50 %%)\n",
        double(fileSize) / 1e6, loadSeconds, freadSeconds, 100.0 * freadSeconds / loadSeconds);
    std::printf("  of which the direction tables and a small file: %.3f s\n", tableSetUp);
    std::filesystem::remove(small);
    std::filesystem::remove(large);
    return 0;
}

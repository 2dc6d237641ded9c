// The factorised-BTF decoders' heavy paths:
// - the raw (Y, U, V) planes of one measured pair over a 1024 x 1024
//   material with 36 luminance components (evaluateAtMeasurementGeometry),
//   against OpenBLAS's sgemv over the same three matrices (target: at most
//   2 times its time);
// - the pre-interpolated angular texture of 36 components over 151 views and
//   151 lights (target: under 50 ms).
#include <miravel/decode/FactorizedBtfDecoders.h>

#include <BenchTiming.h>

#ifdef OV_BENCH_WITH_OPENBLAS
#include <cblas.h>
#endif

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using MIRAVEL::decode::DfmfCPU;
using MIRAVEL::utils::ScatteredDataInterpolator;

// Both factors hold one row of `rank` values per entry, packed without gaps. U is drawn before SxV
// from the shared engine, so the sizes and the order of the calls decide every later value.
lumf::PcaFactorMatrices randomChunk(
    std::uint64_t rowsU, std::uint64_t rowsSxV, std::uint64_t rank, std::mt19937& engine)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    lumf::PcaFactorMatrices chunk;
    chunk.rowsU = rowsU;
    chunk.rowsSxV = rowsSxV;
    chunk.rank = rank;
    chunk.matrixU.resize(rowsU * rank);
    chunk.matrixSxV.resize(rowsSxV * rank);
    for (float& v : chunk.matrixU)
        v = value(engine);
    for (float& v : chunk.matrixSxV)
        v = value(engine);
    return chunk;
}

void measuredPair(std::mt19937& engine)
{
    constexpr std::uint64_t texels = 1024 * 1024;
    // Each U has 4 rows, one per view and light pair (2 x 2), and the three chunks share the texel
    // count as their SxV rows.
    DfmfCPU decoder;
    decoder.numViews = 2;
    decoder.numLights = 2;
    decoder.chunks = { randomChunk(4, texels, 36, engine), randomChunk(4, texels, 4, engine),
        randomChunk(4, texels, 4, engine) };
    lumf::decoding::v1_9::detail::NamedParameters parameters;
    parameters["CameraID"] = 2;
    parameters["LampID"] = 1;
    // Zero-filled here, before either timing, so neither side pays for first touching the pages of
    // the output.
    std::vector<float> values(3 * texels);
    const double decoderSeconds = ov::bench::bestSeconds(
        5, [&] { decoder.evaluateAtMeasurementGeometry(values.data(), nullptr, parameters); });
    std::printf("measured pair, 1024^2 x 36 components: %.2f ms\n", 1e3 * decoderSeconds);
#ifdef OV_BENCH_WITH_OPENBLAS
    openblas_set_num_threads(1);
    // The row of U for the pair set above: ids count from 1 and the view is the slower index, so
    // (2 - 1) * 2 + (1 - 1) = 2.
    const std::uint64_t row = 2;
    const double blasSeconds = ov::bench::bestSeconds(5, [&] {
        for (int p = 0; p < 3; ++p) {
            const lumf::PcaFactorMatrices& chunk = decoder.chunks[std::size_t(p)];
            // Multiplies the texels x rank matrix by one row of U. The output starts at p with
            // stride 3, so texel t of plane p lands in values[3 * t + p]; beta 0 overwrites what
            // the decoder left there.
            cblas_sgemv(CblasRowMajor, CblasNoTrans, int(texels), int(chunk.rank), 1.0f,
                chunk.matrixSxV.data(), int(chunk.rank), chunk.matrixU.data() + row * chunk.rank, 1,
                0.0f, values.data() + p, 3);
        }
    });
    std::printf("OpenBLAS sgemv (one thread):           %.2f ms, ratio %.2f (target <= 2)\n",
        1e3 * blasSeconds, decoderSeconds / blasSeconds);
#endif
}

/// A table over `count` random directions.
ScatteredDataInterpolator randomTable(std::uint64_t count, std::mt19937& engine)
{
    std::uniform_real_distribution<float> unit(0.05f, 0.95f);
    std::vector<ScatteredDataInterpolator::Sample> points;
    while (points.size() < count) {
        const float u = unit(engine);
        const float v = unit(engine);
        // Keeps points inside a circle of radius sqrt(0.2), about 0.447, around the centre; the
        // square they are drawn from reaches 0.45 each way, so it just encloses the circle and
        // about three quarters of the draws pass.
        if ((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) < 0.2f)
            points.push_back({ u, v });
    }
    ScatteredDataInterpolator table;
    table.build(points, nullptr);
    return table;
}

void angularTexture(std::mt19937& engine)
{
    lumf::decoding::HemisphereLerpLUTData data;
    data.numViews = 151;
    data.numLights = 151;
    data.viewInterpolator = randomTable(data.numViews, engine);
    data.lightInterpolator = randomTable(data.numLights, engine);
    // One U row per view and light pair: 151 * 151 = 22801 rows of 36 values.
    const lumf::PcaFactorMatrices chunk
        = randomChunk(data.numViews * data.numLights, 4, 36, engine);
    const double seconds = ov::bench::bestSeconds(
        5, [&] { MIRAVEL::decode::buildPmapAngularTexture(chunk, 9, data); });
    std::printf("pmap angular texture, 151 x 151 x 36:  %.2f ms (target < 50)\n", 1e3 * seconds);
}

} // namespace

int main()
{
    // A fixed seed repeats the same data on each run; swapping the two calls below would change
    // the data of both.
    std::mt19937 engine(46);
    measuredPair(engine);
    angularTexture(engine);
    return 0;
}

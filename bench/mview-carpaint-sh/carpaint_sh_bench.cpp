// The car-paint material's SH table at 3 levels (10 view elevations, the
// upper half of 256 x 256 light directions each, projected per channel)
// against the same 327,680 direct BRDF evaluations of the paint alone.
// Prints both times and their ratio (target: at most 3).
// Usage: mview-carpaint-sh-bench [repetitions]

#include "../../miravel/legacy/tests/CarPaintFiles.h"

#include <BenchTiming.h>

#include <miravel/legacy/CarPaintReader.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/DecoderHandle.h>
#include <miravel/mview/CarpaintMaterial.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace MIRAVEL;

// Writes a generated car-paint file, decodes it once and shares that decoder between two
// workloads. The `table` lambda builds a material and its SH table through the handle, while
// `direct` calls the reader's BRDF in a plain loop over the directions. bestOfAlternating times
// the two in turn, and the two times and their quotient are printed. The handle has to outlive
// both lambdas, because `direct` uses a reference into its decoder.
int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::filesystem::path path
        = std::filesystem::temp_directory_path() / "mview-carpaint-sh-bench.cpa";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the decoder opens it.
    std::ofstream(path, std::ios::binary) << legacy::test::flakePaint();
    auto decoder = legacy::btfdecode::createDecoder(path.wstring(), 0, nullptr);
    // Removed before the null test, so the failing return leaves no file behind either.
    std::filesystem::remove(path);
    if (!decoder) {
        std::fprintf(stderr, "the car paint did not load\n");
        return 1;
    }
    // The importance sampler is no part of this measurement.
    decoder->metaData().brdfSampler = std::make_shared<utils::FactorizedBRDFSampler>();
    const auto handle = std::make_shared<legacy::btfdecode::DecoderHandle>(std::move(decoder));
    // A cast to a reference throws std::bad_cast if the decoder is of another type.
    const auto& reader
        = dynamic_cast<legacy::btfdecode::DecoderT<legacy::btfdecode::cpa>&>(handle->decoder())
              .reader();

    const auto table = [&] {
        // A new material per call, so no run can reuse the table of the one before.
        mview::CarpaintMaterial material;
        material.setDecoder(handle, path);
        material.updateSHTable(3);
    };
    float sink = 0.0f;
    const auto direct = [&] {
        constexpr float kPi = 3.1415927f;
        std::array<float, 3> value {};
        for (int i = 0; i < 10; ++i) {
            // Steps of 9 degrees from 0 to 81 (i = 9 gives 0.9 * 90), so the grazing view at 90
            // degrees is not reached.
            const float viewTheta = float(i) / 10.0f * 1.5707964f;
            const std::array<float, 3> view { std::sin(viewTheta), 0.0f, std::cos(viewTheta) };
            for (int t = 0; t < 128; ++t) {
                // Row centres: t = 0 gives about 0.35 degrees and t = 127 about 89.65, so the
                // light stays above the horizon.
                const float theta = (float(t) + 0.5f) / 256.0f * kPi;
                for (int p = 0; p < 256; ++p) {
                    const float phi = 2.0f * (float(p) + 0.5f) / 256.0f * kPi;
                    const std::array<float, 3> light { std::sin(theta) * std::cos(phi),
                        std::sin(theta) * std::sin(phi), std::cos(theta) };
                    reader.evaluateBaseBrdf(value.data(), view.data(), light.data(), nullptr);
                    // The sum is printed as a 0 or 1 flag at the end; without a use of the results
                    // the compiler could drop the evaluations.
                    sink += value[0];
                }
            }
        }
    };
    table();
    const auto [tableSeconds, directSeconds]
        = ov::bench::bestOfAlternating(repetitions, table, direct);
    std::printf("SH table at 3 levels:          %9.1f ms\n", 1e3 * tableSeconds);
    std::printf("327,680 direct evaluations:    %9.1f ms\n", 1e3 * directSeconds);
    std::printf("ratio:                         %9.2f (target <= 3)   [%g]\n",
        tableSeconds / directSeconds, double(sink > 0.0f));
    return 0;
}

// Times the multi-flux tables of a volume with tri-chromatic coefficients
// (31 wavelengths x 15 thicknesses = 465 engine runs, 13 x 13 x 15 texels)
// against 465 bare `compute` calls of one engine built the same way; the
// tables' overhead over the engine should stay at most 10 %.
//
// Usage: decode-multiflux-bench

#include <BenchTiming.h>

#include <miravel/decode/MultifluxTables.h>
#include <miravel/multiflux/Channels.h>
#include <miravel/multiflux/MultiFluxEngine.h>

#include <lumf/material/VolumetricLayer.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/UniformColor.h>

#include <cstdio>
#include <memory>
#include <vector>

int main()
{
    using lumf::resource::ColorSpec;
    lumf::VolumetricLayerParameters parameters;
    parameters.ior = 1.5;
    parameters.g = 0.3;
    parameters.sigmaA = lumf::resource::UniformColor(0.2f, 0.1f, 0.05f, ColorSpec::sRGB_E());
    parameters.sigmaS = lumf::resource::UniformColor(1.0f, 1.0f, 1.0f, ColorSpec::sRGB_E());

    MIRAVEL::decode::MultifluxData data;
    data.setVolumeParameters(parameters);
    const auto channels = std::make_shared<const MIRAVEL::multiflux::Channels>(parameters.ior);
    const auto engine = data.createEngine(channels);
    const std::vector<double> thicknesses = MIRAVEL::decode::logSpacedThicknesses(0.0, 15.0, 15);
    std::vector<double> out(engine->getNumOutputs());
    const auto [tables, bare] = ov::bench::bestOfAlternating(
        5, [&] { data.compute(nullptr); },
        [&] {
            for (const double thickness : thicknesses)
                for (std::size_t j = 0; j < data.wavelengths.size(); ++j)
                    engine->compute(double(data.absorption.values[j]),
                        double(data.scattering.values[j]), thickness, out.data());
        });
    std::printf("multi-flux tables (%zu engine runs): %.4f s; bare engine runs: %.4f s; "
                "overhead %.1f %% (target <= 10 %%)\n",
        thicknesses.size() * data.wavelengths.size(), tables, bare, 100.0 * (tables - bare) / bare);
    return 0;
}

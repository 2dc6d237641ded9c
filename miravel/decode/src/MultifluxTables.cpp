/*
 * Precomputes reflection and transmission of a volumetric material as XYZ tables over view
 * direction, light direction and thickness. setVolumeParameters must come first, as it supplies
 * the IOR, the phase parameter and the coefficient spectra that compute reads. compute then runs
 * the engine from createEngine once per thickness and wavelength, converts the spectra to XYZ,
 * weights them by direction and repairs the diagonal of the transmission. The angle table made on
 * the way maps a cosine to a fractional channel index for lookups in these tables.
 */
#include <miravel/decode/CoefficientSpectra.h>
#include <miravel/decode/MultifluxTables.h>

#include <miravel/multiflux/MultiFluxEngineImpl.h>
#include <miravel/utils/Progress.h>

#include <lumf/material/VolumetricLayer.h>
#include <lumf/resource/ColorSpec.h>

#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

constexpr int thicknessCount = 15;
constexpr double thicknessMax = 15.0;
// Two steps before the loop, one for each of the 15 thicknesses and two after it make 19, so this
// follows `thicknessCount`, as does the literal 18 in compute.
constexpr int progressSteps = 19;

void report(utils::ProgressListener* progress, int step)
{
    if (progress)
        progress->setProgress(double(step) / double(progressSteps));
}

} // namespace

std::shared_ptr<const multiflux::PhaseFunction> makeHenyeyGreensteinPhaseFunction(double g)
{
    // With g = 0 the formula below is 1 for any `mu`, so the isotropic function replaces the
    // expansion.
    if (g == 0.0)
        return std::make_shared<multiflux::IsotropicPhaseFunction>();
    return std::make_shared<multiflux::LegendrePhaseFunction>(
        [g](double mu) { return (1.0 - g * g) / std::pow(1.0 + g * g - 2.0 * g * mu, 1.5); });
}

// Returns the midpoints of n intervals whose ends are evenly spaced in log(x + 1); the added 1
// permits a = 0. For 0, 15 and 15 the ends are 16^(i/15) - 1, so the first interval, 0 to about
// 0.203, gives 0.101 and the last gives about 13.65. The limits themselves are not sampled, and n
// of 0 or less gives an empty list.
std::vector<double> logSpacedThicknesses(double a, double b, int n)
{
    std::vector<double> knots(std::size_t(std::max(n, 0)) + 1);
    for (int i = 0; i <= n; ++i) {
        const double f = double(i) / double(n);
        knots[std::size_t(i)]
            = std::exp((1.0 - f) * std::log(a + 1.0) + f * std::log(b + 1.0)) - 1.0;
    }
    std::vector<double> samples(std::size_t(std::max(n, 0)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = knots[i] + (knots[i + 1] - knots[i]) / 2.0;
    return samples;
}

double outsideDirectionWeight(const multiflux::Channels& channels, std::size_t k)
{
    const multiflux::Channel& band = channels.exteriorChannels[k];
    return band.solidAngle * band.muCenter;
}

utils::Texture<float> createAngleInterpolationTexture(const multiflux::Channels& channels)
{
    utils::Texture<float> table(ov::ImageDimensions { 1024, 1, 1, 4 });
    const auto n = std::int64_t(channels.exteriorChannels.size());
    const auto mu
        = [&](std::int64_t b) { return channels.exteriorChannels[std::size_t(b)].muCenter; };
    for (std::uint64_t i = 0; i < 1024; ++i) {
        const double u = double(i) / 1023.0;
        const auto index = std::int64_t(channels.findExteriorChannel(std::acos(u)));
        std::int64_t lower = index;
        std::int64_t upper = std::min<std::int64_t>(index + 1, n - 1);
        // Channel centres fall in cosine as the index grows, so a cosine above the centre lies
        // towards the previous channel. With centres 0.9 for channel 2 and 0.7 for channel 3, u =
        // 0.75 in channel 3 gives weight 0.75 and the entry 2.75.
        if (u > mu(index)) {
            lower = std::max<std::int64_t>(index - 1, 0);
            upper = index;
        }
        // Beyond the first or last centre both neighbours are the same channel; weight 0 avoids
        // dividing by zero there.
        const double weight = lower == upper
            ? 0.0
            : std::clamp((u - mu(lower)) / (mu(upper) - mu(lower)), 0.0, 1.0);
        table.texel(i, 0, 0)[0] = float(double(lower) + weight);
    }
    return table;
}

void convertImageColors(const utils::Texture<float>& source, utils::Texture<float>& destination,
    const ov::ColorTransform& transform)
{
    const std::size_t outputs = transform.getNumberOfOutputChannels();
    // Sizes the destination before the source is read, so the two must be different textures.
    destination.resize(
        ov::ImageDimensions { source.getWidth(), source.getHeight(), source.getDepth(), outputs });
    transform.apply(ov::StridedRange<const float*> { source.getData(), source.getChannels(),
                        source.getData() + source.getElementCount() },
        ov::StridedOpenRange<float*> { destination.getData(), outputs });
}

void MultifluxData::setVolumeParameters(const lumf::VolumetricLayerParameters& parameters)
{
    if (parameters.phaseFunction != "HenyeyGreenstein")
        throw std::runtime_error(
            "Rendering of volumetric materials only supports Henyey Greenstein phase function yet");
    // Filled as locals first, so a throw during the conversion leaves the earlier parameters
    // whole.
    ov::Spectrum a;
    ov::Spectrum s;
    spectralizeCoefficientPair(parameters.sigmaA, parameters.sigmaS, a, s);
    ior = parameters.ior;
    g = parameters.g;
    absorption = std::move(a);
    scattering = std::move(s);
    // compute uses one index for both spectra, so scattering needs a value for each wavelength of
    // absorption.
    wavelengths = absorption.wavelengths;
}

std::shared_ptr<multiflux::MultiFluxEngine> MultifluxData::createEngine(
    const std::shared_ptr<const multiflux::Channels>& channels) const
{
    const auto top = std::make_shared<multiflux::SmoothFresnelBoundary>(channels);
    const auto bottom = std::make_shared<multiflux::SmoothFresnelBoundary>(channels);
    const auto pickup = std::make_shared<multiflux::DirectionalPickup>(channels);
    multiflux::LayerSetup layer { top, bottom, {} };
    // One observation per exterior channel, in channel order: this order is what lets compute find
    // light direction l at offset l * directions.
    for (const multiflux::Channel& outside : channels->exteriorChannels) {
        auto illumination = std::make_shared<multiflux::DirectionalIllumination>(channels);
        illumination->setDirection(outside.thetaCenter);
        layer.observations.push_back({ pickup, illumination });
    }
    return std::make_shared<multiflux::MultiFluxEngineImpl>(channels, channels->refractiveIndex,
        makeHenyeyGreensteinPhaseFunction(g), std::vector<multiflux::LayerSetup> { layer });
}

void MultifluxData::compute(utils::ProgressListener* progress)
{
    const auto channels = std::make_shared<const multiflux::Channels>(ior);
    const std::size_t n = channels->exteriorChannels.size();
    const std::size_t directions = channels->channels.size();
    const std::shared_ptr<multiflux::MultiFluxEngine> engine = createEngine(channels);
    report(progress, 1);

    const std::vector<double> thicknesses = logSpacedThicknesses(0.0, thicknessMax, thicknessCount);
    angleInterpolation = createAngleInterpolationTexture(*channels);
    thicknessRange = { 0.0f, float(thicknessMax) };
    report(progress, 2);

    const std::size_t j = wavelengths.size();
    const ov::ImageDimensions spectralSize { n, n, std::uint64_t(thicknessCount), j };
    utils::Texture<float> spectralReflection(spectralSize);
    utils::Texture<float> spectralTransmission(spectralSize);
    // The buffer passed to the engine below has exactly this size, so a different count must stop
    // here.
    if (engine->getNumOutputs() != directions * n)
        throw std::runtime_error("Mismatch of mutliflux engine outputs and channel configuration");

    for (std::uint64_t z = 0; z < std::uint64_t(thicknessCount); ++z) {
        for (std::size_t w = 0; w < j; ++w) {
            std::vector<double> out(directions * n, 0.0);
            engine->compute(double(absorption.values[w]), double(scattering.values[w]),
                thicknesses[z], out.data());
            for (std::size_t l = 0; l < n; ++l)
                for (std::size_t v = 0; v < n; ++v) {
                    // The top fluxes come most grazing first: read them backwards.
                    spectralReflection.texel(v, l, z)[w] = float(out[l * directions + n - 1 - v]);
                    spectralTransmission.texel(v, l, z)[w] = float(out[l * directions + n + v]);
                }
        }
        report(progress, std::min(int(z) + 3, progressSteps));
    }

    const ov::ColorTransformPtr toXyz
        = lumf::resource::ColorSpec::XYZ_E()->makeTransformFromSpectral(
            Eigen::Map<const ov::VectorXf>(wavelengths.data(), Eigen::Index(j)), 1);
    if (!toXyz)
        throw std::runtime_error("No transform from the coefficient spectra into XYZ");
    convertImageColors(spectralReflection, reflection, *toXyz);
    convertImageColors(spectralTransmission, transmission, *toXyz);
    report(progress, 18);

    for (std::size_t v = 0; v < n; ++v)
        for (std::size_t l = 0; l < n; ++l) {
            const double wv = outsideDirectionWeight(*channels, v);
            const double f = channels->channels[v].reflectance;
            double a = 0.0;
            double b = 0.0;
            // Towards the horizon the cosine, and with it this divisor, nears zero; such views get
            // zero in both tables instead of a huge ratio.
            if (wv > double(1e-7f)) {
                const double ratio = outsideDirectionWeight(*channels, l) / wv;
                a = ratio * (1.0 - f);
                b = ratio * f;
            }
            for (std::uint64_t z = 0; z < std::uint64_t(thicknessCount); ++z)
                for (int c = 0; c < 3; ++c) {
                    reflection.texel(v, l, z)[c] = float(reflection.texel(v, l, z)[c] * a);
                    transmission.texel(v, l, z)[c] = float(transmission.texel(v, l, z)[c] * b);
                }
        }

    // Where view and light coincide the transmitted flux holds the unscattered
    // beam: its neighbours stand in for it.
    for (std::uint64_t z = 0; z < std::uint64_t(thicknessCount); ++z) {
        // Reads the neighbouring views for the same light. These lie off the diagonal, so entries
        // already replaced do not feed into later ones.
        for (std::size_t k = 1; k + 1 < n; ++k)
            for (int c = 0; c < 3; ++c)
                transmission.texel(k, k, z)[c]
                    = (transmission.texel(k + 1, k, z)[c] + transmission.texel(k - 1, k, z)[c])
                    / 2.0f;
        // The two corners have a neighbour on one side only and copy it, which needs at least two
        // exterior channels.
        std::copy_n(transmission.texel(1, 0, z), 3, transmission.texel(0, 0, z));
        std::copy_n(transmission.texel(n - 2, n - 1, z), 3, transmission.texel(n - 1, n - 1, z));
    }
    report(progress, progressSteps);
    // Set last, so a throw on the way leaves the flag as it was.
    computed = true;
}

} // namespace MIRAVEL::decode

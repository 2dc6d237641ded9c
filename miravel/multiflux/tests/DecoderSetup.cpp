/*
 * Assembles the layer that the engine tests share and builds engines from it. make() creates one
 * channel layout first, because the boundaries, pickup and illuminations all refer to it; engine()
 * then returns a new engine on each call, built from the same shared parts.
 */
#include "DecoderSetup.h"

#include <cmath>

namespace MIRAVEL::multiflux::test {

std::shared_ptr<const PhaseFunction> henyeyGreenstein(double g)
{
    // g is captured by value, so the callable does not depend on this function's argument staying
    // alive.
    return std::make_shared<LegendrePhaseFunction>(
        [g](double x) { return (1 - g * g) / std::pow(1 + g * g - 2 * g * x, 1.5); });
}

DecoderSetup DecoderSetup::make(double refractiveIndex, double asymmetry)
{
    DecoderSetup setup;
    setup.channels = std::make_shared<Channels>(refractiveIndex);
    setup.phaseFunction
        = asymmetry != 0 ? henyeyGreenstein(asymmetry) : std::make_shared<IsotropicPhaseFunction>();
    LayerSetup layer;
    layer.top = std::make_shared<SmoothFresnelBoundary>(setup.channels);
    layer.bottom = std::make_shared<SmoothFresnelBoundary>(setup.channels);
    // One pickup serves all observations, but each needs its own illumination because
    // setDirection() changes the object. Thirteen exterior channels therefore give thirteen
    // observations.
    const auto pickup = std::make_shared<DirectionalPickup>(setup.channels);
    for (const Channel& exterior : setup.channels->exteriorChannels) {
        auto illumination = std::make_shared<DirectionalIllumination>(setup.channels);
        illumination->setDirection(exterior.thetaCenter);
        layer.observations.push_back({ pickup, illumination });
    }
    setup.setups.push_back(layer);
    return setup;
}

std::shared_ptr<MultiFluxEngine> DecoderSetup::engine() const
{
    return std::make_shared<MultiFluxEngineImpl>(
        channels, channels->refractiveIndex, phaseFunction, setups);
}

} // namespace MIRAVEL::multiflux::test

#include <miravel/multiflux/Illumination.h>

namespace MIRAVEL::multiflux {

DirectionalIllumination::DirectionalIllumination(std::shared_ptr<const Channels> channelLayout)
    : Illumination(std::move(channelLayout))
    , incidentFlux(Eigen::VectorXd::Zero(static_cast<Eigen::Index>(channels->channels.size())))
{
}

void DirectionalIllumination::setDirection(double theta)
{
    const unsigned k = channels->findExteriorChannel(theta);
    incidentFlux.setZero();
    incidentFlux[k] = 1.0 - channels->channels[k].reflectance;
}

} // namespace MIRAVEL::multiflux

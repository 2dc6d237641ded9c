#include <miravel/multiflux/Illumination.h>

namespace MIRAVEL::multiflux {

DirectionalIllumination::DirectionalIllumination(std::shared_ptr<const Channels> channels)
    : Illumination(std::move(channels))
    , incidentFlux(
          Eigen::VectorXd::Zero(static_cast<Eigen::Index>(this->channels->channels.size())))
{
}

void DirectionalIllumination::setDirection(double theta)
{
    const unsigned k = channels->findExteriorChannel(theta);
    incidentFlux.setZero();
    incidentFlux[k] = 1.0 - channels->channels[k].reflectance;
}

} // namespace MIRAVEL::multiflux

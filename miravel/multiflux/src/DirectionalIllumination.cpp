/*
 * Models light from one exterior direction as flux in a single channel, reduced by that channel's
 * reflectance. Each new direction clears the previous one; 90 degrees selects a fully reflecting
 * channel, so no flux enters.
 */
#include <miravel/multiflux/Illumination.h>

namespace MIRAVEL::multiflux {

DirectionalIllumination::DirectionalIllumination(std::shared_ptr<const Channels> channelLayout)
    : Illumination(std::move(channelLayout))
    , m_incidentFlux(Eigen::VectorXd::Zero(static_cast<Eigen::Index>(m_channels->channels.size())))
{
}

void DirectionalIllumination::setDirection(double theta)
{
    const unsigned k = m_channels->findExteriorChannel(theta);
    m_incidentFlux.setZero();
    m_incidentFlux[k] = 1.0 - m_channels->channels[k].reflectance;
}

} // namespace MIRAVEL::multiflux

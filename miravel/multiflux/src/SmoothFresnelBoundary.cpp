/*
 * Fills the reflection matrix of a smooth surface: each channel in the first half of the layout
 * reflects only within its own band, by its stored reflectance.
 */
#include <miravel/multiflux/BoundaryCondition.h>

namespace MIRAVEL::multiflux {

SmoothFresnelBoundary::SmoothFresnelBoundary(std::shared_ptr<const Channels> channelLayout)
    : BoundaryCondition(std::move(channelLayout))
{
    const auto bands = static_cast<Eigen::Index>(m_channels->channels.size() / 2);
    m_reflectionMatrix = Eigen::MatrixXd::Zero(bands, bands);
    for (Eigen::Index k = 0; k < bands; ++k)
        m_reflectionMatrix(k, k) = m_channels->channels[k].reflectance;
}

} // namespace MIRAVEL::multiflux

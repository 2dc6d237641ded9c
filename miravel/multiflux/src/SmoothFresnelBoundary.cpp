#include <miravel/multiflux/BoundaryCondition.h>

namespace MIRAVEL::multiflux {

SmoothFresnelBoundary::SmoothFresnelBoundary(std::shared_ptr<const Channels> channelLayout)
    : BoundaryCondition(std::move(channelLayout))
{
    const auto bands = static_cast<Eigen::Index>(channels->channels.size() / 2);
    reflectionMatrix = Eigen::MatrixXd::Zero(bands, bands);
    for (Eigen::Index k = 0; k < bands; ++k)
        reflectionMatrix(k, k) = channels->channels[k].reflectance;
}

} // namespace MIRAVEL::multiflux

#include <miravel/multiflux/BoundaryCondition.h>

namespace MIRAVEL::multiflux {

SmoothFresnelBoundary::SmoothFresnelBoundary(std::shared_ptr<const Channels> channels)
    : BoundaryCondition(std::move(channels))
{
    const auto bands = static_cast<Eigen::Index>(this->channels->channels.size() / 2);
    reflectionMatrix = Eigen::MatrixXd::Zero(bands, bands);
    for (Eigen::Index k = 0; k < bands; ++k)
        reflectionMatrix(k, k) = this->channels->channels[k].reflectance;
}

} // namespace MIRAVEL::multiflux

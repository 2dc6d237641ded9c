#pragma once

#include <miravel/multiflux/Channels.h>

#include <Eigen/Core>

#include <memory>

namespace MIRAVEL::multiflux {

/// How one surface of the layer reflects light back into it: an N/2 x N/2 matrix indexed by
/// band (row: band receiving, column: band arriving). Immutable; shared read-only.
class BoundaryCondition {
public:
    explicit BoundaryCondition(std::shared_ptr<const Channels> channelLayout)
        : m_channels(std::move(channelLayout))
    {
    }
    virtual ~BoundaryCondition() = default;
    virtual const Eigen::MatrixXd& matrix() const = 0;

protected:
    std::shared_ptr<const Channels> m_channels;
};

/// A smooth interface: each band reflects into its mirror with the band's effective Fresnel
/// reflectance; bands do not couple.
class SmoothFresnelBoundary : public BoundaryCondition {
public:
    explicit SmoothFresnelBoundary(std::shared_ptr<const Channels> channelLayout);
    const Eigen::MatrixXd& matrix() const override { return m_reflectionMatrix; }

private:
    Eigen::MatrixXd m_reflectionMatrix;
};

} // namespace MIRAVEL::multiflux

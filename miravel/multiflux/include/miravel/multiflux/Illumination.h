#pragma once

#include <miravel/multiflux/Channels.h>

#include <Eigen/Core>

#include <memory>

namespace MIRAVEL::multiflux {

/// The flux entering the layer, by interior channel: entries 0 to N/2 - 1 enter the downward
/// channels at the top, the others the upward channels at the bottom.
class Illumination {
public:
    explicit Illumination(std::shared_ptr<const Channels> channelLayout)
        : m_channels(std::move(channelLayout))
    {
    }
    virtual ~Illumination() = default;
    virtual const Eigen::VectorXd& flux() const = 0;

protected:
    std::shared_ptr<const Channels> m_channels;
};

/// Unit flux arriving from outside in one exterior band, transmitted through the smooth top
/// surface. Aim it with setDirection() before handing it to an engine, which copies the flux.
/// Not thread-safe while being aimed.
class DirectionalIllumination : public Illumination {
public:
    explicit DirectionalIllumination(std::shared_ptr<const Channels> channelLayout);
    const Eigen::VectorXd& flux() const override { return m_incidentFlux; }
    /// theta: polar angle outside the layer, radians.
    void setDirection(double theta);

private:
    Eigen::VectorXd m_incidentFlux;
};

} // namespace MIRAVEL::multiflux

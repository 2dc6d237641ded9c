#pragma once

#include <miravel/multiflux/Channels.h>

#include <Eigen/Core>

#include <memory>
#include <vector>

namespace MIRAVEL::multiflux {

/// Chooses which numbers the engine reports from a solved layer. The flux at depth z is
/// sum_k V(., k) exp(lambda_k z) x_k; pickups read it at the top (z = 0) and the bottom (z = t).
/// Immutable; shared read-only.
class Pickup {
public:
    explicit Pickup(std::shared_ptr<const Channels> channelLayout)
        : m_channels(std::move(channelLayout))
    {
    }
    virtual ~Pickup() = default;
    virtual unsigned getNumOutputs() const = 0;
    /// Writes getNumOutputs() values from `out`.
    virtual void compute(const Eigen::VectorXd& eigenvalues, const Eigen::MatrixXd& eigenvectors,
        const Eigen::VectorXd& coefficients, double thickness, double* out) const = 0;

protected:
    std::shared_ptr<const Channels> m_channels;
};

/// Reports the upward fluxes at the top (most grazing band first) and, with
/// reportTransmission, the downward fluxes at the bottom (normal band first). A non-empty
/// selectedChannels instead reports the top fluxes of the selected interior channels, in order;
/// a channel outside the layout throws NumericsErrorOf<std::out_of_range>.
class DirectionalPickup : public Pickup {
public:
    explicit DirectionalPickup(std::shared_ptr<const Channels> channelLayout,
        std::vector<unsigned> selectedChannels = {}, bool reportTransmission = true);
    unsigned getNumOutputs() const override;
    void compute(const Eigen::VectorXd& eigenvalues, const Eigen::MatrixXd& eigenvectors,
        const Eigen::VectorXd& coefficients, double thickness, double* out) const override;

private:
    std::vector<unsigned> m_selection;
    bool m_includeTransmission;
};

} // namespace MIRAVEL::multiflux

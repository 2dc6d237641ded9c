#include <miravel/multiflux/Pickup.h>
#include <miravel/numerics/NumericsError.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace MIRAVEL::multiflux {

DirectionalPickup::DirectionalPickup(std::shared_ptr<const Channels> channelLayout,
    std::vector<unsigned> selectedChannels, bool reportTransmission)
    : Pickup(std::move(channelLayout))
    , m_selection(std::move(selectedChannels))
    , m_includeTransmission(reportTransmission)
{
    // compute() reads the selected rows of the eigenvector matrix unchecked.
    const std::size_t count = m_channels->channels.size();
    for (const unsigned channel : m_selection)
        if (channel >= count)
            throw numerics::NumericsErrorOf<std::out_of_range>("DirectionalPickup: channel "
                + std::to_string(channel) + " is outside the channels 0 to "
                + std::to_string(count - 1));
}

unsigned DirectionalPickup::getNumOutputs() const
{
    if (!m_selection.empty())
        return static_cast<unsigned>(m_selection.size());
    const auto n = static_cast<unsigned>(m_channels->channels.size());
    return m_includeTransmission ? n : n / 2;
}

void DirectionalPickup::compute(const Eigen::VectorXd& eigenvalues,
    const Eigen::MatrixXd& eigenvectors, const Eigen::VectorXd& coefficients, double thickness,
    double* out) const
{
    const Eigen::Index n = eigenvectors.rows();
    const Eigen::Index half = n / 2;
    if (!m_selection.empty()) {
        for (std::size_t i = 0; i < m_selection.size(); ++i)
            out[i] = eigenvectors.row(m_selection[i]).dot(coefficients);
        return;
    }
    Eigen::Map<Eigen::VectorXd>(out, half).noalias() = eigenvectors.bottomRows(half) * coefficients;
    if (!m_includeTransmission)
        return;
    // The limit keeps every factor finite, so a steep mode whose coefficient underflowed to 0
    // contributes exactly 0 rather than 0 x inf. It is ln of the largest double: 709.784, the
    // figure usually quoted, already overflows.
    static const double largestExponent = std::log(std::numeric_limits<double>::max());
    const Eigen::VectorXd factors
        = (eigenvalues * thickness)
              .unaryExpr([](double r) { return std::min(r, largestExponent); })
              .array()
              .exp()
              .matrix();
    Eigen::Map<Eigen::VectorXd>(out + half, half).noalias()
        = eigenvectors.topRows(half) * factors.cwiseProduct(coefficients);
}

} // namespace MIRAVEL::multiflux

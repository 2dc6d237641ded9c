/*
 * Computes how strongly one channel feeds another. value() handles the diagonal itself and
 * otherwise weights evaluate(), which is constant for the isotropic class and a six-term Legendre
 * series for the other. That series is fitted once, in the constructor, through
 * legendreCoefficients().
 */
#include <miravel/multiflux/Channels.h>
#include <miravel/multiflux/PhaseFunction.h>

#include <cmath>

namespace MIRAVEL::multiflux {

namespace {

constexpr double fourPi = 12.566370614359172;

/// P_l(x) by Bonnet's recursion.
double legendre(int l, double x)
{
    if (l == 0)
        return 1.0;
    // Degree 1 skips the loop and returns x; P_2(0.5) is (3 * 0.5 * 0.5 - 1) / 2 = -0.125.
    double previous = 1.0, current = x;
    for (int k = 2; k <= l; ++k) {
        const double next = ((2 * k - 1) * x * current - (k - 1) * previous) / k;
        previous = current;
        current = next;
    }
    return current;
}

} // namespace

double IsotropicPhaseFunction::value(const Channels& channels, unsigned i, unsigned j) const
{
    const Channel& to = channels.channels[i];
    const Channel& from = channels.channels[j];
    // The diagonal is the loss per unit depth along the slanted path, independent of evaluate().
    if (i == j)
        return -1.0 / std::abs(to.muCenter);
    return evaluate(to.muCenter, from.muCenter) * to.solidAngle
        / (fourPi * std::abs(from.muCenter));
}

double IsotropicPhaseFunction::evaluate(double, double) const
{
    return 1.0;
}

std::vector<double> legendreCoefficients(const std::function<double(double)>& f, int count)
{
    std::vector<double> nodes(101);
    for (int i = 0; i <= 100; ++i)
        nodes[i] = i / 100.0 - (1 - i / 100.0);
    std::vector<double> midpoints(100), values(100);
    for (int i = 0; i < 100; ++i) {
        midpoints[i] = nodes[i] + 0.5 * (nodes[i + 1] - nodes[i]);
        values[i] = f(midpoints[i]);
    }
    const double delta = nodes[1] - nodes[0];
    std::vector<double> coefficients(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int l = 0; l < count; ++l) {
        double sum = 0;
        for (int i = 0; i < 100; ++i)
            sum += legendre(l, midpoints[i]) * values[i];
        // (2l + 1) / 2 times the midpoint-rule integral over [-1, 1]: f = 1 and l = 0 give 0.5 *
        // 0.02 * 100 = 1.
        coefficients[l] = (l + 0.5) * delta * sum;
    }
    return coefficients;
}

LegendrePhaseFunction::LegendrePhaseFunction(std::function<double(double)> phase)
{
    if (!phase)
        throw std::bad_function_call();
    const std::vector<double> c = legendreCoefficients(phase, 6);
    // Dividing by the mean makes coefficient 0 exactly 1, so the scale of the given function
    // cancels.
    coefficients = Eigen::Map<const Eigen::VectorXd>(c.data(), 6) / c[0];
}

// P_l(mu1) P_l(mu2) is P_l of the scattering angle averaged over azimuth, which makes the result
// symmetric in its arguments.
double LegendrePhaseFunction::evaluate(double mu1, double mu2) const
{
    double sum = 0;
    for (Eigen::Index l = 0; l < coefficients.size(); ++l)
        sum += coefficients[l] * legendre(static_cast<int>(l), mu1)
            * legendre(static_cast<int>(l), mu2);
    return sum;
}

} // namespace MIRAVEL::multiflux

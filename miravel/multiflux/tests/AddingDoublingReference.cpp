/*
 * Solves a bounded scattering layer with reflection and transmission blocks alone. The transfer
 * matrix gives one thin slab, repeated self-addition grows it to the full thickness, and a linear
 * system then couples it to both surfaces. D holds the first half of the channels, travelling
 * down, and U the second half, travelling up. Only the first layer setup is read.
 */
#include "AddingDoublingReference.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

namespace MIRAVEL::multiflux::test {

namespace {

using Eigen::MatrixXd;

/// A layer in scattering form: U(0) = Rt D(0) + Tu U(t), D(t) = Td D(0) + Rb U(t).
struct Slab {
    MatrixXd rt, td, rb, tu;
};

MatrixXd transferMatrix(const DecoderSetup& setup, double a, double b)
{
    const int n = static_cast<int>(setup.channels->channels.size());
    MatrixXd m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m(i, j) = setup.phaseFunction->value(*setup.channels, i, j) * (i == j ? a : b);
    // Scattering only redistributes flux, so what column j sends to other channels is taken from
    // its diagonal. Each column then sums to -a / |mu_j|, which is zero without absorption.
    for (int j = 0; j < n; ++j) {
        double offDiagonal = 0;
        for (int i = 0; i < n; ++i)
            if (i != j)
                offDiagonal += m(i, j);
        m(j, j) -= offDiagonal;
    }
    // Upward fluxes travel against the depth axis, so their derivatives change sign.
    m.bottomRows(n / 2) *= -1;
    return m;
}

Slab thinSlab(const MatrixXd& m, double tau)
{
    const int h = static_cast<int>(m.rows() / 2);
    const MatrixXd phi = (m * tau).exp();
    const MatrixXd p11 = phi.topLeftCorner(h, h), p12 = phi.topRightCorner(h, h);
    const MatrixXd p21 = phi.bottomLeftCorner(h, h), p22 = phi.bottomRightCorner(h, h);
    // The exponential maps (D(0), U(0)) to (D(t), U(t)). Solving its lower row for U(0) gives the
    // scattering form, with this inverse as Tu.
    const MatrixXd p22inv = p22.inverse();
    return { -p22inv * p21, p11 - p12 * p22inv * p21, p12 * p22inv, p22inv };
}

/// Slab `top` over slab `bottom`.
Slab add(const Slab& top, const Slab& bottom)
{
    const MatrixXd identity = MatrixXd::Identity(top.rt.rows(), top.rt.cols());
    // x sums the endless bounces between the two slabs for downward flux at the interface, y for
    // upward flux. The factors do not commute, so their order matters.
    const MatrixXd x = (identity - top.rb * bottom.rt).inverse();
    const MatrixXd y = (identity - bottom.rt * top.rb).inverse();
    return { top.rt + top.tu * bottom.rt * x * top.td, bottom.td * x * top.td,
        bottom.rb + bottom.td * top.rb * y * bottom.tu, top.tu * y * bottom.tu };
}

} // namespace

std::vector<double> addingDoublingOutputs(
    const DecoderSetup& setup, double absorption, double scattering, double thickness)
{
    const MatrixXd m = transferMatrix(setup, absorption, scattering);
    const int n = static_cast<int>(m.rows()), h = n / 2;
    const double norm = m.cwiseAbs().colwise().sum().maxCoeff();
    int doublings = 0;
    double tau = thickness;
    // With norm 10 and thickness 1, eight halvings give 10 / 256 = 0.039; seven would leave 0.078.
    while (norm * tau > 0.05) {
        tau /= 2;
        ++doublings;
    }
    Slab slab = thinSlab(m, tau);
    for (int k = 0; k < doublings; ++k)
        slab = add(slab, slab);

    const LayerSetup& layer = setup.setups.front();
    const MatrixXd& top = layer.top->matrix();
    const MatrixXd& bottom = layer.bottom->matrix();
    MatrixXd topReflection(h, h), bottomReflection(h, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < h; ++c) {
            // Upward index c is channel h + c, whose mirror is h - 1 - c. The surface matrices use
            // downward numbering on both sides, so the upward side is reversed here.
            topReflection(r, c) = top(r, h - 1 - c);
            bottomReflection(r, c) = bottom(h - 1 - r, c);
        }

    // Unknowns D(0), U(0), D(t), U(t).
    MatrixXd system = MatrixXd::Identity(2 * n, 2 * n);
    // One block row per unknown: the top surface, the slab's U(0), the slab's D(t), then the
    // bottom surface.
    system.block(0, h, h, h) = -topReflection;
    system.block(h, 0, h, h) = -slab.rt;
    system.block(h, 3 * h, h, h) = -slab.tu;
    system.block(2 * h, 0, h, h) = -slab.td;
    system.block(2 * h, 3 * h, h, h) = -slab.rb;
    system.block(3 * h, 2 * h, h, h) = -bottomReflection;
    const Eigen::PartialPivLU<MatrixXd> lu(system);

    std::vector<double> outputs;
    for (const Observation& observation : layer.observations) {
        const Eigen::VectorXd& flux = observation.illumination->flux();
        Eigen::VectorXd source = Eigen::VectorXd::Zero(2 * n);
        source.head(h) = flux.head(h);
        source.tail(h) = flux.tail(h);
        const Eigen::VectorXd solution = lu.solve(source);
        // Upward flux at the top comes first, then downward flux at the bottom, the order in which
        // the engine's outputs are compared.
        for (int i = 0; i < h; ++i)
            outputs.push_back(solution[h + i]);
        for (int i = 0; i < h; ++i)
            outputs.push_back(solution[2 * h + i]);
    }
    return outputs;
}

} // namespace MIRAVEL::multiflux::test

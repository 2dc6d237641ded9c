// lumf::resource::pseudoInverse against the same Moore-Penrose inverse built
// from Eigen's thin BDCSVD (ours / peer, target 1.2), for square normal
// matrices of the Wiener estimate, wide channel projections, their tall
// transposes and two large cases. Each line times a batch of calls (small
// matrices take microseconds), alternating sides, best of several rounds.
// Build Release to read the ratios.
#include <lumf/resource/SpectralSolver.h>

#include <Eigen/Core>
#include <Eigen/SVD>

#include <BenchTiming.h>

#include <algorithm>
#include <cstdio>

namespace {

using lumf::resource::MatrixXdR;

constexpr double tolerance = 1e-9;
constexpr int rounds = 7;

volatile double g_sink = 0;

MatrixXdR peerPseudoInverse(const MatrixXdR& a)
{
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    const double threshold = static_cast<double>(std::max(a.rows(), a.cols())) * tolerance
        * (sigma.size() ? sigma.maxCoeff() : 0.0);
    const Eigen::VectorXd inverted
        = (sigma.array() > threshold).select(sigma.array().inverse(), 0.0).matrix();
    return svd.matrixV() * inverted.asDiagonal() * svd.matrixU().transpose();
}

/// Calls per timed batch, so that each batch lasts about a millisecond or more.
int batchFor(Eigen::Index rows, Eigen::Index cols)
{
    const double work = double(rows) * double(cols) * double(std::min(rows, cols));
    return std::max(1, int(2e5 / std::max(work, 1.0)));
}

} // namespace

int main()
{
    const Eigen::Index shapes[][2] = { { 3, 3 }, { 6, 6 }, { 36, 36 }, { 3, 36 }, { 3, 176 },
        { 36, 400 }, { 176, 24 }, { 24, 176 }, { 100, 100 }, { 1000, 200 } };
    for (const auto& [rows, cols] : shapes) {
        const MatrixXdR a = MatrixXdR::Random(rows, cols);
        const int batch = batchFor(rows, cols);
        double ours = 1e300;
        double peer = 1e300;
        for (int round = 0; round < rounds; ++round) {
            ours = std::min(ours, ov::bench::bestSeconds(1, [&] {
                double ratio = 0;
                for (int i = 0; i < batch; ++i)
                    g_sink = g_sink + lumf::resource::pseudoInverse(a, tolerance, ratio)(0, 0);
            }));
            peer = std::min(peer, ov::bench::bestSeconds(1, [&] {
                for (int i = 0; i < batch; ++i)
                    g_sink = g_sink + peerPseudoInverse(a)(0, 0);
            }));
        }
        std::printf(
            "pseudoInverse %4ld x %-4ld  ours %10.2f us  thin BDCSVD %10.2f us  ratio %5.2f\n",
            long(rows), long(cols), ours / batch * 1e6, peer / batch * 1e6, ours / peer);
    }
    return 0;
}

#pragma once

#include <Eigen/Dense>

namespace MIRAVEL::multiflux {

/// The decompositions of the engine: the transfer matrix's eigen-system, the column-pivoting
/// QR of the boundary-value system and the SVD that finds the slow modes' plane.
struct EngineDecompositions {
    /// The slow plane's polynomial is square: no QR preconditioner needed.
    using SquareSvd = Eigen::JacobiSVD<Eigen::MatrixXd, Eigen::NoQRPreconditioner>;

    explicit EngineDecompositions(Eigen::Index n)
        : eigenSolver(n)
        , qr(n, n)
    {
    }

    Eigen::EigenSolver<Eigen::MatrixXd> eigenSolver;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr;
};

} // namespace MIRAVEL::multiflux

// Instantiated once, in EngineDecompositions.cpp: every other source of the engine only calls
// them.
extern template class Eigen::EigenSolver<Eigen::MatrixXd>;
extern template class Eigen::RealSchur<Eigen::MatrixXd>;
extern template class Eigen::HessenbergDecomposition<Eigen::MatrixXd>;
extern template class Eigen::ColPivHouseholderQR<Eigen::MatrixXd>;
extern template class Eigen::JacobiSVD<Eigen::MatrixXd, Eigen::NoQRPreconditioner>;

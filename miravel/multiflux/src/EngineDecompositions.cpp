/*
 * Wraps the Eigen solvers behind plain functions and keeps their results between calls.
 * Eigenvalues and eigenvectors can be read only after decompose, and solveSystem needs an earlier
 * factorSystem, whose factors serve many right-hand sides.
 */
#include "EngineDecompositions.h"

#include <Eigen/Dense>

namespace MIRAVEL::multiflux {

// Both solvers are sized for n x n once, so repeated calls can reuse their storage.
struct EngineDecompositions::Solvers {
    explicit Solvers(Eigen::Index n)
        : eigenSolver(n)
        , qr(n, n)
    {
    }
    Eigen::EigenSolver<Eigen::MatrixXd> eigenSolver;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr;
};

EngineDecompositions::EngineDecompositions(Eigen::Index n)
    : m_solvers(std::make_unique<Solvers>(n))
{
}

EngineDecompositions::~EngineDecompositions() = default;

bool EngineDecompositions::decompose(const Eigen::MatrixXd& transfer)
{
    m_solvers->eigenSolver.compute(transfer, true);
    return m_solvers->eigenSolver.info() == Eigen::Success;
}

// The reference points into the solver, so the next decompose overwrites what it shows.
const Eigen::VectorXcd& EngineDecompositions::eigenvalues() const
{
    return m_solvers->eigenSolver.eigenvalues();
}

Eigen::MatrixXd EngineDecompositions::realEigenvectors() const
{
    // The two vectors of a complex conjugate pair have the same real part, so their columns come
    // out equal.
    return m_solvers->eigenSolver.eigenvectors().real();
}

void EngineDecompositions::factorSystem(const Eigen::MatrixXd& system)
{
    m_solvers->qr.compute(system);
}

void EngineDecompositions::solveSystem(
    const Eigen::VectorXd& rightHandSide, Eigen::VectorXd& solution) const
{
    solution = m_solvers->qr.solve(rightHandSide);
}

Eigen::Matrix<double, Eigen::Dynamic, 2> EngineDecompositions::smallestRightSingularPair(
    const Eigen::MatrixXd& square)
{
    // A square matrix needs no QR preconditioner: the SVD is the same without one.
    const Eigen::JacobiSVD<Eigen::MatrixXd, Eigen::NoQRPreconditioner> svd(
        square, Eigen::ComputeFullV);
    // Eigen sorts singular values in decreasing order, so the smallest two are last.
    return svd.matrixV().rightCols<2>();
}

} // namespace MIRAVEL::multiflux

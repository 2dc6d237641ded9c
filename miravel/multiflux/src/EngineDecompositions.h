#pragma once

#include <Eigen/Core>

#include <memory>

namespace MIRAVEL::multiflux {

/// The decompositions of the engine: the transfer matrix's eigen-system, the column-pivoting
/// QR of the boundary-value system and the SVD that finds the slow modes' plane. Their code
/// is instantiated in one source; the engine only calls these functions.
class EngineDecompositions {
public:
    explicit EngineDecompositions(Eigen::Index n);
    ~EngineDecompositions();
    EngineDecompositions(const EngineDecompositions&) = delete;
    EngineDecompositions& operator=(const EngineDecompositions&) = delete;

    /// Eigenvalues and eigenvectors of `transfer`; false when the solver did not converge (its
    /// partial results are kept).
    bool decompose(const Eigen::MatrixXd& transfer);
    const Eigen::VectorXcd& eigenvalues() const;
    /// The real parts of the eigenvectors, column k for eigenvalue k.
    Eigen::MatrixXd realEigenvectors() const;

    void factorSystem(const Eigen::MatrixXd& system);
    /// The column-pivoting QR's basic solution of the system last factored.
    void solveSystem(const Eigen::VectorXd& rightHandSide, Eigen::VectorXd& solution) const;

    /// The right singular vectors of the two smallest singular values of a square matrix.
    static Eigen::Matrix<double, Eigen::Dynamic, 2> smallestRightSingularPair(
        const Eigen::MatrixXd& square);

private:
    struct Solvers;
    std::unique_ptr<Solvers> m_solvers;
};

} // namespace MIRAVEL::multiflux

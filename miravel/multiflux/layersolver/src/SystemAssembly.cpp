/*
 * Turns the flux equations of one or two layers into linear systems for the coefficients of their
 * eigenvector solutions. A layer's flux matrix is decomposed into eigenvectors V and eigenvalues
 * lambda, so the flux at depth z is V exp(lambda z) c. Each row of A states a condition on c at
 * the top, at the interface or at the bottom, and is scaled by the exponentials of that depth. The
 * public functions differ in how they form the flux matrices, in the depths and in how they bound
 * large eigenvalues.
 */
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include <cmath>
#include <initializer_list>
#include <optional>

namespace MIRAVEL::multiflux::layersolver {

namespace {

// Eigenvalues beyond the bound would overflow exp in the bottom rows.
void clampDiagonal(MfMatrix& values, double bound)
{
    for (std::size_t i = 0; i < values.rows(); ++i) {
        double& value = values(i, i);
        if (value > bound) {
            value = bound;
        } else if (value < -bound) {
            value = -bound;
        }
    }
}

MfMatrix diagonalColumn(const MfMatrix& values)
{
    MfMatrix column(values.rows(), 1);
    column.Diag(values);
    return column;
}

// rows x N block repeating exp(lambda_j * depth) in every row.
MfMatrix exponentialBlock(const MfMatrix& lambdaColumn, double depth, std::size_t rows)
{
    MfMatrix exponentials = lambdaColumn;
    exponentials.Transpose();
    for (std::size_t j = 0; j < exponentials.cols(); ++j) {
        exponentials(0, j) = std::exp(exponentials(0, j) * depth);
    }
    MfMatrix block(rows, exponentials.cols());
    block.Tile(exponentials, rows, 1);
    return block;
}

void scaleRows(MfMatrix& A, std::size_t firstRow, const MfMatrix& factors)
{
    for (std::size_t j = 0; j < A.cols(); ++j) {
        for (std::size_t r = 0; r < factors.rows(); ++r) {
            A(firstRow + r, j) *= factors(r, j);
        }
    }
}

// {Lambda, V, A per boundary matrix} of one layer with its bottom at depth.
MfMatrixList assembleOneLayer(const MfMatrix& F, std::initializer_list<const MfMatrix*> boundaries,
    double depth, std::optional<double> clampBound)
{
    MfMatrixList decomposition = F.BlockEigenDecomposition();
    MfMatrix& V = decomposition[0];
    MfMatrix& Lambda = decomposition[1];
    // Clamping has to come before the exponentials and the result list, so that the returned
    // Lambda matches the one used in A.
    if (clampBound) {
        clampDiagonal(Lambda, *clampBound);
    }
    const std::size_t K = F.rows() / 2;
    const MfMatrix E = exponentialBlock(diagonalColumn(Lambda), depth, K);
    MfMatrixList result { Lambda, V };
    for (const MfMatrix* C : boundaries) {
        MfMatrix A = V - MatrixProduct(*C, V);
        // The top K rows hold at depth 0, where every exponential is 1, so only the bottom K rows
        // are scaled.
        scaleRows(A, K, E);
        result.push_back(std::move(A));
    }
    return result;
}

// {lambda, V_b, A} of two stacked sub-layers with a transparent interface at zInterface.
MfMatrixList assembleTwoLayers(const MfMatrix& upperF, const MfMatrix& lowerF, const MfMatrix& C,
    double zInterface, double zBottom, std::optional<double> clampBound)
{
    MfMatrixList upper = upperF.BlockEigenDecomposition();
    MfMatrixList lower = lowerF.BlockEigenDecomposition();
    if (clampBound) {
        clampDiagonal(upper[1], *clampBound);
        clampDiagonal(lower[1], *clampBound);
    }
    const std::size_t N = upperF.rows();
    const std::size_t K = N / 2;
    const MfMatrix zero(N, N);
    MfMatrix Vb(2 * N, 2 * N);
    Vb.AssembleBlocks(upper[0], zero, zero, lower[0]);
    MfMatrix lambda(2 * N, 1);
    lambda.AssembleBlocks(
        diagonalColumn(upper[1]), MfMatrix(), diagonalColumn(lower[1]), MfMatrix());

    // G maps the stacked fluxes of both sub-layers to the values that the conditions demand, so
    // the rows of (I - G) Vb are the conditions themselves. Only the upper right and lower left
    // blocks of C are used.
    MfMatrix G(2 * N, 2 * N);
    for (std::size_t r = 0; r < K; ++r) {
        for (std::size_t c = 0; c < K; ++c) {
            G(r, K + c) = C(r, K + c);
            G(N + K + r, N + c) = C(K + r, c);
        }
        // Continuity at the interface: these rows equate the second half of the upper fluxes with
        // that of the lower ones, and the next line does so for the first half. With K = 2 and N =
        // 4, row 2 pairs with column 6 and row 4 with column 0.
        G(K + r, N + K + r) = 1.0;
        G(N + r, r) = 1.0;
    }
    MfMatrix A = Vb - MatrixProduct(G, Vb);
    // Both sub-layers measure depth from the top of the stack, so the lower exponentials also use
    // the full zInterface and zBottom. With K = 2, rows 2 to 5 belong to the interface and rows 6
    // and 7 to the bottom.
    scaleRows(A, K, exponentialBlock(lambda, zInterface, N));
    scaleRows(A, K + N, exponentialBlock(lambda, zBottom, K));
    return { std::move(lambda), std::move(Vb), std::move(A) };
}

} // namespace

MfMatrix LayerFluxMatrix(const double& absorption, const double& scattering,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix)
{
    const std::size_t N = signedCosines.cols();
    MfMatrix losses(1, N);
    // The signed cosine gives the two hemispheres opposite signs: absorption 1, scattering 3 and a
    // cosine of -0.5 give -8, which the final subtraction turns into +8 on the diagonal.
    losses.ScalarDivide(absorption + scattering, signedCosines);
    MfMatrix D(N, N);
    D.Diag(losses);
    MfMatrix F = scatteringMatrix;
    F.Scale(scattering);
    return F - D;
}

MfMatrixList AssembleLayerSystem(const double& absorption, const double& scattering,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix, const MfMatrix& boundary)
{
    // The depth is fixed at 1, so the coefficients must already include the layer thickness. An
    // eigenvalue of 450 is cut to 300, whose exponential of about 1.9e130 is still finite.
    return assembleOneLayer(
        LayerFluxMatrix(absorption, scattering, signedCosines, scatteringMatrix), { &boundary },
        1.0, 300.0);
}

MfMatrixList AssembleLayerSystemTwoBoundaries(const double& absorption, const double& scattering,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix, const MfMatrix& boundary1,
    const MfMatrix& boundary2)
{
    return assembleOneLayer(
        LayerFluxMatrix(absorption, scattering, signedCosines, scatteringMatrix),
        { &boundary1, &boundary2 }, 1.0, 300.0);
}

MfMatrixList AssembleLayerSystemThickness(const double& absorption, const double& scattering,
    const double& thickness, const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix,
    const MfMatrix& boundary1, const MfMatrix& boundary2)
{
    // Here the coefficients are per unit of length and the exponent is lambda times thickness; the
    // eigenvalues are used as computed.
    return assembleOneLayer(
        LayerFluxMatrix(absorption, scattering, signedCosines, scatteringMatrix),
        { &boundary1, &boundary2 }, thickness, std::nullopt);
}

MfMatrixList AssembleTwoPairSystem(const double& absorption1, const double& scattering1,
    const double& absorption2, const double& scattering2, const double& thickness,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix, const MfMatrix& boundary)
{
    // Both sub-layers have the same thickness, which puts the bottom at twice that depth.
    return assembleTwoLayers(
        LayerFluxMatrix(absorption1, scattering1, signedCosines, scatteringMatrix),
        LayerFluxMatrix(absorption2, scattering2, signedCosines, scatteringMatrix), boundary,
        thickness, 2.0 * thickness, std::nullopt);
}

MfMatrixList AssembleTwoMatrixSystem(const double& upperThickness, const double& lowerThickness,
    const MfMatrix& upperFluxMatrix, const MfMatrix& lowerFluxMatrix, const MfMatrix& boundary)
{
    // The bound applies to the eigenvalue before it is multiplied by depth: a total depth of 2
    // allows exponents up to 500, below the double limit of about 709.
    return assembleTwoLayers(upperFluxMatrix, lowerFluxMatrix, boundary, upperThickness,
        upperThickness + lowerThickness, 250.0);
}

MfMatrixList AssembleScaledSystem(const MfMatrix& fluxMatrix, const MfMatrix& boundary)
{
    MfMatrixList decomposition = fluxMatrix.BlockEigenDecomposition();
    const MfMatrix& V = decomposition[0];
    const std::size_t N = fluxMatrix.rows();
    const std::size_t K = N / 2;
    MfMatrix A = V - MatrixProduct(boundary, V);
    MfMatrix lambda = diagonalColumn(decomposition[1]);
    MfMatrix scales(N, 1);
    scales.Fill(1.0);
    // exp(lambda) of a large eigenvalue overflows: its coefficient is solved as exp(lambda) c
    // instead, which moves the factor exp(-lambda) onto the top rows.
    for (std::size_t j = 0; j < N; ++j) {
        const double value = lambda(j, 0);
        if (value > 700.0) {
            const double factor = std::exp(-value);
            for (std::size_t r = 0; r < K; ++r) {
                A(r, j) *= factor;
            }
            scales(j, 0) = factor;
            // A zero eigenvalue makes the bottom-row factor exactly 1. The caller recovers c by
            // multiplying the solved coefficient by scales(j, 0), which stays 1 for eigenvalues up
            // to 700.
            lambda(j, 0) = 0.0;
        }
    }
    scaleRows(A, K, exponentialBlock(lambda, 1.0, K));
    return { V, std::move(A), std::move(scales) };
}

} // namespace MIRAVEL::multiflux::layersolver

#include <lumf/resource/SpectralSolver.h>

#include "WavelengthTableCache.h"

#include <ov/color/CIEData.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <Eigen/QR>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

// The header spells the matrix type without Eigen's names.
static_assert(std::is_same_v<lumf::resource::MatrixXdR,
    Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>);

namespace lumf::resource {

namespace {

// Training spectra as columns: the transpose of row-major spectra is a view
// of the same memory. One type for every caller, so that the solver's
// decompositions and products are instantiated once, not per expression.
using TrainingColumns = Eigen::Ref<const Eigen::MatrixXd>;

constexpr double solverTolerance = 1e-9;
constexpr double acceptableRatio = 1e6;
constexpr double regularizationWeight = 0.25;

MatrixXdR toDouble(const ov::RowMajorMatrixXf& values)
{
    return values.cast<double>();
}

MatrixXdR spectrumRow(ov::CIEIlluminant illuminant, const ov::VectorXf& wavelengths)
{
    const ov::Spectrum resampled
        = ov::resampled(ov::getCIEIlluminantSpectrum(illuminant), wavelengths);
    return ov::asEigen(resampled.values).transpose().cast<double>();
}

MatrixXdR stackRows(std::initializer_list<MatrixXdR> parts)
{
    Eigen::Index rows = 0;
    Eigen::Index columns = 0;
    for (const MatrixXdR& part : parts) {
        rows += part.rows();
        columns = part.cols();
    }
    MatrixXdR stacked(rows, columns);
    Eigen::Index row = 0;
    for (const MatrixXdR& part : parts) {
        stacked.middleRows(row, part.rows()) = part;
        row += part.rows();
    }
    return stacked;
}

double meanOf(const MatrixXdR& m)
{
    return m.size() ? m.sum() / static_cast<double>(m.size()) : 0.0;
}

bool isTrainingKind(int kind)
{
    return kind >= 0 && kind <= 5;
}

Eigen::MatrixXd upperFactor(const Eigen::HouseholderQR<Eigen::MatrixXd>& qr)
{
    return qr.matrixQR().topRows(qr.cols()).triangularView<Eigen::Upper>();
}

/// The estimate when there are fewer wavelengths than responses and than
/// training spectra: with A = Qa·Ra and Bᵗᵀ = Qb·Rb, P = Qa·(Ra·Rbᵀ)·Qbᵀ,
/// so Bᵗ·P⁺ = Rbᵀ·(Ra·Rbᵀ)⁺·Qaᵀ, and only the small core is decomposed.
/// Neither Q is formed: Qb drops out, and Qa's reflections are applied to
/// the wavelength-sized factor, which costs less than forming Qa alone.
double wienerEstimateThroughWavelengths(const MatrixXdR& a, const TrainingColumns& trainingColumns,
    double tolerance, MatrixXdR& estimate)
{
    const Eigen::HouseholderQR<Eigen::MatrixXd> response(a);
    const Eigen::MatrixXd responseR = upperFactor(response);
    const Eigen::MatrixXd trainingR
        = upperFactor(Eigen::HouseholderQR<Eigen::MatrixXd>(trainingColumns.transpose()));
    const Eigen::MatrixXd core = responseR * trainingR.transpose();
    // Singular values of the core are those of P, whose squares are compared
    // with the response count · tolerance · the largest square.
    const double coreTolerance
        = std::sqrt(static_cast<double>(a.rows()) * tolerance) / static_cast<double>(core.rows());
    double coreRatio = 0.0;
    // estimateᵀ = Qa·[Fᵀ; 0] with F = Rbᵀ·core⁺ (wavelengths × wavelengths).
    Eigen::MatrixXd transposed = Eigen::MatrixXd::Zero(a.rows(), a.cols());
    transposed.topRows(a.cols())
        = (trainingR.transpose() * pseudoInverse(core, coreTolerance, coreRatio)).transpose();
    transposed.applyOnTheLeft(response.householderQ());
    estimate = transposed.transpose();
    // P·Pᵀ has more rows than P can have non-zero singular values.
    return std::numeric_limits<double>::infinity();
}

// The Wiener estimate is Bᵗ·Pᵀ·(P·Pᵀ)⁺ with P = A·Bᵗ (responses ×
// training spectra), which is Bᵗ·P⁺; G = Bᵗ·Bᵗᵀ is never formed. The rank of
// P is at most the smallest of the response, wavelength and training-spectrum
// counts, and the decomposition is done on that side: a file may bring
// thousands of responses or spectra, whose square matrix would take minutes
// to decompose. Singular values of P·Pᵀ are dropped below the response count
// · tolerance · the largest, on every side. The training columns are a view
// (TrainingColumns), so that spectra stored as rows are not copied into
// columns first.
double wienerEstimateOver(const MatrixXdR& a, const TrainingColumns& trainingColumns,
    double tolerance, MatrixXdR& estimate)
{
    const Eigen::Index responses = a.rows();
    const Eigen::Index wavelengths = a.cols();
    const Eigen::Index spectra = trainingColumns.cols();
    if (wavelengths < std::min(responses, spectra))
        return wienerEstimateThroughWavelengths(a, trainingColumns, tolerance, estimate);
    const MatrixXdR projectedTraining = a * trainingColumns;
    double ratio = 0.0;
    if (responses <= spectra) {
        const MatrixXdR m = projectedTraining * projectedTraining.transpose();
        const MatrixXdR mInverse = pseudoInverse(m, tolerance, ratio);
        estimate = trainingColumns * (projectedTraining.transpose() * mInverse);
        return ratio;
    }
    // P⁺ = (Pᵀ·P)⁺·Pᵀ, whose non-zero singular values are those of P·Pᵀ; the
    // tolerance is scaled to keep the threshold of the response side.
    const MatrixXdR gram = projectedTraining.transpose() * projectedTraining;
    const double scaledTolerance
        = tolerance * static_cast<double>(responses) / static_cast<double>(spectra);
    const MatrixXdR gramInverse = pseudoInverse(gram, scaledTolerance, ratio);
    estimate = (trainingColumns * gramInverse) * projectedTraining.transpose();
    // P·Pᵀ has more rows than P has columns, so zero singular values.
    return std::numeric_limits<double>::infinity();
}

MatrixXdR makeTrainingSpectra(const ov::VectorXf& wavelengths, int kind)
{
    switch (kind) {
    case 1:
        return getTrainingReflectances(wavelengths);
    case 2:
        return getTrainingIlluminants(wavelengths);
    case 3:
        return getTrainingIlluminantsExtended(wavelengths);
    case 4:
        return pairwiseRowProducts(
            getTrainingReflectances(wavelengths), getTrainingIlluminants(wavelengths));
    case 5:
        return pairwiseRowProducts(
            getTrainingReflectances(wavelengths), getTrainingIlluminantsExtended(wavelengths));
    default:
        return MatrixXdR(0, wavelengths.size());
    }
}

MatrixXdR makeNormalizedCIEXYZ_1931(const ov::VectorXf& wavelengths, int)
{
    MatrixXdR cmf = toDouble(ov::resampled(ov::getCIEXYZ_1931(), wavelengths).values);
    return cmf / cmf.row(1).sum();
}

// Every derivation resamples the same tables to the same few grids.
detail::WavelengthTableCache& tableCache()
{
    static detail::WavelengthTableCache cache(16);
    return cache;
}

// Table ids beside the training kinds.
constexpr int normalizedCIEXYZ_1931Table = -1;

detail::WavelengthTableCache::Table sharedTrainingSpectra(const ov::VectorXf& wavelengths, int kind)
{
    return tableCache().get(kind, wavelengths, &makeTrainingSpectra);
}

// The Wiener estimate X (n × ch) over the rows of `training`, or of the
// built-in set of `kind` when it has none; regularised once with the
// built-in set when poorly conditioned. Kind 0 without spectra gives A⁺.
MatrixXdR estimateSpectra(const ov::VectorXf& wavelengths, const MatrixXdR& projection,
    const MatrixXdR& training, int kind)
{
    detail::WavelengthTableCache::Table builtIn;
    const MatrixXdR* working = &training;
    if (training.rows() == 0) {
        if (kind == 0) {
            double ratio = 0.0;
            return pseudoInverse(projection, solverTolerance, ratio);
        }
        // Without spectra of its own an unknown kind has nothing to estimate from.
        if (!isTrainingKind(kind))
            throw std::invalid_argument("Unknown training-set kind " + std::to_string(kind));
        builtIn = sharedTrainingSpectra(wavelengths, kind);
        working = builtIn.get();
    }
    MatrixXdR estimate;
    // P·Pᵀ has a row per response but at most the rank of P, the smallest of
    // the three counts: with more responses it is singular whatever the
    // values, and the regularised solve always follows. The first one, whose
    // estimate would be dropped, is then skipped: for a camera of hundreds
    // of responses it is as costly as the second.
    const bool singularByShape = projection.rows() > std::min(projection.cols(), working->rows());
    const bool firstSolveCounts = kind == 0 || !singularByShape;
    if (firstSolveCounts) {
        const double ratio
            = wienerEstimateOver(projection, working->transpose(), solverTolerance, estimate);
        if ((std::isfinite(ratio) && ratio <= acceptableRatio) || kind == 0)
            return estimate;
    }
    if (!builtIn)
        builtIn = sharedTrainingSpectra(wavelengths, kind);
    if (builtIn->rows() > 0)
        wienerEstimateOver(projection,
            appendRegularizationSpectra(*working, *builtIn, regularizationWeight).transpose(),
            solverTolerance, estimate);
    else if (!firstSolveCounts)
        // Nothing to regularise with: the singular estimate is the answer.
        wienerEstimateOver(projection, working->transpose(), solverTolerance, estimate);
    return estimate;
}

/// The pseudo-inverse from the thin decomposition `svd` of `a` (see
/// pseudoInverse).
template <typename Svd>
MatrixXdR pseudoInverseFrom(const Svd& svd, const MatrixXdR& a, double tolerance, double& ratio)
{
    const Eigen::VectorXd& sigma = svd.singularValues();
    const double largest = sigma.size() ? sigma.cwiseAbs().maxCoeff() : 0.0;
    const double threshold
        = static_cast<double>(std::max(a.rows(), a.cols())) * tolerance * largest;
    Eigen::VectorXd inverted = Eigen::VectorXd::Zero(sigma.size());
    for (Eigen::Index i = 0; i < sigma.size(); ++i)
        if (sigma[i] > threshold)
            inverted[i] = 1.0 / sigma[i];
    ratio = sigma.size() ? sigma[0] / sigma[sigma.size() - 1] : 0.0;
    return svd.matrixV() * inverted.asDiagonal() * svd.matrixU().transpose();
}

} // namespace

MatrixXdR getTrainingReflectances(const ov::VectorXf& wavelengths)
{
    return toDouble(ov::resampled(ov::getTintboardClassic(), wavelengths).values);
}

MatrixXdR getTrainingIlluminants(const ov::VectorXf& wavelengths)
{
    using ov::CIEIlluminant;
    return stackRows({ spectrumRow(CIEIlluminant::D65, wavelengths),
        spectrumRow(CIEIlluminant::D50, wavelengths), spectrumRow(CIEIlluminant::A, wavelengths) });
}

MatrixXdR getTrainingIlluminantsExtended(const ov::VectorXf& wavelengths)
{
    using ov::CIEIlluminant;
    return stackRows(
        { getTrainingIlluminants(wavelengths), spectrumRow(CIEIlluminant::FL4, wavelengths),
            spectrumRow(CIEIlluminant::FL12, wavelengths) });
}

MatrixXdR getTrainingSpectra(const ov::VectorXf& wavelengths, int kind)
{
    return *sharedTrainingSpectra(wavelengths, kind);
}

MatrixXdR pseudoInverse(const MatrixXdR& a, double tolerance, double& ratio)
{
    // Only the first min(rows, columns) singular vectors meet a non-zero
    // singular value, so the thin factors give the same product. The
    // divide-and-conquer method is several times faster than one-sided
    // Jacobi from a few dozen rows up; below its own switch-over size it
    // hands the work to Jacobi anyway, after copies that cost more than the
    // decomposition of a 3 x 3 matrix.
    constexpr Eigen::Index divideAndConquerFrom = 16;
    constexpr unsigned thin = Eigen::ComputeThinU | Eigen::ComputeThinV;
    if (std::min(a.rows(), a.cols()) < divideAndConquerFrom)
        return pseudoInverseFrom(Eigen::JacobiSVD<Eigen::MatrixXd>(a, thin), a, tolerance, ratio);
    return pseudoInverseFrom(Eigen::BDCSVD<Eigen::MatrixXd>(a, thin), a, tolerance, ratio);
}

double wienerEstimate(
    const MatrixXdR& a, const MatrixXdR& trainingColumns, double tolerance, MatrixXdR& estimate)
{
    return wienerEstimateOver(a, trainingColumns, tolerance, estimate);
}

MatrixXdR computeReconstructionMatrix(const ov::VectorXf& wavelengths, const MatrixXdR& projection,
    const MatrixXdR& training, const MatrixXdR& target, int kind)
{
    return (target * estimateSpectra(wavelengths, projection, training, kind)).transpose();
}

// The target is the identity here, which the product would only copy.
MatrixXdR computeSpectralReconstruction(const ov::VectorXf& wavelengths,
    const MatrixXdR& projection, const MatrixXdR& training, int kind)
{
    return estimateSpectra(wavelengths, projection, training, kind).transpose();
}

MatrixXdR computeMatrixToXYZ(const ov::VectorXf& wavelengths, const MatrixXdR& responses,
    const MatrixXdR& training, int kind)
{
    static const ov::VectorXf grid
        = ov::getRegularWavelengths(380.0f, 730.0f, ov::WavelengthInterval { 2.0f });
    const ov::SpectrumResampler resampler(wavelengths, grid);
    auto toGrid = [&](const MatrixXdR& rows) {
        const ov::RowMajorMatrixXf source = rows.cast<float>();
        ov::RowMajorMatrixXf resampled(rows.rows(), grid.size());
        for (Eigen::Index row = 0; row < rows.rows(); ++row)
            resampler.resample(source.row(row).data(), resampled.row(row).data());
        return toDouble(resampled);
    };
    const detail::WavelengthTableCache::Table xyz
        = tableCache().get(normalizedCIEXYZ_1931Table, grid, &makeNormalizedCIEXYZ_1931);
    return computeReconstructionMatrix(grid, toGrid(responses), toGrid(training), *xyz, kind);
}

MatrixXdR appendRegularizationSpectra(const MatrixXdR& b, const MatrixXdR& d, double weight)
{
    if (b.cols() != d.cols())
        throw std::invalid_argument("Regularization spectra do not match the training spectra");
    const double scale = weight * meanOf(b) / meanOf(d) * static_cast<double>(b.rows())
        / static_cast<double>(d.rows());
    return stackRows({ b, d * scale });
}

MatrixXdR getNormalizedCIEXYZ_1931(const ov::VectorXf& wavelengths)
{
    return *tableCache().get(normalizedCIEXYZ_1931Table, wavelengths, &makeNormalizedCIEXYZ_1931);
}

MatrixXdR pairwiseRowProducts(const MatrixXdR& m, const MatrixXdR& n)
{
    MatrixXdR products(m.rows() * n.rows(), m.cols());
    for (Eigen::Index i = 0; i < m.rows(); ++i)
        for (Eigen::Index j = 0; j < n.rows(); ++j)
            products.row(i * n.rows() + j) = m.row(i).cwiseProduct(n.row(j));
    return products;
}

MatrixXdR weightRowsByMeanSpectrum(const MatrixXdR& m, const MatrixXdR& n)
{
    const Eigen::RowVectorXd mean = n.colwise().sum() * (1.0 / static_cast<double>(n.rows()));
    MatrixXdR weighted = m;
    for (Eigen::Index i = 0; i < m.rows(); ++i)
        weighted.row(i) = m.row(i).cwiseProduct(mean);
    return weighted;
}

} // namespace lumf::resource

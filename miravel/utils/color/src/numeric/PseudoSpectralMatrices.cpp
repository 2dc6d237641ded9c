/*
 * Fits one 3x3 matrix per observer channel, so that material coefficients times matrix times light
 * coefficients approximates the channel's response to the product of both spectra.
 * computePseudoSpectralMatrices builds the training pairs, their exact responses and Lab targets,
 * which the fits share. detail::fitAndNormalize then runs the fits in parallel; each starts from a
 * closed-form matrix and refines it with its own RenderingMatrixCostFn, whose residuals are Lab
 * colour differences. Last, one common factor scales the matrices.
 */
#include <miravel/utils/PseudoSpectralMatrices.h>

#include "numeric/PseudoSpectralFit.h"
#include <miravel/utils/GuardedParallelFor.h>

#include <miravel/minimizer/MinimizerFactory.h>

#include <cmath>

namespace MIRAVEL::utils {

namespace {

namespace resource = lumf::resource;

constexpr int ChartSpectra = 1;
constexpr int Illuminants = 2;
constexpr int ChartUnderIlluminants = 4;
// The single-precision weight of the appended default spectra.
constexpr double AppendedWeight = static_cast<double>(0.1f);

// The two branches meet at the threshold, where both give about 0.2069. The straight part keeps
// the slope finite near zero, where the cube root's slope has no bound.
double labF(double t)
{
    return t > 0.008856451679 ? std::cbrt(t) : 7.787037037037 * t + 0.13793103448275862;
}

/// Zero below 1e-10, so identical colours give exactly 0.
double guardedRoot(double x)
{
    // Rounding can push a difference of squares slightly below zero; that too gives 0 and not NaN.
    return x < 1e-10 ? 0.0 : std::sqrt(x);
}

MatrixXdR scaledToSumThree(const MatrixXdR& response)
{
    // A zero sum makes the factor infinite, and the response then goes back unscaled.
    const double factor = 3.0 / response.sum();
    return std::isfinite(factor) ? MatrixXdR(response * factor) : response;
}

/// Pair p = i * rows(f) + j takes row i of `left` and row j of `right`.
MatrixXdR pairRows(const MatrixXdR& rows, Eigen::Index otherCount, bool leftOfPair)
{
    // With 2 rows on the left and 3 on the right, p = 0..5 takes left rows 0,0,0,1,1,1 and right
    // rows 0,1,2,0,1,2. The cost function uses p for `exact` as well, so the order must match that
    // of `pairs`.
    const Eigen::Index count = rows.rows() * otherCount;
    MatrixXdR out(count, rows.cols());
    for (Eigen::Index p = 0; p < count; ++p)
        out.row(p) = rows.row(leftOfPair ? p / otherCount : p % rows.rows());
    return out;
}

} // namespace

void xyzToLab(const double* xyz, const double* white, double* lab)
{
    const double fx = labF(xyz[0] / white[0]);
    const double fy = labF(xyz[1] / white[1]);
    const double fz = labF(xyz[2] / white[2]);
    lab[0] = 116.0 * fy - 16.0;
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

RenderingMatrixCostFn::RenderingMatrixCostFn(std::uint64_t k, const MatrixXdR& mu,
    const MatrixXdR& epsilon, const MatrixXdR& exact, const MatrixXdR& targetLab,
    const MatrixXdR& toXYZ)
    : m_k(k)
    , m_mu(mu)
    , m_targetLab(targetLab)
    , m_exact(exact)
    , m_toXYZ(toXYZ)
{
    m_light.reserve(std::size_t(epsilon.rows()));
    m_material.reserve(std::size_t(mu.rows()));
    for (Eigen::Index p = 0; p < mu.rows(); ++p) {
        m_light.emplace_back(epsilon.row(p).transpose());
        m_material.emplace_back(mu.row(p).transpose());
    }
}

// Row-major: x[5] becomes element (1, 2), and the fit flattens its start matrix the same way.
// Until the first call the matrix is empty and channel k counts as 0.
void RenderingMatrixCostFn::setParameters(const double* x)
{
    m_matrix.resize(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_matrix(r, c) = x[3 * r + c];
}

std::int64_t RenderingMatrixCostFn::getNumResiduals()
{
    return m_mu.rows();
}

void RenderingMatrixCostFn::evaluateResiduals(double* out, int stride)
{
    for (std::int64_t i = 0; i < getNumResiduals(); ++i, out += stride)
        evaluateResidual(i, out);
}

void RenderingMatrixCostFn::evaluateResidual(std::int64_t i, double* out)
{
    // Only channel k is replaced by the model's value; the others stay exact. That makes the fits
    // independent of each other, so they can run in parallel.
    Eigen::RowVector3d v = m_exact.row(i);
    const auto k = Eigen::Index(m_k);
    if (m_matrix.rows() > 0)
        v(k) = m_material[std::size_t(i)].dot(m_matrix * m_light[std::size_t(i)]);
    else
        v(k) = 0.0;
    const Eigen::RowVector3d xyz = v * m_toXYZ;
    const double white[3] = { 1.0, 1.0, 1.0 };
    double lab[3];
    xyzToLab(xyz.data(), white, lab);

    const double lt = m_targetLab(i, 0), at = m_targetLab(i, 1), bt = m_targetLab(i, 2);
    const double chromaTarget = guardedRoot(at * at + bt * bt);
    const double chroma = guardedRoot(lab[1] * lab[1] + lab[2] * lab[2]);
    const double dC = chromaTarget - chroma;
    // What the chroma difference leaves of the a-b distance is hue. Target (50, 20, 0) against
    // (50, 10, 0) has dC = 10 and dH = 0, so the residual is 10 / 1.45, about 6.9.
    const double dH
        = guardedRoot((at - lab[1]) * (at - lab[1]) + (bt - lab[2]) * (bt - lab[2]) - dC * dC);
    const double dL = lt - lab[0];
    const double sC = dC / (1.0 + 0.045 * chroma);
    const double sH = dH / (1.0 + 0.015 * chroma);
    *out = guardedRoot(dL * dL + sC * sC + sH * sH);
}

namespace detail {

void fitAndNormalize(std::size_t count, const std::function<MatrixXdR(std::size_t)>& fit,
    std::vector<MatrixXdR>& result)
{
    // Sized beforehand, so each fit writes its own element and nothing reallocates meanwhile.
    result.resize(count);
    guardedParallelFor(std::int64_t(count), "Compute Pseudo Spectral Matrix", 1,
        [&](std::int64_t k, int) { result[std::size_t(k)] = fit(std::size_t(k)); });
    double meanSum = 0.0;
    for (const MatrixXdR& m : result)
        meanSum += m.sum() / double(m.rows() * m.cols());
    meanSum *= 1.0 / double(count);
    // Element sums 2 and 4 in two 3x3 matrices give meanSum = 1/3 and factor = 1/3, so the sums
    // become 2/3 and 4/3. A shared factor keeps the ratio between channels. count must be at least
    // 1 and the matrices equal in size.
    const double factor = 1.0 / (double(result[0].rows() * result[0].cols()) * meanSum);
    for (MatrixXdR& m : result)
        m *= factor;
}

} // namespace detail

void computePseudoSpectralMatrices(const ov::VectorXf& wavelengths, const MatrixXdR& a,
    const MatrixXdR& materialSpectra, const MatrixXdR& b, const MatrixXdR& lightSpectra,
    const MatrixXdR& observer, std::vector<MatrixXdR>& result)
{
    const MatrixXdR aHat = scaledToSumThree(a);
    const MatrixXdR bHat = scaledToSumThree(b);
    const MatrixXdR basisMaterial
        = resource::computeSpectralReconstruction(wavelengths, aHat, materialSpectra, ChartSpectra);
    const MatrixXdR basisLight
        = resource::computeSpectralReconstruction(wavelengths, bHat, lightSpectra, Illuminants);

    MatrixXdR g;
    if (materialSpectra.rows() >= 3)
        g = materialSpectra;
    else if (materialSpectra.rows() > 0)
        g = resource::appendRegularizationSpectra(materialSpectra,
            resource::getTrainingSpectra(wavelengths, ChartSpectra), AppendedWeight);
    else
        g = resource::getTrainingSpectra(wavelengths, ChartSpectra);
    MatrixXdR f = lightSpectra.rows() > 0 ? lightSpectra
                                          : resource::getTrainingSpectra(wavelengths, Illuminants);
    // Nine unknowns call for at least nine pairs: 4 materials and 2 lights give 8, so default
    // lights are added at low weight.
    if (g.rows() * f.rows() < 9)
        f = resource::appendRegularizationSpectra(
            f, resource::getTrainingSpectra(wavelengths, Illuminants), AppendedWeight);

    const MatrixXdR pairs = resource::pairwiseRowProducts(g, f);
    const MatrixXdR toXYZ
        = resource::computeMatrixToXYZ(wavelengths, observer, pairs, ChartUnderIlluminants);
    const MatrixXdR exact = pairs * observer.transpose();
    MatrixXdR targetLab(exact.rows(), 3);
    const double white[3] = { 1.0, 1.0, 1.0 };
    for (Eigen::Index p = 0; p < exact.rows(); ++p) {
        const Eigen::RowVector3d xyz = exact.row(p) * toXYZ;
        xyzToLab(xyz.data(), white, targetLab.row(p).data());
    }
    const MatrixXdR mu = pairRows(g, f.rows(), true) * aHat.transpose();
    const MatrixXdR epsilon = pairRows(f, g.rows(), false) * bHat.transpose();

    auto fit = [&](std::size_t k) {
        // Exact for spectra that the two bases reproduce: element (i, j) sums material basis i,
        // channel k and light basis j over the wavelengths.
        MatrixXdR start
            = basisMaterial * observer.row(Eigen::Index(k)).asDiagonal() * basisLight.transpose();
        RenderingMatrixCostFn cost(k, mu, epsilon, exact, targetLab, toXYZ);
        auto minimizer = minimizer::createMinimizer<double>(
            1, &cost, 9, 1, false, nullptr, minimizer::TrustRegionMinimizer);
        double x[9];
        for (int i = 0; i < 9; ++i)
            x[i] = start(i / 3, i % 3);
        cost.setParameters(x);
        minimizer->minimize(x, nullptr, nullptr, 1e-7, 100);
        cost.setParameters(x);
        MatrixXdR matrix(3, 3);
        for (int i = 0; i < 9; ++i)
            matrix(i / 3, i % 3) = x[i];
        return matrix;
    };
    detail::fitAndNormalize(std::size_t(observer.rows()), fit, result);
}

} // namespace MIRAVEL::utils

#pragma once

#include <lumf/resource/SpectralSolver.h>

#include <miravel/minimizer/NonlinearCostFunction.h>

#include <Eigen/Core>

#include <cstdint>
#include <vector>

namespace MIRAVEL::utils {

using lumf::resource::MatrixXdR;

/// CIELAB of `xyz` relative to `white` (three values each) into `lab`.
void xyzToLab(const double* xyz, const double* white, double* lab);

/// The three 3 x 3 matrices M_X, M_Y, M_Z of pseudo-spectral rendering:
/// component k of the reflected light is m^T M_k e for material channel
/// values m and light channel values e. Fitted in CIELAB (CIE 1994
/// difference, L1 norm) over pairs of material and light training spectra;
/// the three fits run on OpenMP threads under the crash guard. Throws
/// std::runtime_error "Compute Pseudo Spectral Matrix: <texts>" when a fit
/// fails (then `result` has three entries, the failed ones unspecified).
///
/// A: material response (3 x N), B: light response (3 x N), observer 3 x N;
/// spectra have one row per spectrum and may be empty.
void computePseudoSpectralMatrices(const ov::VectorXf& wavelengths, const MatrixXdR& a,
    const MatrixXdR& materialSpectra, const MatrixXdR& b, const MatrixXdR& lightSpectra,
    const MatrixXdR& observer, std::vector<MatrixXdR>& result);

/// The residuals of one fit: for every training pair the CIE 1994
/// difference (weights from the predicted chroma) between the target colour
/// and the colour with observer row k predicted by the current matrix.
/// Borrows mu, T, Lambda and C, which must outlive it; not thread-safe.
class RenderingMatrixCostFn final : public minimizer::NonlinearCostFunction<double> {
public:
    RenderingMatrixCostFn(std::uint64_t k, const MatrixXdR& mu, const MatrixXdR& epsilon,
        const MatrixXdR& exact, const MatrixXdR& targetLab, const MatrixXdR& toXYZ);

    void setParameters(const double* x) override;
    std::int64_t getNumResiduals() override;
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, double*) override { }
    void evaluateResiduals(double* out, int stride) override;
    void evaluateResidual(std::int64_t i, double* out) override;

private:
    std::uint64_t m_k;
    const MatrixXdR& m_mu;
    const MatrixXdR& m_targetLab;
    const MatrixXdR& m_exact;
    const MatrixXdR& m_toXYZ;
    std::vector<Eigen::Vector3d> m_light;
    std::vector<Eigen::Vector3d> m_material;
    MatrixXdR m_matrix;
};

} // namespace MIRAVEL::utils

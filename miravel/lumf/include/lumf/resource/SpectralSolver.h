#pragma once

#include <ov/color/EigenFwd.h>

namespace lumf::resource {

/// Dense row-major double matrix; a set of spectra has one row per spectrum.
/// Eigen::Matrix<double, Dynamic, Dynamic, RowMajor> spelled with Eigen's
/// values, so declaring the solver needs no Eigen; callers that compute with
/// the results include <Eigen/Core>.
using MatrixXdR = Eigen::Matrix<double, -1, -1, 1, -1, -1>;

/// Built-in training sets by kind: 0 none, 1 the 24 reflectances of the
/// colour target, 2 CIE D65, D50, A, 3 D65, D50, A, FL4, FL12, 4 and 5 the
/// pairwise products of kind 1 with kinds 2 and 3 (row b·i + j is
/// reflectance i times illuminant j). Other kinds: none. All resampled to
/// the wavelengths; the illuminants keep their tabulated scale.
MatrixXdR getTrainingSpectra(const ov::VectorXf& wavelengths, int kind);
/// Kind 1.
MatrixXdR getTrainingReflectances(const ov::VectorXf& wavelengths);
/// Kind 2.
MatrixXdR getTrainingIlluminants(const ov::VectorXf& wavelengths);
/// Kind 3.
MatrixXdR getTrainingIlluminantsExtended(const ov::VectorXf& wavelengths);

/// Pseudo-inverse of `a`, dropping singular values not above
/// max(rows, columns) · tolerance · the largest; `ratio` receives the largest
/// over the smallest singular value.
MatrixXdR pseudoInverse(const MatrixXdR& a, double tolerance, double& ratio);

/// Wiener estimate X (n × ch) of spectra from the channel values of
/// projection `a` (ch × n) over training spectra given as columns (n × m);
/// returns the condition ratio of A·G·Aᵀ.
double wienerEstimate(
    const MatrixXdR& a, const MatrixXdR& trainingColumns, double tolerance, MatrixXdR& estimate);

/// (T · X)ᵀ for the Wiener estimate X over `training` (or the built-in set of
/// `kind` when it has no rows); regularised once with the built-in set when
/// poorly conditioned. Kind 0 without spectra gives the minimum-norm (T·A⁺)ᵀ.
/// A kind outside 0 ... 5 without training spectra throws
/// std::invalid_argument "Unknown training-set kind <kind>".
MatrixXdR computeReconstructionMatrix(const ov::VectorXf& wavelengths, const MatrixXdR& projection,
    const MatrixXdR& training, const MatrixXdR& target, int kind);

/// The reconstruction basis (ch × n): row r is the spectrum a unit value of
/// channel r stands for.
MatrixXdR computeSpectralReconstruction(const ov::VectorXf& wavelengths,
    const MatrixXdR& projection, const MatrixXdR& training, int kind);

/// The matrix (ch × 3) taking channel values to CIE 1931 XYZ through the
/// estimated spectra, on the 380-730 nm grid in 2 nm steps.
MatrixXdR computeMatrixToXYZ(const ov::VectorXf& wavelengths, const MatrixXdR& responses,
    const MatrixXdR& training, int kind);

/// B stacked above D scaled by weight · mean(B) / mean(D) · rows(B) / rows(D).
/// Throws std::invalid_argument "Regularization spectra do not match the
/// training spectra" when the column counts differ.
MatrixXdR appendRegularizationSpectra(const MatrixXdR& b, const MatrixXdR& d, double weight);

/// CIE 1931 x̄, ȳ, z̄ at the wavelengths (3 × n), divided by the sum of ȳ.
MatrixXdR getNormalizedCIEXYZ_1931(const ov::VectorXf& wavelengths);

/// Row b·i + j is row i of m times row j of n, element by element.
MatrixXdR pairwiseRowProducts(const MatrixXdR& m, const MatrixXdR& n);

/// Every row of m times the mean row of n, element by element.
MatrixXdR weightRowsByMeanSpectrum(const MatrixXdR& m, const MatrixXdR& n);

} // namespace lumf::resource

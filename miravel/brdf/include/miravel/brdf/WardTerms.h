#pragma once

// The slope forms of the anisotropic Ward lobes: the covariance of the
// three-parameter form and the inverse slope covariance that the exponent
// reads. Single precision, no state.

namespace MIRAVEL::brdf::ward {

/// A slope covariance (A, B; B, C).
struct Covariance {
    float a, b, c;
};

/// The covariance of a three-parameter lobe (sigma_x, sigma_xy, sigma_y):
/// the widths clamped to [0.003, 0.6] and squared, the cross term bounded by
/// |p - q| min(p, q), and 0 when the variances differ more than tenfold.
Covariance covarianceOf(const float* lobe);

/// The inverse slope covariance (m_xx, m_xy, m_yy) turned by phi, and the
/// lobe's area term (alpha_x alpha_y, or sqrt(det)).
struct InverseSlopes {
    float xx, xy, yy;
    float area;
};
/// Form 1: [alpha_x, alpha_y]; form 2: [sigma_x, sigma_xy, sigma_y].
InverseSlopes inverseSlopes(int form, const float* lobe, float phi);
/// The same from cos^2 phi, sin^2 phi and sin phi cos phi.
InverseSlopes inverseSlopesRotated(int form, const float* lobe, float c2, float s2, float sc);

/// exp(-q) with q = m_xx x^2 + 2 m_xy x y + m_yy y^2 of the slopes (x, y) of
/// H = l + v in the frame u = (n_z, 0, -n_x), w = n x u; 0 when n.H <= 0.
float anisotropicExponential(
    const InverseSlopes& m, const float* n, const float* l, const float* v);

} // namespace MIRAVEL::brdf::ward

/*
 * Builds n x n reflection matrices of a substrate whose reflectance w is split by x into a
 * specular part on the diagonal and a Lambertian part spread over the channels. One variant
 * describes the bare substrate, the other adds an interface with channel reflections R in front of
 * it.
 */
#include <miravel/multiflux/layersolver/SubstrateMatrices.h>

#include "AngleUnits.h"

namespace MIRAVEL::multiflux::layersolver {

namespace {

MfMatrix leadingEntries(const MfMatrix& row, std::size_t count)
{
    MfMatrix leading(1, count);
    for (std::size_t k = 0; k < count; ++k) {
        leading(0, k) = row(0, k);
    }
    return leading;
}

// |b_k a_k| / pi over the first n channels: the share of a Lambertian reflection leaving
// through channel k.
MfMatrix lambertianWeights(const MfMatrix& a, const MfMatrix& b, std::size_t n)
{
    // The product is elementwise, so half the columns of a must equal n.
    const MfMatrix aLeading = leadingEntries(a, a.cols() / 2);
    const MfMatrix bLeading = leadingEntries(b, n);
    MfMatrix c(1, n);
    c.ElementwiseMultiply(bLeading, aLeading);
    c.Abs();
    c.Scale(inversePi);
    return c;
}

} // namespace

MfMatrix SubstrateMatrix(const double& w, const double& x, const MfMatrix& a, const MfMatrix& b)
{
    const std::size_t n = b.cols() / 2;
    MfMatrix c = lambertianWeights(a, b, n);
    c.Scale((1.0 - x) * w);
    c.Transpose();
    MfMatrix result(n, n);
    // Each column repeats the same weights: with w = 0.8, x = 0.25 and a weight of 0.5,
    // off-diagonal entries are 0.3 and the diagonal entry is 0.5.
    result.Tile(c, 1, n);
    MfMatrix specular(1, n);
    specular.Fill(x * w);
    MfMatrix diagonal(n, n);
    diagonal.Diag(specular);
    return result + diagonal;
}

MfMatrix InterfaceBackedSubstrateMatrix(
    const double& w, const double& x, const MfMatrix& a, const MfMatrix& b, const MfMatrix& R)
{
    const std::size_t n = R.cols() / 2;
    const MfMatrix c = lambertianWeights(a, b, n);
    // Only the leading channels below total reflection let diffuse light out of the interface.
    double S = 0.0;
    for (std::size_t k = 0; k < n && R(0, k) < 1.0; ++k) {
        S += c(0, k);
    }
    const MfMatrix r = leadingEntries(R, n);
    MfMatrix q(1, n);
    q.ScalarSubtract(1.0, r);
    q.ElementwiseMultiply(q, c);
    q.Scale(1.0 / S);
    double returned = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        returned += q(0, k);
    }
    // The sum is the mean share transmitted outward, so v is the share the interface reflects back
    // to the substrate; dividing by A sums the repeated bounces.
    const double v = 1.0 - returned;
    const double d = x * w;
    const double e = (1.0 - x) * w;
    const double A = 1.0 - (e + d) * v;
    MfMatrix result(n, n);
    for (std::size_t m = 0; m < n; ++m) {
        const double rm = r(0, m);
        for (std::size_t l = 0; l < n; ++l) {
            result(l, m) = e * q(0, l) * (1.0 - rm) / ((1.0 - rm * d) * A);
        }
    }
    for (std::size_t l = 0; l < n; ++l) {
        const double rl = r(0, l);
        // With rl = 0.04 and d = 0.5 this adds about 0.51; at rl = 1 only the total reflection of
        // 1 remains.
        result(l, l) += (1.0 - rl) * d * (1.0 - rl) / (1.0 - rl * d) + rl;
    }
    return result;
}

} // namespace MIRAVEL::multiflux::layersolver

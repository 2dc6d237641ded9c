// Francis QR for real non-symmetric matrices, in the order of the classic balance /
// elimination-to-Hessenberg / accumulate / double-shift QR / back-substitute / back-transform
// routines. Every eigenvalue comes out real: a 2 x 2 block takes the real formula whatever the
// sign of its discriminant, and the back-substitution treats every position as real. The
// eigenvalue order, the max-norm normalisation and the error codes are what callers rely on.
#include "RealEigenDecomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MIRAVEL::multiflux::layersolver {

namespace {

constexpr double epsilon = 2.220446049250313e-16; // 2^-52
constexpr std::int32_t maxQrIterations = 30; // per eigenvalue

void swapRows(SquareArray& a, std::int32_t i, std::int32_t k, std::int32_t c1, std::int32_t c2)
{
    for (std::int32_t j = c1; j <= c2; ++j) {
        std::swap(a[i][j], a[k][j]);
    }
}

void swapColumns(SquareArray& a, std::int32_t j, std::int32_t k, std::int32_t r1, std::int32_t r2)
{
    for (std::int32_t i = r1; i <= r2; ++i) {
        std::swap(a[i][j], a[i][k]);
    }
}

} // namespace

std::int32_t RealEigenDecomposition(
    std::int32_t n, SquareArray& a, SquareArray& z, std::vector<double>& wr)
{
    if (n < 2) {
        return EigenOrderBelowTwo;
    }
    std::vector<double> scale(static_cast<std::size_t>(n), 0.0);
    std::int32_t low = 0;
    std::int32_t high = 0;
    BalanceMatrix(n, a, scale, low, high, 2);
    std::vector<std::int32_t> pivots(static_cast<std::size_t>(n), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        pivots[i] = i;
    }
    ReduceToHessenberg(n, low, high, a, pivots);
    AccumulateHessenbergTransforms(n, low, high, a, pivots, z);
    const std::int32_t code = HessenbergQrIteration(n, low, high, a, wr, z);
    if (code != EigenSuccess) {
        return EigenNoConvergence + code;
    }
    UnbalanceEigenvectors(n, low, high, scale, z);
    NormalizeEigenvectors(n, z);
    return EigenSuccess;
}

std::int32_t BalanceMatrix(std::int32_t n, SquareArray& a, std::vector<double>& scale,
    std::int32_t& low, std::int32_t& high, std::int32_t radix)
{
    const double beta = radix;
    const double beta2 = static_cast<double>(radix * radix);
    std::int32_t k = n - 1;
    std::int32_t m = 0;

    // Rows that isolate an eigenvalue go to the bottom.
    for (bool found = true; found;) {
        found = false;
        for (std::int32_t j = k; j >= 0; --j) {
            double r = 0.0;
            for (std::int32_t i = 0; i <= k; ++i) {
                if (i != j) {
                    r += std::fabs(a[j][i]);
                }
            }
            if (r == 0.0) {
                scale[k] = j;
                if (j != k) {
                    swapColumns(a, j, k, 0, k);
                    swapRows(a, j, k, 0, n - 1);
                }
                --k;
                found = true;
            }
        }
    }
    // Columns that isolate an eigenvalue go to the left.
    for (bool found = true; found;) {
        found = false;
        for (std::int32_t j = m; j <= k; ++j) {
            double c = 0.0;
            for (std::int32_t i = m; i <= k; ++i) {
                if (i != j) {
                    c += std::fabs(a[i][j]);
                }
            }
            if (c == 0.0) {
                scale[m] = j;
                if (j != m) {
                    swapColumns(a, j, m, 0, k);
                    swapRows(a, j, m, m, n - 1);
                }
                ++m;
                found = true;
            }
        }
    }
    low = m;
    high = k;
    for (std::int32_t i = low; i <= high; ++i) {
        scale[i] = 1.0;
    }
    // Scale rows and columns by powers of the radix until their norms are close.
    for (bool scaled = true; scaled;) {
        scaled = false;
        for (std::int32_t i = low; i <= high; ++i) {
            double c = 0.0;
            double r = 0.0;
            for (std::int32_t j = low; j <= high; ++j) {
                if (j != i) {
                    c += std::fabs(a[j][i]);
                    r += std::fabs(a[i][j]);
                }
            }
            // A row or column that is zero inside [low, high] could never be brought into
            // balance: the scaling loops below would not end.
            if (c == 0.0 || r == 0.0) {
                continue;
            }
            double g = r / beta;
            double f = 1.0;
            const double s = c + r;
            while (c < g) {
                c *= beta2;
                f *= beta;
            }
            g = r * beta;
            while (c >= g) {
                c /= beta2;
                f /= beta;
            }
            if ((c + r) / f < 0.95 * s) {
                scale[i] *= f;
                const double inverse = 1.0 / f;
                for (std::int32_t j = low; j < n; ++j) {
                    a[i][j] *= inverse;
                }
                for (std::int32_t j = 0; j <= high; ++j) {
                    a[j][i] *= f;
                }
                scaled = true;
            }
        }
    }
    return 0;
}

std::int32_t ReduceToHessenberg(std::int32_t n, std::int32_t low, std::int32_t high, SquareArray& a,
    std::vector<std::int32_t>& pivots)
{
    for (std::int32_t m = low + 1; m < high; ++m) {
        double x = 0.0;
        std::int32_t i = m;
        for (std::int32_t j = m; j <= high; ++j) {
            if (std::fabs(a[j][m - 1]) > std::fabs(x)) {
                x = a[j][m - 1];
                i = j;
            }
        }
        pivots[m] = i;
        if (i != m) {
            swapRows(a, i, m, m - 1, n - 1);
            swapColumns(a, i, m, 0, high);
        }
        if (x != 0.0) {
            for (std::int32_t r = m + 1; r <= high; ++r) {
                double y = a[r][m - 1];
                if (y != 0.0) {
                    y /= x;
                    a[r][m - 1] = y;
                    for (std::int32_t j = m; j < n; ++j) {
                        a[r][j] -= y * a[m][j];
                    }
                    for (std::int32_t j = 0; j <= high; ++j) {
                        a[j][m] += y * a[j][r];
                    }
                }
            }
        }
    }
    return 0;
}

std::int32_t AccumulateHessenbergTransforms(std::int32_t n, std::int32_t low, std::int32_t high,
    const SquareArray& a, const std::vector<std::int32_t>& pivots, SquareArray& z)
{
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            z[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    for (std::int32_t mp = high - 1; mp >= low + 1; --mp) {
        for (std::int32_t r = mp + 1; r <= high; ++r) {
            z[r][mp] = a[r][mp - 1];
        }
        const std::int32_t j = pivots[mp];
        if (j != mp) {
            for (std::int32_t c = mp; c <= high; ++c) {
                z[mp][c] = z[j][c];
                z[j][c] = 0.0;
            }
            z[j][mp] = 1.0;
        }
    }
    return 0;
}

namespace {

/// The shift of a Francis step: x and y the trailing diagonal entries, w the product of the
/// trailing off-diagonal pair (or their exceptional stand-ins).
struct FrancisShift {
    double x;
    double y;
    double w;
};

/// The first Householder vector of a Francis step, scaled so |p| + |q| + |r| = 1.
struct Reflector {
    double p;
    double q;
    double r;
};

/// The lowest l in [low, en] below which the subdiagonal element counts as zero.
std::int32_t findSmallSubdiagonal(const SquareArray& a, std::int32_t low, std::int32_t en)
{
    std::int32_t l = en;
    while (l > low
        && !(epsilon * (std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l]))
            >= std::fabs(a[l][l - 1]))) {
        --l;
    }
    return l;
}

/// A 2 x 2 block at rows na = en - 1 and en: both roots taken as real, also for a complex
/// pair, and the block rotated to upper triangular form (rows, columns and z).
void splitOffTwoRoots(std::int32_t n, std::int32_t low, std::int32_t high, std::int32_t en,
    double t, const FrancisShift& shift, SquareArray& a, std::vector<double>& wr, SquareArray& z)
{
    const std::int32_t na = en - 1;
    double x = shift.x;
    const double y = shift.y;
    const double w = shift.w;
    double p = (y - x) * 0.5;
    double q = p * p + w;
    double zz = std::sqrt(std::fabs(q));
    x = x + t;
    a[en][en] = x;
    a[na][na] = y + t;
    zz = p < 0.0 ? p - zz : p + zz;
    wr[na] = x + zz;
    // Equal shifted diagonals with a zero off-diagonal product leave zz = 0: the block is then
    // a double root.
    wr[en] = zz != 0.0 ? x - w / zz : wr[na];
    x = a[en][na];
    const double r = std::sqrt(zz * zz + x * x);
    p = x / r;
    q = zz / r;
    for (std::int32_t j = na; j < n; ++j) {
        const double v = a[na][j];
        a[na][j] = q * v + p * a[en][j];
        a[en][j] = q * a[en][j] - p * v;
    }
    for (std::int32_t i = 0; i <= en; ++i) {
        const double v = a[i][na];
        a[i][na] = q * v + p * a[i][en];
        a[i][en] = q * a[i][en] - p * v;
    }
    for (std::int32_t i = low; i <= high; ++i) {
        const double v = z[i][na];
        z[i][na] = q * v + p * z[i][en];
        z[i][en] = q * z[i][en] - p * v;
    }
}

/// After 10 and 20 iterations without convergence, a shift from the magnitudes of the last
/// subdiagonal elements; the shift so far goes into t and off the diagonal of rows low..en.
FrancisShift exceptionalShift(
    std::int32_t low, std::int32_t en, double x, double& t, SquareArray& a)
{
    const std::int32_t na = en - 1;
    t += x;
    for (std::int32_t i = low; i <= en; ++i) {
        a[i][i] -= x;
    }
    const double s = std::fabs(a[en][na]) + std::fabs(a[na][en - 2]);
    const double shifted = 0.75 * s;
    return { shifted, shifted, -0.4375 * s * s };
}

/// The row m in [l, en - 2] where the step starts (two consecutive small subdiagonal
/// elements, or l), with the step's first reflector there.
std::int32_t findFrancisStart(const SquareArray& a, std::int32_t l, std::int32_t en,
    const FrancisShift& shift, Reflector& reflector)
{
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0, zz = 0.0;
    std::int32_t m = en - 2;
    for (; m >= l; --m) {
        zz = a[m][m];
        r = shift.x - zz;
        s = shift.y - zz;
        p = (r * s - shift.w) / a[m + 1][m] + a[m][m + 1];
        q = a[m + 1][m + 1] - zz - r - s;
        r = a[m + 2][m + 1];
        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
        p /= s;
        q /= s;
        r /= s;
        if (m == l) {
            break;
        }
        if (std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r)) <= epsilon * std::fabs(p)
                * (std::fabs(a[m - 1][m - 1]) + std::fabs(zz) + std::fabs(a[m + 1][m + 1]))) {
            break;
        }
    }
    reflector = { p, q, r };
    return m;
}

/// The double QR step on rows l..en and columns m..en, chasing the bulge down with 3 x 3
/// Householder reflections (2 x 2 at the last row), applied to the whole matrix and to z.
void performFrancisStep(std::int32_t n, std::int32_t low, std::int32_t high, std::int32_t l,
    std::int32_t m, std::int32_t en, const Reflector& start, SquareArray& a, SquareArray& z)
{
    for (std::int32_t i = m + 2; i <= en; ++i) {
        a[i][i - 2] = 0.0;
    }
    for (std::int32_t i = m + 3; i <= en; ++i) {
        a[i][i - 3] = 0.0;
    }
    const std::int32_t na = en - 1;
    double p = start.p, q = start.q, r = start.r, x = 0.0;
    for (std::int32_t k = m; k <= na; ++k) {
        const bool last = k == na;
        if (k != m) {
            p = a[k][k - 1];
            q = a[k + 1][k - 1];
            r = last ? 0.0 : a[k + 2][k - 1];
            x = std::fabs(p) + std::fabs(q) + std::fabs(r);
            if (x == 0.0) {
                continue;
            }
            p /= x;
            q /= x;
            r /= x;
        }
        double s = std::sqrt(p * p + q * q + r * r);
        if (p < 0.0) {
            s = -s;
        }
        if (k != m) {
            a[k][k - 1] = -s * x;
        } else if (l != m) {
            a[k][k - 1] = -a[k][k - 1];
        }
        p += s;
        x = p / s;
        const double y = q / s;
        const double u = r / s;
        q /= p;
        r /= p;
        for (std::int32_t j = k; j < n; ++j) {
            double g = a[k][j] + q * a[k + 1][j];
            if (!last) {
                g += r * a[k + 2][j];
                a[k + 2][j] -= g * u;
            }
            a[k + 1][j] -= g * y;
            a[k][j] -= g * x;
        }
        const std::int32_t lastRow = std::min(en, k + 3);
        for (std::int32_t i = 0; i <= lastRow; ++i) {
            double g = x * a[i][k] + y * a[i][k + 1];
            if (!last) {
                g += u * a[i][k + 2];
                a[i][k + 2] -= g * r;
            }
            a[i][k + 1] -= g * q;
            a[i][k] -= g;
        }
        for (std::int32_t i = low; i <= high; ++i) {
            double g = x * z[i][k] + y * z[i][k + 1];
            if (!last) {
                g += u * z[i][k + 2];
                z[i][k + 2] -= g * r;
            }
            z[i][k + 1] -= g * q;
            z[i][k] -= g;
        }
    }
}

} // namespace

std::int32_t HessenbergQrIteration(std::int32_t n, std::int32_t low, std::int32_t high,
    SquareArray& a, std::vector<double>& wr, SquareArray& z)
{
    for (std::int32_t i = 0; i < n; ++i) {
        if (i < low || i > high) {
            wr[i] = a[i][i];
        }
    }
    std::int32_t en = high;
    double t = 0.0; // the sum of the exceptional shifts
    while (en >= low) {
        std::int32_t its = 0;
        const std::int32_t na = en - 1;
        for (;;) {
            const std::int32_t l = findSmallSubdiagonal(a, low, en);
            FrancisShift shift { a[en][en], 0.0, 0.0 };
            if (l == en) {
                a[en][en] = shift.x + t;
                wr[en] = shift.x + t;
                en -= 1;
                break;
            }
            shift.y = a[na][na];
            shift.w = a[en][na] * a[na][en];
            if (l == na) {
                splitOffTwoRoots(n, low, high, en, t, shift, a, wr, z);
                en -= 2;
                break;
            }
            if (its == maxQrIterations) {
                return en;
            }
            if (its == 10 || its == 20) {
                shift = exceptionalShift(low, en, shift.x, t, a);
            }
            ++its;
            Reflector reflector {};
            const std::int32_t m = findFrancisStart(a, l, en, shift, reflector);
            performFrancisStep(n, low, high, l, m, en, reflector, a, z);
        }
    }
    return BackSubstituteEigenvectors(n, low, high, a, wr, z) != 0 ? BackSubstitutionFailed
                                                                   : EigenSuccess;
}

std::int32_t BackSubstituteEigenvectors(std::int32_t n, std::int32_t low, std::int32_t high,
    SquareArray& a, const std::vector<double>& wr, SquareArray& z)
{
    double norm = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = std::max(i - 1, 0); j < n; ++j) {
            norm += std::fabs(a[i][j]);
        }
    }
    if (norm == 0.0) {
        return 1;
    }
    for (std::int32_t en = n - 1; en >= 0; --en) {
        const double p = wr[en];
        a[en][en] = 1.0;
        for (std::int32_t i = en - 1; i >= 0; --i) {
            double w = a[i][i] - p;
            double r = a[i][en];
            for (std::int32_t j = i + 1; j < en; ++j) {
                r += a[i][j] * a[j][en];
            }
            if (w == 0.0) {
                w = epsilon * norm;
            }
            a[i][en] = -(r / w);
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if (i < low || i > high) {
            for (std::int32_t j = i + 1; j < n; ++j) {
                z[i][j] = a[i][j];
            }
        }
    }
    for (std::int32_t j = n - 1; j >= low; --j) {
        const std::int32_t m = std::min(j, high);
        for (std::int32_t i = low; i <= high; ++i) {
            double sum = 0.0;
            for (std::int32_t c = low; c <= m; ++c) {
                sum += z[i][c] * a[c][j];
            }
            z[i][j] = sum;
        }
    }
    return 0;
}

std::int32_t UnbalanceEigenvectors(std::int32_t n, std::int32_t low, std::int32_t high,
    const std::vector<double>& scale, SquareArray& z)
{
    for (std::int32_t i = low; i <= high; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            z[i][j] *= scale[i];
        }
    }
    const auto exchange = [&](std::int32_t i) {
        const auto c = static_cast<std::int32_t>(scale[i]);
        if (c != i) {
            swapRows(z, i, c, 0, n - 1);
        }
    };
    for (std::int32_t i = low - 1; i >= 0; --i) {
        exchange(i);
    }
    for (std::int32_t i = high + 1; i < n; ++i) {
        exchange(i);
    }
    return 0;
}

std::int32_t NormalizeEigenvectors(std::int32_t n, SquareArray& z)
{
    for (std::int32_t k = 0; k < n; ++k) {
        double v = z[0][k];
        for (std::int32_t i = 1; i < n; ++i) {
            if (std::fabs(z[i][k]) > std::fabs(v)) {
                v = z[i][k];
            }
        }
        if (v != 0.0) {
            const double inverse = 1.0 / v;
            for (std::int32_t i = 0; i < n; ++i) {
                z[i][k] *= inverse;
            }
        }
    }
    return 0;
}

} // namespace MIRAVEL::multiflux::layersolver

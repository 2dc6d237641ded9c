// The Golub-Reinsch singular value decomposition: Householder reduction to
// bidiagonal form, accumulation of both transformations, implicit-shift QR
// sweeps. The fits of the colour core depend on exactly these steps, the
// pass limit and the descending order, so no library replaces them.

#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>
#include <kelvane/Core/Common/LinearCal/MathEngine.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include "Core/Common/LinearCal/HouseholderQr.h"
#include "Core/Common/LinearCal/SharedMathEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace kelvane {

namespace {

/// A shift sweep more than this many times on one value means no convergence.
constexpr int lastPass = 29;

/// Pseudo-inverses of matrices this many times taller than wide, and this
/// wide at least, reduce the matrix to its square R first: the
/// decomposition's rotations then run over n rows instead of m.
constexpr int tallRatio = 2;
constexpr int tallMinimumColumns = 8;

/// |x| with the sign of y; y = 0 counts as positive.
double withSignOf(double x, double y)
{
    return y >= 0.0 ? std::fabs(x) : -std::fabs(x);
}

/// sqrt(a^2 + b^2) without destructive overflow or underflow.
double pythag(double a, double b)
{
    const double absA = std::fabs(a);
    const double absB = std::fabs(b);
    if (absA > absB)
        return absA * std::sqrt(1.0 + (absB / absA) * (absB / absA));
    if (b != 0.0)
        return absB * std::sqrt(1.0 + (absA / absB) * (absA / absB));
    return 0.0;
}

/// A dense work matrix, stored column by column: the reduction and the
/// rotations walk down columns.
class Dense {
public:
    /// `values`, when given, are row-major.
    Dense(int rows, int columns, const double* values = nullptr)
        : m_rows(rows)
        , m_values(static_cast<std::size_t>(rows) * columns, 0.0)
    {
        if (values)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    (*this)(r, c) = values[static_cast<std::size_t>(r) * columns + c];
    }
    double& operator()(int r, int c) { return m_values[static_cast<std::size_t>(c) * m_rows + r]; }

private:
    int m_rows;
    std::vector<double> m_values;
};

/// Rotates columns i and j of a matrix of `rows` rows by (c, s). Processors
/// with AVX2 take a copy built for it, without fused multiply-adds: the
/// same roundings, twice the width.
__attribute__((target_clones("avx2", "default"))) void rotateColumns(
    Dense& m, int rows, int j, int i, double c, double s)
{
    for (int r = 0; r < rows; ++r) {
        const double y = m(r, j);
        const double z = m(r, i);
        m(r, j) = y * c + z * s;
        m(r, i) = z * c - y * s;
    }
}

/// The decomposition in progress: a (m x n) becomes U, w the singular
/// values, v (n x n) the right singular vectors.
struct Decomposition {
    int m;
    int n;
    Dense a;
    std::vector<double> w;
    Dense v;
    std::vector<double> rv1;
    double anorm = 0.0;

    explicit Decomposition(const cMatrixDC& A)
        : Decomposition(A.numberOfRows(), A.numberOfColumns(), A.data())
    {
    }
    Decomposition(int rows, int columns, const double* rowMajor)
        : m(rows)
        , n(columns)
        , a(m, n, rowMajor)
        , w(n, 0.0)
        , v(n, n)
        , rv1(n, 0.0)
    {
    }

    /// All four steps; false when a value did not converge.
    bool run()
    {
        bidiagonalise();
        accumulateRight();
        accumulateLeft();
        return diagonalise();
    }

    void bidiagonalise();
    void accumulateRight();
    void accumulateLeft();
    bool diagonalise();
};

void Decomposition::bidiagonalise()
{
    std::vector<double> rowSums(static_cast<std::size_t>(m), 0.0);
    double g = 0.0;
    double scale = 0.0;
    for (int i = 0; i < n; ++i) {
        const int l = i + 1;
        rv1[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i < m) {
            for (int r = i; r < m; ++r)
                scale += std::fabs(a(r, i));
            if (scale != 0.0) {
                for (int r = i; r < m; ++r) {
                    a(r, i) /= scale;
                    s += a(r, i) * a(r, i);
                }
                const double f = a(i, i);
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                a(i, i) = f - g;
                for (int j = l; j < n; ++j) {
                    double t = 0.0;
                    for (int r = i; r < m; ++r)
                        t += a(r, i) * a(r, j);
                    const double factor = t / h;
                    for (int r = i; r < m; ++r)
                        a(r, j) += factor * a(r, i);
                }
                for (int r = i; r < m; ++r)
                    a(r, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m && i != n - 1) {
            for (int c = l; c < n; ++c)
                scale += std::fabs(a(i, c));
            if (scale != 0.0) {
                for (int c = l; c < n; ++c) {
                    a(i, c) /= scale;
                    s += a(i, c) * a(i, c);
                }
                const double f = a(i, l);
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                a(i, l) = f - g;
                for (int c = l; c < n; ++c)
                    rv1[c] = a(i, c) / h;
                // Row r gets t_r = sum over c of a(r, c) a(i, c), then
                // a(r, c) += t_r rv1[c]; walked column by column (each t_r
                // summed in the same order), as the storage lies.
                std::fill(rowSums.begin() + l, rowSums.begin() + m, 0.0);
                for (int c = l; c < n; ++c) {
                    const double factor = a(i, c);
                    for (int r = l; r < m; ++r)
                        rowSums[r] += a(r, c) * factor;
                }
                for (int c = l; c < n; ++c) {
                    const double factor = rv1[c];
                    for (int r = l; r < m; ++r)
                        a(r, c) += rowSums[r] * factor;
                }
                for (int c = l; c < n; ++c)
                    a(i, c) *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
}

void Decomposition::accumulateRight()
{
    double g = 0.0;
    int l = n;
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                for (int j = l; j < n; ++j)
                    v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j < n; ++j) {
                    double t = 0.0;
                    for (int c = l; c < n; ++c)
                        t += a(i, c) * v(c, j);
                    for (int c = l; c < n; ++c)
                        v(c, j) += t * v(c, i);
                }
            }
            for (int j = l; j < n; ++j)
                v(i, j) = v(j, i) = 0.0;
        }
        v(i, i) = 1.0;
        g = rv1[i];
        l = i;
    }
}

void Decomposition::accumulateLeft()
{
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        const int l = i + 1;
        double g = w[i];
        for (int j = l; j < n; ++j)
            a(i, j) = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double t = 0.0;
                for (int r = l; r < m; ++r)
                    t += a(r, i) * a(r, j);
                const double f = (t / a(i, i)) * g;
                for (int r = i; r < m; ++r)
                    a(r, j) += f * a(r, i);
            }
            for (int r = i; r < m; ++r)
                a(r, i) *= g;
        } else {
            for (int r = i; r < m; ++r)
                a(r, i) = 0.0;
        }
        a(i, i) += 1.0;
    }
}

bool Decomposition::diagonalise()
{
    // Exact comparisons: a value is negligible when adding it to the norm
    // estimate changes nothing.
    const auto negligible = [this](double x) { return std::fabs(x) + anorm == anorm; };
    for (int p = n - 1; p >= 0; --p) {
        for (int pass = 0;; ++pass) {
            int l = p;
            bool cancel = true;
            for (; l >= 0; --l) {
                // rv1[0] is always 0; stopping at l = 0 outright keeps a NaN
                // norm estimate from reading before w.
                if (l == 0 || negligible(rv1[l])) {
                    cancel = false;
                    break;
                }
                if (negligible(w[l - 1]))
                    break;
            }
            if (cancel) {
                double c = 0.0;
                double s = 1.0;
                for (int i = l; i <= p; ++i) {
                    const double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (negligible(f))
                        break;
                    const double g = w[i];
                    const double h = pythag(f, g);
                    w[i] = h;
                    c = g / h;
                    s = -f / h;
                    rotateColumns(a, m, l - 1, i, c, s);
                }
            }
            const double z = w[p];
            if (l == p) {
                if (z < 0.0) {
                    w[p] = -z;
                    for (int r = 0; r < n; ++r)
                        v(r, p) = -v(r, p);
                }
                break;
            }
            if (pass == lastPass)
                return false;

            // Shift from the bottom 2 x 2 minor.
            double x = w[l];
            const int q = p - 1;
            double y = w[q];
            double g = rv1[q];
            double h = rv1[p];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;

            double c = 1.0;
            double s = 1.0;
            for (int j = l; j <= q; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                double zz = pythag(f, h);
                rv1[j] = zz;
                c = f / zz;
                s = h / zz;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotateColumns(v, n, j, i, c, s);
                zz = pythag(f, h);
                w[j] = zz;
                if (zz != 0.0) {
                    c = f / zz;
                    s = h / zz;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(a, m, j, i, c, s);
            }
            rv1[l] = 0.0;
            rv1[p] = f;
            w[p] = x;
        }
    }
    return true;
}

/// The order of the singular values, largest first. All n are sorted with
/// their vectors before the first min(m, n) are kept: for a matrix wider
/// than tall, a zero among the first min(m, n) would otherwise push a real
/// singular value out.
std::vector<int> descendingOrder(const std::vector<double>& w)
{
    const int n = static_cast<int>(w.size());
    std::vector<int> identity(std::max(n, 1));
    std::iota(identity.begin(), identity.end(), 0);
    cDataCollectionInt indices(n, 1, identity.data());
    cMatrixDC values;
    values.resizeAndCopy(n, 1, w.data());
    cMatrixDC sorted;
    values.sortRows(sorted, false, indices, true);
    return std::vector<int>(indices.data(), indices.data() + n);
}

/// pinv(A) of a matrix at least `tallRatio` times taller than wide, through
/// A = Q R: the decomposition R = U W V^T works on n x n only, and
/// pinv(A) = V W^+ U^T Q^T. Empty when the decomposition fails.
cMatrixDC tallPseudoInverse(const cMatrixDC& A)
{
    const int m = A.numberOfRows();
    const int n = A.numberOfColumns();
    const qr::HouseholderQr factors(A.data(), m, n);
    Decomposition d(n, n, factors.upperTriangle().data());
    if (!d.run())
        return cMatrixDC();
    // c = [U W^+ V^T; 0] (m x n, row-major), then Q c = pinv(A)^T.
    std::vector<double> c(static_cast<std::size_t>(m) * n, 0.0);
    for (int i = 0; i < n; ++i) {
        // Every positive singular value is inverted; the others stay out.
        if (!(d.w[i] > 0.0))
            continue;
        const double inverse = 1.0 / d.w[i];
        const double* vColumn = &d.v(0, i);
        for (int r = 0; r < n; ++r) {
            const double factor = d.a(r, i) * inverse;
            double* row = &c[static_cast<std::size_t>(r) * n];
            for (int col = 0; col < n; ++col)
                row[col] += factor * vColumn[col];
        }
    }
    factors.applyQ(c.data(), n);
    cMatrixDC result;
    result.resize(n, m);
    double* out = result.data();
    for (int r = 0; r < m; ++r)
        for (int col = 0; col < n; ++col)
            out[static_cast<std::size_t>(col) * m + r] = c[static_cast<std::size_t>(r) * n + col];
    return result;
}

} // namespace

bool cMathEngine::svd(const cMatrixDC& A, cMatrixDC& U, cMatrixDC& W, cMatrixDC& V, bool thin) const
{
    Decomposition d(A);
    if (!d.run())
        return false;

    const int m = d.m;
    const int n = d.n;
    const int k = std::min(m, n);
    const std::vector<int> order = descendingOrder(d.w);
    U.resizeAndFill(m, thin ? k : m, 0.0);
    W.resizeAndFill(thin ? k : m, thin ? k : n, 0.0);
    V.resizeAndFill(n, thin ? k : n, 0.0);
    for (int i = 0; i < k; ++i) {
        const int from = order[i];
        W.at(i, i) = d.w[from];
        for (int r = 0; r < m; ++r)
            U.at(r, i) = d.a(r, from);
        for (int r = 0; r < n; ++r)
            V.at(r, i) = d.v(r, from);
    }
    return true;
}

cMatrixDC cMatrixDC::pseudoInverse() const
{
    KV_CHECK(m_numItems > 0 && m_itemSize > 0, "(mNumItems > 0) && (mItemSize > 0)");
    // The decomposition of an m x n matrix accumulates an n x n V: for a wide
    // matrix that is the larger side, so the transpose (n x m, V only m x m)
    // is decomposed instead, and pinv(A) = pinv(A^T)^T.
    if (m_numItems < m_itemSize) {
        const cMatrixDC inverseOfTranspose = transposed().pseudoInverse();
        return inverseOfTranspose.numberOfRows() == 0 ? cMatrixDC()
                                                      : inverseOfTranspose.transposed();
    }
    if (m_numItems >= tallRatio * m_itemSize && m_itemSize >= tallMinimumColumns)
        return tallPseudoInverse(*this);
    cMatrixDC U;
    cMatrixDC W;
    cMatrixDC V;
    if (!sharedMathEngine().svd(*this, U, W, V, true))
        return cMatrixDC();
    // No relative threshold: every positive singular value is inverted.
    for (int i = 0; i < W.numberOfRows(); ++i) {
        double& value = W.at(i, i);
        if (value > 0.0)
            value = 1.0 / value;
    }
    return V * W * U.transposed();
}

} // namespace kelvane

// Reflectors are gathered in blocks (I - V T V^T, the compact WY form), so
// the large updates run as row-by-row sums of several rows at once: every
// row of the updated matrix is read and written once per block instead of
// twice per reflector.

#include "Core/Common/LinearCal/HouseholderQr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelvane::qr {

/// A block of reflectors acting on rows first … m - 1: V (rows x width,
/// row-major, unit diagonal and zeros above it written out) and the upper
/// triangular T (width x width) with H_0 … H_{width-1} = I - V T V^T.
struct Block {
    int first = 0;
    int rows = 0;
    int width = 0;
    std::vector<double> v;
    std::vector<double> t;

    double vAt(int r, int i) const { return v[static_cast<std::size_t>(r) * width + i]; }
};

namespace {

/// Reflectors per block.
constexpr int blockWidth = 16;

using Index = std::ptrdiff_t;

/// dst[c] += sum over i < count of s[i] x[i][c], for c < length; up to
/// four terms per pass over dst. Processors with AVX2 take a copy built for
/// it: twice the width, and without fused multiply-adds, so every processor
/// rounds alike.
__attribute__((target_clones("avx2", "default"))) void addScaledRows(
    double* __restrict dst, const double* s, const double* const* x, int count, int length)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const double s0 = s[i];
        const double s1 = s[i + 1];
        const double s2 = s[i + 2];
        const double s3 = s[i + 3];
        const double* __restrict x0 = x[i];
        const double* __restrict x1 = x[i + 1];
        const double* __restrict x2 = x[i + 2];
        const double* __restrict x3 = x[i + 3];
        for (int c = 0; c < length; ++c)
            dst[c] += s0 * x0[c] + s1 * x1[c] + s2 * x2[c] + s3 * x3[c];
    }
    for (; i < count; ++i) {
        const double si = s[i];
        const double* __restrict xi = x[i];
        for (int c = 0; c < length; ++c)
            dst[c] += si * xi[c];
    }
}

/// c (rows x k, row stride `stride`) becomes (I - V T V^T) c, or with T^T
/// when `transposeT`.
void applyBlock(const Block& b, bool transposeT, double* c, Index stride, int k)
{
    const int width = b.width;
    // w = V^T c, four rows of c at a time.
    std::vector<double> w(static_cast<std::size_t>(width) * k, 0.0);
    std::vector<double> factors(4);
    const double* rows[4];
    for (int r = 0; r < b.rows; r += 4) {
        const int count = std::min(4, b.rows - r);
        for (int q = 0; q < count; ++q)
            rows[q] = c + (r + q) * stride;
        // V is zero above its diagonal: row r + q reaches reflectors 0 … r + q.
        for (int i = 0; i < width && i <= r + count - 1; ++i) {
            for (int q = 0; q < count; ++q)
                factors[q] = b.vAt(r + q, i);
            addScaledRows(&w[static_cast<std::size_t>(i) * k], factors.data(), rows, count, k);
        }
    }
    // w = T w or T^T w, in place: T is upper triangular, so row i of T w
    // needs rows i … and row i of T^T w rows … i.
    std::vector<double> row(static_cast<std::size_t>(k));
    for (int step = 0; step < width; ++step) {
        const int i = transposeT ? width - 1 - step : step;
        std::fill(row.begin(), row.end(), 0.0);
        const int from = transposeT ? 0 : i;
        const int to = transposeT ? i : width - 1;
        for (int p = from; p <= to; ++p) {
            const double tp = transposeT ? b.t[static_cast<std::size_t>(p) * width + i]
                                         : b.t[static_cast<std::size_t>(i) * width + p];
            const double* wp = &w[static_cast<std::size_t>(p) * k];
            for (int col = 0; col < k; ++col)
                row[col] += tp * wp[col];
        }
        std::copy(row.begin(), row.end(), w.begin() + static_cast<Index>(i) * k);
    }
    // c -= V w.
    std::vector<const double*> wRows(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        wRows[i] = &w[static_cast<std::size_t>(i) * k];
    std::vector<double> minusV(static_cast<std::size_t>(width));
    for (int r = 0; r < b.rows; ++r) {
        const int count = std::min(width, r + 1);
        for (int i = 0; i < count; ++i)
            minusV[i] = -b.vAt(r, i);
        addScaledRows(c + r * stride, minusV.data(), wRows.data(), count, k);
    }
}

/// Factors columns first … first + width - 1 (rows first … m - 1) of the
/// row-major a (stride n) one reflector at a time, updating only these
/// columns. Answers the reflectors' scales.
std::vector<double> factorPanel(double* a, int m, int n, int first, int width)
{
    std::vector<double> tau(static_cast<std::size_t>(width), 0.0);
    std::vector<double> w(static_cast<std::size_t>(width));
    const auto at = [a, n](int r, int c) -> double& { return a[static_cast<Index>(r) * n + c]; };
    for (int q = 0; q < width; ++q) {
        const int j = first + q;
        // The norm of the column below the diagonal, scaled against overflow.
        // A NaN must win, not be passed over: otherwise a column of zeros
        // and NaN would be taken as done, and the NaN never reach R.
        double largest = 0.0;
        for (int r = j + 1; r < m; ++r) {
            const double magnitude = std::fabs(at(r, j));
            if (!(magnitude <= largest))
                largest = magnitude;
        }
        if (largest == 0.0)
            continue; // Already zero below the diagonal: H = I.
        double sum = 0.0;
        for (int r = j + 1; r < m; ++r) {
            const double x = at(r, j) / largest;
            sum += x * x;
        }
        const double alpha = at(j, j);
        const double tailNorm = largest * std::sqrt(sum);
        const double beta = -std::copysign(std::hypot(alpha, tailNorm), alpha);
        tau[q] = (beta - alpha) / beta;
        const double scale = 1.0 / (alpha - beta);
        for (int r = j + 1; r < m; ++r)
            at(r, j) *= scale;
        at(j, j) = beta;

        // The rest of the panel: w = v^T a, a -= tau v w.
        const int last = first + width;
        for (int c = j + 1; c < last; ++c)
            w[c - first] = at(j, c);
        for (int r = j + 1; r < m; ++r) {
            const double vr = at(r, j);
            for (int c = j + 1; c < last; ++c)
                w[c - first] += vr * at(r, c);
        }
        for (int c = j + 1; c < last; ++c)
            at(j, c) -= tau[q] * w[c - first];
        for (int r = j + 1; r < m; ++r) {
            const double vr = tau[q] * at(r, j);
            for (int c = j + 1; c < last; ++c)
                at(r, c) -= vr * w[c - first];
        }
    }
    return tau;
}

/// The block of the reflectors just factored in columns first … first +
/// width - 1, T built column by column from the scales and V^T V.
Block makeBlock(const double* a, int m, int n, int first, int width, const std::vector<double>& tau)
{
    Block b;
    b.first = first;
    b.rows = m - first;
    b.width = width;
    b.v.assign(static_cast<std::size_t>(b.rows) * width, 0.0);
    for (int r = 0; r < b.rows; ++r)
        for (int i = 0; i < width && i <= r; ++i)
            b.v[static_cast<std::size_t>(r) * width + i]
                = r == i ? 1.0 : a[static_cast<Index>(first + r) * n + first + i];
    std::vector<double> gram(static_cast<std::size_t>(width) * width, 0.0);
    for (int r = 0; r < b.rows; ++r)
        for (int i = 0; i < width && i <= r; ++i)
            for (int l = i + 1; l < width && l <= r; ++l)
                gram[static_cast<std::size_t>(i) * width + l] += b.vAt(r, i) * b.vAt(r, l);
    b.t.assign(static_cast<std::size_t>(width) * width, 0.0);
    const auto t = [&b, width](int i, int l) -> double& {
        return b.t[static_cast<std::size_t>(i) * width + l];
    };
    for (int l = 0; l < width; ++l) {
        t(l, l) = tau[l];
        // T(0:l, l) = -tau_l T(0:l, 0:l) V(:, 0:l)^T v_l.
        for (int i = 0; i < l; ++i) {
            double s = 0.0;
            for (int p = i; p < l; ++p)
                s += t(i, p) * gram[static_cast<std::size_t>(p) * width + l];
            t(i, l) = -tau[l] * s;
        }
    }
    return b;
}

} // namespace

HouseholderQr::HouseholderQr(const double* rowMajor, int rows, int columns)
    : m_rows(rows)
    , m_columns(columns)
    , m_factors(rowMajor, rowMajor + static_cast<Index>(rows) * columns)
{
    double* a = m_factors.data();
    for (int first = 0; first < columns; first += blockWidth) {
        const int width = std::min(blockWidth, columns - first);
        const std::vector<double> tau = factorPanel(a, rows, columns, first, width);
        Block block = makeBlock(a, rows, columns, first, width, tau);
        const int rest = columns - first - width;
        if (rest > 0)
            applyBlock(block, true, a + static_cast<Index>(first) * columns + first + width,
                columns, rest);
        m_blocks.push_back(std::move(block));
    }
}

HouseholderQr::~HouseholderQr() = default;

std::vector<double> HouseholderQr::upperTriangle() const
{
    const int n = m_columns;
    std::vector<double> r(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int c = i; c < n; ++c)
            r[static_cast<std::size_t>(i) * n + c] = m_factors[static_cast<std::size_t>(i) * n + c];
    return r;
}

void HouseholderQr::applyQ(double* c, int k) const
{
    // Q = B_0 B_1 … : the last block acts first.
    for (auto b = m_blocks.rbegin(); b != m_blocks.rend(); ++b)
        applyBlock(*b, false, c + static_cast<Index>(b->first) * k, k, k);
}

} // namespace kelvane::qr

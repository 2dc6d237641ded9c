#pragma once

// Crout's LU factorisation with implicit partial pivoting and its
// substitution, shared by the two matrix classes of the colour core: both
// must give the very same factors, pivots and statuses.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace kelvane::lu {

/// Status of a singular matrix: an all-zero row, no columns, or a zero pivot.
constexpr int singular = 70;

/// A matrix in row-major storage with its work arrays (one entry per row).
/// It is square, or has rows and no columns (which is singular).
struct Factors {
    int rows;
    int columns;
    double* a;
    double* rowScale;
    int* rowIndex;

    double& at(int r, int c) const { return a[static_cast<long long>(r) * columns + c]; }
};

/// Factorises in place: L below the diagonal (unit diagonal implied), U on
/// and above it. Answers 0 or `singular`; the steps done so far stay.
inline int decompose(Factors m, double& parity)
{
    for (int i = 0; i < m.rows; ++i)
        m.rowIndex[i] = i;
    parity = 1.0;
    // Rows without columns have nothing to scale by. An empty matrix has no
    // last pivot to test; it counts as singular rather than read before the
    // storage.
    if (m.columns == 0 || m.rows == 0)
        return singular;
    const int n = m.columns;

    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            // Only a strictly greater value replaces the maximum, so NaN is ignored.
            const double magnitude = std::fabs(m.at(i, j));
            if (magnitude > big)
                big = magnitude;
        }
        if (big == 0.0)
            return singular;
        m.rowScale[i] = 1.0 / big;
    }

    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double s = m.at(i, j);
            for (int k = 0; k < i; ++k)
                s -= m.at(i, k) * m.at(k, j);
            m.at(i, j) = s;
        }
        double best = 0.0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            double s = m.at(i, j);
            for (int k = 0; k < j; ++k)
                s -= m.at(i, k) * m.at(k, j);
            m.at(i, j) = s;
            const double t = std::fabs(s) * m.rowScale[i];
            if (t > best) {
                best = t;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < n; ++k) {
                const double swapped = m.at(pivot, k);
                m.at(pivot, k) = m.at(j, k);
                m.at(j, k) = swapped;
            }
            parity = -parity;
            m.rowScale[pivot] = m.rowScale[j];
            m.rowIndex[j] = pivot;
        }
        if (m.at(j, j) == 0.0)
            return singular;
        const double reciprocal = 1.0 / m.at(j, j);
        for (int i = j + 1; i < n; ++i)
            m.at(i, j) *= reciprocal;
    }
    return m.at(n - 1, n - 1) == 0.0 ? singular : 0;
}

/// Makes the work arrays that are missing (one entry per row, the scales
/// first; existing ones are reused) and factorises the matrix: 0, 2 when
/// memory runs out, or `singular`.
inline int decomposeWithWorkArrays(int rows, int columns, double* a,
    std::unique_ptr<double[]>& rowScale, std::unique_ptr<int[]>& rowIndex, double& parity)
{
    const std::size_t entries = static_cast<std::size_t>(std::max(rows, 1));
    try {
        if (!rowScale)
            rowScale = std::make_unique_for_overwrite<double[]>(entries);
        if (!rowIndex)
            rowIndex = std::make_unique_for_overwrite<int[]>(entries);
    } catch (const std::bad_alloc&) {
        return 2;
    }
    return decompose({ rows, columns, a, rowScale.get(), rowIndex.get() }, parity);
}

/// Solves L U x = P b in place: `values` holds b on entry and x on return.
inline void solve(Factors m, double* values)
{
    const int n = m.rows;
    for (int i = 0; i < n; ++i) {
        const int ip = m.rowIndex[i];
        double s = values[ip];
        values[ip] = values[i];
        for (int k = 0; k < i; ++k)
            s -= m.at(i, k) * values[k];
        values[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = values[i];
        for (int k = i + 1; k < n; ++k)
            s -= m.at(i, k) * values[k];
        values[i] = s / m.at(i, i);
    }
}

} // namespace kelvane::lu

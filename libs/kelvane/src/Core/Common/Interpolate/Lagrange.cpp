/*
 * Moves data between two evenly spaced integer grids with Lagrange polynomials of a given order.
 * lagrangeResample reads each output from order + 1 neighbouring nodes, while lagrangeDistribute
 * goes the other way and spreads each fine value over coarse nodes. Both need at least order + 1
 * nodes and otherwise return false.
 */
#include <kelvane/Core/Common/Interpolate/Lagrange.h>

#include <algorithm>

namespace kelvane {

namespace {

/// The Lagrange coefficient at `x` of node `j` of the nodes firstNode ..
/// firstNode + order on the grid first + i step.
double coefficient(double x, int first, int step, int firstNode, int order, int j)
{
    const double xj = first + double(firstNode + j) * step;
    double c = 1.0;
    for (int m = 0; m <= order; ++m) {
        if (m == j)
            continue;
        const double xm = first + double(firstNode + m) * step;
        c *= (x - xm) / (xj - xm);
    }
    return c;
}

} // namespace

bool lagrangeResample(int first, int step, int n, int outFirst, int outStep, int outCount,
    int order, const double* values, double* out)
{
    if (n < order + 1)
        return false;
    const int last = first + (n - 1) * step;
    const int half = order / 2;
    for (int k = 0; k < outCount; ++k) {
        const int x = outFirst + k * outStep;
        if (x < first) {
            out[k] = values[0];
        } else if (x > last) {
            out[k] = values[n - 1];
        } else {
            int m = (x - first) / step;
            // Keeps all order + 1 nodes inside the data: for n = 10 and order 3, m stays in 1..7,
            // so firstNode is 0..6.
            m = std::min(std::max(m, half), n + half - order - 1);
            const int firstNode = m - half;
            double sum = 0.0;
            for (int j = 0; j <= order; ++j)
                sum += values[firstNode + j] * coefficient(x, first, step, firstNode, order, j);
            out[k] = sum;
        }
    }
    return true;
}

bool lagrangeDistribute(int fineFirst, int fineStep, int fineCount, int coarseFirst, int coarseStep,
    int coarseCount, int order, const double* fineValues, double* coarseOut)
{
    // Cleared before the size test, so a refused call still leaves zeros.
    std::fill_n(coarseOut, std::max(coarseCount, 0), 0.0);
    if (coarseCount < order + 1)
        return false;
    const int half = order / 2;
    for (int k = 0; k < fineCount; ++k) {
        const int x = fineFirst + k * fineStep;
        const int firstNode = (x - coarseFirst) / coarseStep - half;
        for (int j = 0; j <= order; ++j) {
            // A node off the grid gives its share to the end node. The coefficients of one point
            // sum to 1, so the total is kept up to rounding.
            const int node = std::clamp(firstNode + j, 0, coarseCount - 1);
            coarseOut[node]
                += fineValues[k] * coefficient(x, coarseFirst, coarseStep, firstNode, order, j);
        }
    }
    return true;
}

} // namespace kelvane

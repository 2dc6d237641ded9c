// Times Kelvane's pseudo-inverse (cMatrixDC::pseudoInverse) against the same
// pseudo-inverse from LAPACK's dgesdd (thin SVD, every positive singular
// value inverted, V W^-1 U^T), on the 3 x 176 matrix of a spectral fit and on
// tall matrices. Both results are compared before the times are trusted.
//
// Usage: kelvane-pinv-bench

#include <BenchTiming.h>

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

/// pinv(a) of a row-major m x n matrix through dgesdd, row-major n x m.
std::vector<double> lapackPseudoInverse(const std::vector<double>& a, int m, int n)
{
    const int k = std::min(m, n);
    std::vector<double> work(a);
    std::vector<double> s(static_cast<std::size_t>(k));
    std::vector<double> u(static_cast<std::size_t>(m) * k);
    std::vector<double> vt(static_cast<std::size_t>(k) * n);
    LAPACKE_dgesdd(
        LAPACK_ROW_MAJOR, 'S', m, n, work.data(), n, s.data(), u.data(), k, vt.data(), n);
    std::vector<double> inverse(static_cast<std::size_t>(n) * m, 0.0);
    for (int i = 0; i < k; ++i) {
        if (s[static_cast<std::size_t>(i)] <= 0.0)
            continue;
        const double w = 1.0 / s[static_cast<std::size_t>(i)];
        for (int r = 0; r < n; ++r) {
            const double vw = vt[static_cast<std::size_t>(i) * n + r] * w;
            double* row = &inverse[static_cast<std::size_t>(r) * m];
            for (int c = 0; c < m; ++c)
                row[c] += vw * u[static_cast<std::size_t>(c) * k + i];
        }
    }
    return inverse;
}

void compare(int m, int n, int repetitions)
{
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(m) * n);
    for (double& v : a)
        v = value(random);
    kelvane::cMatrixDC matrix;
    matrix.resizeAndCopy(m, n, a.data());

    const kelvane::cMatrixDC ours = matrix.pseudoInverse();
    const std::vector<double> theirs = lapackPseudoInverse(a, m, n);
    double largest = 0.0;
    double difference = 0.0;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        largest = std::max(largest, std::abs(theirs[i]));
        difference = std::max(difference, std::abs(theirs[i] - ours.data()[i]));
    }

    volatile double sink = 0.0;
    const double kelvaneTime
        = ov::bench::bestSeconds(repetitions, [&] { sink = matrix.pseudoInverse().data()[0]; });
    const double lapackTime
        = ov::bench::bestSeconds(repetitions, [&] { sink = lapackPseudoInverse(a, m, n)[0]; });
    std::printf("%5d x %-4d  Kelvane %10.3f ms  dgesdd %10.3f ms  ratio %6.2f  "
                "(largest difference %.2g of %.2g)\n",
        m, n, kelvaneTime * 1e3, lapackTime * 1e3, kelvaneTime / lapackTime, difference, largest);
}

} // namespace

int main()
{
    compare(3, 176, 200);
    compare(176, 3, 200);
    compare(176, 24, 50);
    compare(400, 100, 5);
    compare(1000, 200, 3);
    return 0;
}

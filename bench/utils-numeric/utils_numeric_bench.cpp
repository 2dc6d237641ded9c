// Prints how the numerical helpers compare with their plain peers:
//  - the factorisation of a 2048 x 256 table at rank 6 over 3000 iterations
//    against a bare loop of the same five cblas_sgemm calls and updates;
//  - k-means of 65,536 four-channel texels at k = 48, per point and
//    iteration, against a single-threaded nearest-centre loop;
//  - k-means' speed-up from one thread to all.
#include <miravel/utils/KMeans.h>
#include <miravel/utils/NonNegativeFactorization.h>

#include <BenchTiming.h>

#include <cblas.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace MIRAVEL::utils;

namespace {

// Sums a constant, a decay over the rows that repeats every 128 rows and is scaled by the column,
// and a small repeating pattern. Entry (0, 0) is 0.05 + 1 * 1 + 0 = 1.05. All entries are
// positive, as a factorisation with multiplicative updates expects.
FloatTable reflectanceLikeTable(std::size_t rows, std::size_t columns)
{
    FloatTable table(rows, columns);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j)
            table(i, j) = 0.05f + std::exp(-float(i % 128) / 20.0f) * (1.0f + float(j % 16) / 16.0f)
                + 0.1f * float((i * 31 + j * 17) % 7) / 7.0f;
    return table;
}

/// The same products and updates without progress, normalisation checks or logs.
void bareFactorization(const FloatTable& v, std::size_t r, int iterations)
{
    // The table is a x b, w is a x k and h is k x b, all row-major. The leading dimensions below
    // are therefore row lengths: b for v, x and h, and k for w.
    const int a = int(v.rows), b = int(v.columns), k = int(r);
    std::vector<float> w(v.rows * r, 0.5f), h(r * v.columns, 0.5f), x(v.values.size());
    std::vector<float> n(w.size()), d(w.size()), n2(h.size()), d2(h.size());
    // x holds the product of w and h. It must be filled before the loop, because the first
    // denominators are computed from it.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, a, b, k, 1, w.data(), k, h.data(), b, 0,
        x.data(), b);
    for (int it = 0; it < iterations; ++it) {
        // Numerator of the update of w: v times h transposed. The factor 0 before the output makes
        // each product overwrite its buffer, so nothing carries over from the last iteration.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, a, k, b, 1, v.values.data(), b,
            h.data(), b, 0, n.data(), k);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, a, k, b, 1, x.data(), b, h.data(), b,
            0, d.data(), k);
        // Scales each element by numerator over denominator, so positive factors stay positive
        // without any clamping.
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = w[i] * n[i] / d[i];
        // The products for h already use the new w, but x is still the product from the end of the
        // previous iteration. Refreshing x here would add a sixth multiplication and change what
        // is being timed.
        cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, k, b, a, 1, w.data(), k,
            v.values.data(), b, 0, n2.data(), b);
        cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, k, b, a, 1, w.data(), k, x.data(), b,
            0, d2.data(), b);
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] = h[i] * n2[i] / d2[i];
        // Brings x up to date with both new factors for the denominators of the next iteration.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, a, b, k, 1, w.data(), k, h.data(), b,
            0, x.data(), b);
    }
}

/// One pass of nearest-centre search and centre update, single-threaded.
void plainKMeansIteration(const std::vector<double>& points, std::vector<double>& centres,
    std::size_t d, std::size_t k, std::vector<int>& labels)
{
    // Points lie one after another with d values each: 262,144 values at d = 4 are 65,536 points.
    const std::size_t n = points.size() / d;
    for (std::size_t p = 0; p < n; ++p) {
        double best = std::numeric_limits<double>::infinity();
        int bestIndex = 0;
        for (std::size_t c = 0; c < k; ++c) {
            double s = 0;
            for (std::size_t i = 0; i < d; ++i) {
                const double e = points[p * d + i] - centres[c * d + i];
                s += e * e;
            }
            // The root does not change which centre is nearest; it only adds to the time of this
            // loop.
            s = std::sqrt(s);
            // The strict comparison gives a tie to the centre with the lower index.
            if (s < best) {
                best = s;
                bestIndex = int(c);
            }
        }
        labels[p] = bestIndex;
    }
    std::vector<double> sums(centres.size(), 0.0);
    std::vector<std::size_t> counts(k, 0);
    for (std::size_t p = 0; p < n; ++p) {
        ++counts[std::size_t(labels[p])];
        for (std::size_t i = 0; i < d; ++i)
            sums[std::size_t(labels[p]) * d + i] += points[p * d + i];
    }
    // The test of counts[c] in the inner loop leaves a centre without points where it was and
    // avoids a division by zero.
    for (std::size_t c = 0; c < k; ++c)
        for (std::size_t i = 0; i < d && counts[c]; ++i)
            centres[c * d + i] = sums[c * d + i] / double(counts[c]);
}

} // namespace

int main()
{
    const FloatTable table = reflectanceLikeTable(2048, 256);
    // The buffers and the random state are created inside the timed run, so each run starts from
    // the same input and its time includes their allocation. bareFactorization allocates its own
    // buffers within its timing too.
    const double nmf = ov::bench::bestSeconds(3, [&] {
        std::vector<float> w(2048 * 6), h(6 * 256), x(table.values);
        RandomState state;
        nmfMultiplicative(table.values.data(), nullptr, 2048, 256, w.data(), h.data(), 6, x.data(),
            3000, 3000, &state, &state, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    const double bare = ov::bench::bestSeconds(3, [&] { bareFactorization(table, 6, 3000); });
    std::printf(
        "NMF 2048x256 rank 6, 3000 iterations: %.3f s, bare sgemm loop %.3f s, ratio %.2f\n", nmf,
        bare, nmf / bare);

    const std::size_t side = 256, d = 4, k = 48, iterations = 20;
    Texture<double> texels(side, side, 1, d);
    // A fixed formula spreads the values over 0 to 0.999 in steps of 0.001, the same in each
    // execution: element 1 gets 761 / 1000 = 0.761.
    for (std::size_t i = 0; i < texels.getElementCount(); ++i)
        texels.getData()[i] = double((i * 2654435761u) % 1000) / 1000.0;
    Texture<int> labels;
    std::vector<double> centres;
    auto runKMeans = [&] {
        // A new engine with a fixed seed gives each run the same random sequence, so the runs with
        // one thread and with all threads start alike.
        std::mt19937 engine(5489u);
        kmeansRun(texels, labels, centres, unsigned(k), iterations, engine, nullptr);
    };
    // Has to be read before the limit is set to 1, since omp_get_max_threads would then return 1.
    // The value is needed to restore the limit and for the last line of output.
    const int allThreads = omp_get_max_threads();
    const double parallel = ov::bench::bestSeconds(3, runKMeans);
    omp_set_num_threads(1);
    const double single = ov::bench::bestSeconds(3, runKMeans);
    omp_set_num_threads(allThreads);

    std::vector<double> points(texels.getData(), texels.getData() + texels.getElementCount());
    std::vector<int> plainLabels(side * side);
    const double plain = ov::bench::bestSeconds(3, [&] {
        // The first 48 points, 192 values, serve as starting centres. They are copied for each run
        // because the iterations move them in place, and a later run would otherwise start from
        // centres already moved.
        std::vector<double> plainCentres(points.begin(), points.begin() + std::ptrdiff_t(k * d));
        for (std::size_t it = 0; it < iterations; ++it)
            plainKMeansIteration(points, plainCentres, d, k, plainLabels);
    });
    // The run may converge early; per point and iteration uses the upper bound.
    const double perStep = double(side * side * iterations);
    std::printf("k-means 65536 x 4 channels, k = 48: %.1f ns per point and iteration (1 thread), "
                "plain loop %.1f ns, ratio %.2f\n",
        single / perStep * 1e9, plain / perStep * 1e9, single / plain);
    std::printf("k-means speed-up from 1 to %d threads: %.2f\n", allThreads, single / parallel);
    return 0;
}

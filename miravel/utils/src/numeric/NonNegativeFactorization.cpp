/*
 * Approximates a matrix V (a by b) by W (a by r) times H (r by b), using multiplicative updates
 * and an optional weight per entry. factorizeNonNegative allocates the factors and calls
 * nmfMultiplicative, which can draw start values, then updates W and H in turn and checks the cost
 * at intervals to decide when to stop. The buffer x carries the current product W H between the
 * updates and the cost checks. The updates only multiply and divide, so V, the weights and the
 * starting factors must be non-negative for the factors to stay so.
 */
#include <miravel/utils/NonNegativeFactorization.h>

#include <cblas.h>

#include <chrono>

namespace MIRAVEL::utils {

namespace {

/// Entries drawn from the generator, kept strictly positive so the
/// multiplicative updates can move them.
void drawStartValues(float* values, std::size_t n, RandomState& state)
{
    for (std::size_t i = 0; i < n; ++i)
        values[i] = static_cast<float>(
            static_cast<double>(static_cast<float>(ran2(state))) + 2.220446049250313e-16);
}

// The three product shapes of the updates, all row-major with alpha 1, beta 0.
void multiply(const float* w, const float* h, float* x, std::size_t a, std::size_t b, std::size_t r)
{
    // In row-major storage a leading dimension is the column count: r for w, b for h and x. The
    // output must not overlap an input.
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, int(a), int(b), int(r), 1.0f, w, int(r),
        h, int(b), 0.0f, x, int(b));
}

void multiplyByTransposedRight(
    const float* m, const float* h, float* out, std::size_t a, std::size_t b, std::size_t r)
{
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, int(a), int(r), int(b), 1.0f, m, int(b), h,
        int(b), 0.0f, out, int(r));
}

void multiplyByTransposedLeft(
    const float* w, const float* m, float* out, std::size_t a, std::size_t b, std::size_t r)
{
    cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, int(r), int(b), int(a), 1.0f, w, int(r), m,
        int(b), 0.0f, out, int(b));
}

/// factor <- factor * numerator / denominator, element by element.
void multiplicativeUpdate(
    float* factor, const float* numerator, const float* denominator, std::size_t n)
{
    // An entry that reaches 0 stays there while its denominator is positive.
    for (std::size_t i = 0; i < n; ++i)
        factor[i] = factor[i] * numerator[i] / denominator[i];
}

void forwardToListener(void* context, double fraction)
{
    // The void pointer must have been made from an ov::ProgressListener pointer, as
    // factorizeNonNegative does; null means no reporting.
    if (context)
        static_cast<ov::ProgressListener*>(context)->setProgress(fraction);
}

} // namespace

void nmfMultiplyInPlace(float* x, const float* y, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        x[i] *= y[i];
}

// Scales each column to sum to 1, so {1, 3} becomes {0.25, 0.75}. Column sums must be non-zero.
void nmfNormalizeColumns(float* w, std::size_t rows, std::size_t r)
{
    std::vector<float> sums(r, 0.0f);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t c = 0; c < r; ++c)
            sums[c] += w[i * r + c];
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t c = 0; c < r; ++c)
            w[i * r + c] /= sums[c];
}

float nmfCost(const float* v, const float* x, const float* weights, std::size_t a, std::size_t b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a * b; ++i) {
        // The weight is applied before squaring: v = 3, x = 1 and weight 2 give 4, squared 16, and
        // 8 after the final half.
        const double difference = (double(v[i]) - double(x[i])) * (weights ? weights[i] : 1.0f);
        sum += difference * difference;
    }
    return static_cast<float>(0.5 * sum);
}

float nmfInitialCost(const float* v, const float* weights, std::size_t a, std::size_t b,
    const float* w, const float* h, std::size_t r, float* x)
{
    // Besides serving the cost, this fills x with W H, which the first update in nmfMultiplicative
    // reads.
    multiply(w, h, x, a, b, r);
    double sum = 0.0;
    for (std::size_t i = 0; i < a * b; ++i) {
        const double difference = double(v[i]) - double(x[i]);
        sum += (weights ? weights[i] : 1.0) * difference * difference;
    }
    return static_cast<float>(sum);
}

float nmfMultiplicative(const float* v, const float* weights, std::size_t a, std::size_t b,
    float* w, float* h, std::size_t r, float* x, int minIterations, int maxIterations,
    RandomState* stateW, RandomState* stateH, NmfIterationCallback callback,
    std::vector<double>* timeLog, std::vector<double>* costLog, NmfProgressFunction progress,
    void* progressContext)
{
    using Clock = std::chrono::steady_clock;
    auto report = [&](double fraction) {
        if (progress)
            progress(progressContext, fraction);
    };
    // A null state keeps the caller's values as the start. When both pointers name one state, W
    // takes the first draws and H the next.
    if (stateW)
        drawStartValues(w, a * r, *stateW);
    if (stateH)
        drawStartValues(h, r * b, *stateH);

    float previousCost = nmfInitialCost(v, weights, a, b, w, h, r, x);
    float finalCost = previousCost;
    const double progressTotal = double(maxIterations) + 2.0;
    report(1.0 / progressTotal);
    long counter = 1;
    if (timeLog)
        timeLog->push_back(0.0);
    if (costLog)
        costLog->push_back(previousCost);

    // The updates read V weighted; the cost checks read it as given.
    std::vector<float> weightedV;
    const float* target = v;
    if (weights) {
        weightedV.assign(v, v + a * b);
        nmfMultiplyInPlace(weightedV.data(), weights, a * b);
        // At the top of each iteration x must be weighted like target. The product is rebuilt
        // unweighted inside the loop, read that way by the cost check, then weighted again at the
        // loop's end.
        nmfMultiplyInPlace(x, weights, a * b);
        target = weightedV.data();
    }

    std::vector<float> numeratorW(a * r), denominatorW(a * r);
    std::vector<float> numeratorH(r * b), denominatorH(r * b);
    double runningSeconds = 0.0;
    auto since = Clock::now();
    for (long j = 0;; ++j) {
        // A maxIterations of 0 means no limit, leaving the stall test as the only exit.
        if (maxIterations != 0 && j >= maxIterations)
            break;
        multiplyByTransposedRight(target, h, numeratorW.data(), a, b, r);
        multiplyByTransposedRight(x, h, denominatorW.data(), a, b, r);
        multiplicativeUpdate(w, numeratorW.data(), denominatorW.data(), a * r);
        nmfNormalizeColumns(w, a, r);
        // H follows the approximation from before this iteration's W update.
        multiplyByTransposedLeft(w, target, numeratorH.data(), a, b, r);
        multiplyByTransposedLeft(w, x, denominatorH.data(), a, b, r);
        multiplicativeUpdate(h, numeratorH.data(), denominatorH.data(), r * b);
        multiply(w, h, x, a, b, r);
        if (callback)
            callback(int(j), w, h, int(a), int(b), int(r));
        if (++counter % 20 == 0)
            report(double(counter) / progressTotal);

        // Cost is checked at iterations 0, 100, 200 and so on, so with minIterations 10 the
        // earliest stop is at 100. A rise, or a drop below 0.001 since the last check, counts as
        // stalled.
        if (j % 100 == 0) {
            const auto now = Clock::now();
            runningSeconds
                += double(
                       std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count())
                / 1000.0;
            const float cost = nmfCost(v, x, weights, a, b);
            if (timeLog)
                timeLog->push_back(runningSeconds);
            if (costLog)
                costLog->push_back(cost);
            finalCost = cost;
            const bool stalled = cost > previousCost || previousCost - cost < 0.001f;
            // Restarted after the cost is computed, so the logged times leave out the cost checks.
            since = Clock::now();
            if (j > minIterations && stalled)
                break;
            previousCost = cost;
        }
        if (weights)
            nmfMultiplyInPlace(x, weights, a * b);
    }
    // Leaving at the iteration limit can leave x weighted; rebuilding it returns the plain product
    // on either exit.
    multiply(w, h, x, a, b, r);
    report(1.0);
    // The cost at the last check, not necessarily of the final factors: a run that uses all 3000
    // iterations last checked at 2900.
    return finalCost;
}

std::pair<FloatTable, FloatTable> factorizeNonNegative(
    const FloatTable& v, std::size_t rank, RandomState& state, ov::ProgressListener* progress)
{
    FloatTable w(v.rows, rank), h(rank, v.columns);
    // Only the size matters here, since the initial cost overwrites the contents.
    std::vector<float> approximation(v.values);
    nmfMultiplicative(v.values.data(), nullptr, v.rows, v.columns, w.values.data(), h.values.data(),
        rank, approximation.data(), 10, 3000, &state, &state, nullptr, nullptr, nullptr,
        forwardToListener, progress);
    return { std::move(w), std::move(h) };
}

} // namespace MIRAVEL::utils

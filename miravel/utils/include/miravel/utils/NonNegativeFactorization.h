#pragma once

#include <ov/base/ProgressListener.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace MIRAVEL::utils {

/// A row-major table of floats: reflectance tables, factors, weight tables.
struct FloatTable {
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::vector<float> values; ///< rows x columns, row by row

    FloatTable() = default;
    FloatTable(std::uint64_t rowCount, std::uint64_t columnCount)
        : rows(rowCount)
        , columns(columnCount)
        , values(rowCount * columnCount, 0.0f)
    {
    }
    float& operator()(std::uint64_t row, std::uint64_t column)
    {
        return values[row * columns + column];
    }
    float operator()(std::uint64_t row, std::uint64_t column) const
    {
        return values[row * columns + column];
    }
};

/// State of the combined L'Ecuyer generator with Bays-Durham shuffle. A seed
/// word <= 0 asks for initialisation (0 counts as 1). Owned by the caller;
/// not to be shared between threads without the caller's locking.
struct RandomState {
    std::int32_t seed = 0;
    std::int32_t second = 123456789;
    std::int32_t last = 0;
    std::int32_t table[32] = {};
};

/// The next value in (0, 1) of the generator (Numerical Recipes' ran2).
double ran2(RandomState& state);

using NmfProgressFunction = void (*)(void* context, double fraction);
using NmfIterationCallback
    = void (*)(int iteration, const float* w, const float* h, int a, int b, int r);

/// x[i] *= y[i] for i < n.
void nmfMultiplyInPlace(float* x, const float* y, std::size_t n);
/// Divides every column of the rows x r table by its sum (all sums first).
void nmfNormalizeColumns(float* w, std::size_t rows, std::size_t r);
/// 1/2 sum ((v - x) * weight)^2; weights may be null.
float nmfCost(const float* v, const float* x, const float* weights, std::size_t a, std::size_t b);
/// X = W H, and sum weight (v - x)^2 (weights may be null).
float nmfInitialCost(const float* v, const float* weights, std::size_t a, std::size_t b,
    const float* w, const float* h, std::size_t r, float* x);

/// Multiplicative-update factorisation V (a x b) ~ W (a x r) . H (r x b) in
/// single precision; every product is one cblas_sgemm. Start factors are
/// drawn from the given states (a null state keeps the caller's factor).
/// `v` is read only (weighting works on a copy). Reports progress through
/// `progress(context, fraction)`; stops at the maximum (0: none) or when the
/// cost, checked every 100 iterations after the minimum, stops falling by
/// 0.001. Returns the last checked cost. Reports no errors: zero
/// denominators give infinite or NaN factors.
float nmfMultiplicative(const float* v, const float* weights, std::size_t a, std::size_t b,
    float* w, float* h, std::size_t r, float* x, int minIterations, int maxIterations,
    RandomState* stateW, RandomState* stateH, NmfIterationCallback callback,
    std::vector<double>* timeLog, std::vector<double>* costLog, NmfProgressFunction progress,
    void* progressContext);

/// (W, H) of V at rank r, 10 to 3000 iterations, both factors drawn from
/// `state` in turn. V is not changed.
std::pair<FloatTable, FloatTable> factorizeNonNegative(
    const FloatTable& v, std::size_t rank, RandomState& state, ov::ProgressListener* progress);

} // namespace MIRAVEL::utils

/*
 * Turns n non-negative samples into a piecewise-constant density with its running integral scaled
 * to end at 1. build must copy the values before computeCdf, which reads them back from the
 * members.
 */
#include <miravel/utils/FactorizedBRDFSampler.h>
#include <miravel/utils/UtilsError.h>

#include <algorithm>
#include <stdexcept>

namespace MIRAVEL::utils {

void Density1D::build(const float* values, int n)
{
    if (n > Capacity)
        throw UtilsErrorOf<std::runtime_error>("Static data assumption violated (Density1D)");
    if (n < 0)
        throw UtilsErrorOf<std::invalid_argument>("Negative value count (Density1D)");
    count = n;
    std::copy_n(values, n, func);
    computeCdf();
}

void Density1D::computeCdf()
{
    const int n = count;
    cdf[0] = 0.0f;
    for (int i = 0; i < n; ++i)
        cdf[i + 1] = cdf[i] + func[i] / static_cast<float>(n);
    funcInt = cdf[n];
    // The negated test also catches a NaN integral. A zero, tiny or NaN sum, and n = 0, collapse
    // to one zero cell.
    if (!(funcInt > 1.1920929e-7f)) {
        invFuncInt = 0.0f;
        count = 1;
        funcInt = 0.0f;
        cdf[0] = 0.0f;
        func[0] = 0.0f;
        return;
    }
    invFuncInt = 1.0f / funcInt;
    for (int i = 1; i < n; ++i)
        cdf[i] *= invFuncInt;
    // Pinned so rounding cannot leave the end off 1.
    cdf[n] = 1.0f;
}

} // namespace MIRAVEL::utils

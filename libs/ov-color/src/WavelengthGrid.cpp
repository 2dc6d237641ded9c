/*
 * Finds the first wavelength that breaks a finite, strictly ascending order; the
 * isStrictlyAscending overloads all reduce to that one scan, and an empty set passes.
 */
#include <ov/color/WavelengthGrid.h>

#include <cmath>

namespace ov {

std::size_t firstOutOfOrderWavelength(const float* wavelengths, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The look back at i - 1 is skipped for the first element. A duplicate breaks the order:
        // 400, 410, 410 gives 2.
        const bool inOrder
            = std::isfinite(wavelengths[i]) && (i == 0 || wavelengths[i - 1] < wavelengths[i]);
        if (!inOrder)
            return i;
    }
    return count;
}

bool isStrictlyAscending(const float* wavelengths, std::size_t count)
{
    return firstOutOfOrderWavelength(wavelengths, count) == count;
}

bool isStrictlyAscending(const VectorXf& wavelengths)
{
    return isStrictlyAscending(wavelengths.data(), static_cast<std::size_t>(wavelengths.size()));
}

bool isStrictlyAscending(const std::vector<float>& wavelengths)
{
    return isStrictlyAscending(wavelengths.data(), wavelengths.size());
}

} // namespace ov

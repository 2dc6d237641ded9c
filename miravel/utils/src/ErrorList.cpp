/*
 * Joins non-empty items into the message of a thrown error and, independently of that, picks a
 * quantile from strided half values by partial selection on a copy.
 */
#include <miravel/utils/ErrorList.h>
#include <miravel/utils/UtilsError.h>

#include <algorithm>
#include <stdexcept>

namespace MIRAVEL::utils {

void throwWithItemList(std::vector<std::string> items, const char* message)
{
    std::string text = std::string(message) + ": ";
    bool first = true;
    for (const std::string& item : items) {
        if (item.empty())
            continue;
        if (!first)
            text += ", ";
        text += item;
        first = false;
    }
    throw UtilsErrorOf<std::runtime_error>(text);
}

Imath::half quantile(float x, const Imath::half* values, std::size_t n, std::size_t stride)
{
    if (n == 0)
        return Imath::half(0.0f);
    std::vector<Imath::half> copy(n);
    for (std::size_t i = 0; i < n; ++i)
        copy[i] = values[i * stride];
    // A NaN `x` fails both comparisons and becomes 0, so the cast to an index stays defined.
    x = x > 1.0f ? 1.0f : (x >= 0.0f ? x : 0.0f);
    // With n = 4, x = 0.5 selects rank 2, while x = 1 gives 4 and is cut to 3, the last rank.
    const auto k = std::min(n - 1, static_cast<std::size_t>(static_cast<float>(n) * x));
    std::nth_element(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(k), copy.end(),
        // NaN ranks last: the selection needs a strict weak ordering.
        [](Imath::half a, Imath::half b) {
            return !a.isNan() && (b.isNan() || float(a) < float(b));
        });
    return copy[k];
}

} // namespace MIRAVEL::utils

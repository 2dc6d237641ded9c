/*
 * Two independent numeric helpers: one tabulates sines and cosines around a circle, the other adds
 * up a picture channel by channel.
 */
#include <miravel/mview/SceneHelpers.h>

#include <ov/image/Image.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace MIRAVEL::mview {

// Returns |n| + 1 sines and as many cosines. A negative n makes the step negative and so reverses
// the direction: the sines for 4 run 0, 1, 0, -1, 0 up to rounding, and for -4 they run 0, -1, 0,
// 1, 0.
std::pair<std::vector<float>, std::vector<float>> makeCircleTable(int n)
{
    const std::size_t m = std::size_t(std::abs(n));
    std::pair<std::vector<float>, std::vector<float>> table;
    try {
        table.first.assign(m + 1, 0.0f);
        table.second.assign(m + 1, 0.0f);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Failed to allocate memory for circle table");
    }
    auto& [sines, cosines] = table;
    // For n = 0 the divisor 1 only avoids dividing by zero; the table then holds the single point
    // (0, 1).
    const float step = 6.2831855f / float(n == 0 ? 1 : n);
    sines[0] = 0.0f;
    cosines[0] = 1.0f;
    for (std::size_t i = 1; i < m; ++i) {
        sines[i] = std::sin(step * float(i));
        cosines[i] = std::cos(step * float(i));
    }
    // Copied rather than computed, because the sine of a rounded full turn is not exactly 0 and
    // the circle would not close.
    sines[m] = sines[0];
    cosines[m] = cosines[0];
    return table;
}

// Relies on interleaved channels: with 3 channels, the values 1 2 3 4 5 6 give 5, 7, 9. These are
// sums, not means. A picture without elements gives an empty vector, which also keeps the modulo
// from dividing by 0.
std::vector<float> sumChannels(const ov::Image<float>& picture)
{
    if (picture.getElementCount() == 0)
        return {};
    const std::size_t channels = std::size_t(picture.getChannels());
    std::vector<float> sums(channels, 0.0f);
    const float* values = picture.getData();
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        sums[std::size_t(i % channels)] += values[i];
    return sums;
}

} // namespace MIRAVEL::mview

/*
 * Rounds both counts down to multiples of 4 and returns the smaller: 10 and 7 give 4, while 3
 * throws.
 */
#include <miravel/utils/UsableComponents.h>

#include <algorithm>
#include <stdexcept>

namespace MIRAVEL::utils {

std::uint64_t usableComponents(std::uint64_t stored, std::uint64_t requested)
{
    const std::uint64_t usable = std::min(stored / 4 * 4, requested / 4 * 4);
    if (usable == 0)
        throw std::runtime_error("Less than 4 components not allowed");
    return usable;
}

} // namespace MIRAVEL::utils

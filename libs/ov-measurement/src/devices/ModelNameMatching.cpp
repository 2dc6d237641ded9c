/*
 * Sorts positions instead of the texts, so that a caller can apply the order to a parallel list:
 * lengths 3, 5, 5 give positions 1, 2, 0.
 */
#include "devices/ModelNameMatching.h"

#include <algorithm>
#include <numeric>

namespace ov::measurement::detail {

std::vector<std::size_t> orderLongestFirst(const std::vector<std::wstring>& texts)
{
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(),
        [&texts](std::size_t a, std::size_t b) { return texts[a].size() > texts[b].size(); });
    return order;
}

} // namespace ov::measurement::detail

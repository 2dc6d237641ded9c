#include "devices/ModelNameMatching.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <locale>
#include <numeric>

namespace ov::measurement::detail {

std::vector<std::size_t> orderLongestFirst(const std::vector<std::wstring>& texts)
{
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&texts](std::size_t a, std::size_t b) { return texts[a].size() > texts[b].size(); });
    return order;
}

bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return boost::algorithm::iequals(a, b, std::locale());
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    return boost::algorithm::istarts_with(text, prefix, std::locale());
}

} // namespace ov::measurement::detail

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace MIRAVEL::utils {

/// The maximal runs of characters of `text` that are not in `delimiters`,
/// in order. Leading, trailing and repeated delimiters give no empty tokens,
/// so a text of delimiters only gives none. Header-only: the colour
/// specifications below the core utilities use it too.
inline std::vector<std::string> splitString(std::string_view text, std::string_view delimiters)
{
    std::vector<std::string> tokens;
    std::size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(delimiters, start);
        tokens.emplace_back(text.substr(start, end - start));
        start = end == std::string_view::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

} // namespace MIRAVEL::utils

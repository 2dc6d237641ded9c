#pragma once

#include <lumf/resource/LumfItem.h>

#include <algorithm>
#include <cstddef>

// The sizes of an item tree node, from those of its children: every item
// kind combines them axis by axis in the same way.

namespace lumf::resource {

/// `start` combined axis by axis with `size` of every child, in child order.
template <class Size, class Combine>
Size foldChildSizes(
    const LumfItem& item, Size start, Size (LumfItem::*size)() const, Combine combine)
{
    for (std::size_t position = 0; position < item.getNumChildren(); ++position) {
        const Size childSize = (item.getChild(position)->*size)();
        start.first = combine(start.first, childSize.first);
        start.second = combine(start.second, childSize.second);
    }
    return start;
}

inline constexpr auto maxOf = [](auto a, auto b) { return std::max(a, b); };
inline constexpr auto minOf = [](auto a, auto b) { return std::min(a, b); };

} // namespace lumf::resource

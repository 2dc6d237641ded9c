#pragma once

// Recognising an instrument family's type from the model text an instrument
// reports. The families try their type texts longest first, so that a text
// holding "Altair91_OEM" is not taken for "Altair91".

#include "CaseInsensitiveText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ov::measurement::detail {

/// Positions of `texts` ordered by decreasing length; equally long texts keep
/// their order (the order of an insertion sort by length, longest first).
std::vector<std::size_t> orderLongestFirst(const std::vector<std::wstring>& texts);

/// The known values of a SmartEnum in the order of orderLongestFirst over
/// their texts. Computed once per enumeration.
template <typename Enum> const std::vector<Enum>& knownValuesLongestFirst()
{
    static const std::vector<Enum> ordered = [] {
        std::vector<Enum> values;
        std::vector<std::wstring> texts;
        for (const auto value : Enum::allKnownValues()) {
            values.emplace_back(value);
            texts.push_back(values.back().wstring());
        }
        std::vector<Enum> result;
        for (const std::size_t position : orderLongestFirst(texts))
            result.push_back(values[position]);
        return result;
    }();
    return ordered;
}

/// The first known value, longest text first, whose text `matches` accepts.
template <typename Enum, typename Match>
std::optional<Enum> findKnownValueLongestFirst(Match&& matches)
{
    for (const Enum& value : knownValuesLongestFirst<Enum>())
        if (matches(value.wstring()))
            return value;
    return std::nullopt;
}

} // namespace ov::measurement::detail

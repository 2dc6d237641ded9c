#pragma once

// Recognising a multi-angle family's instrument type from the model text an
// instrument reports: either the model's display name itself, or a text that
// begins with the type's code ("sr5a-qc 1234" for "SR5A_QC"). Both compare
// without regard to case (upper-cased by the global locale).

#include "CaseInsensitiveText.h"

#include <boost/algorithm/string/replace.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov::measurement::detail {

/// A family's display names with the types that carry them, in the order
/// they are tried.
template <typename Enum> using DisplayNameTable = std::vector<std::pair<Enum, std::wstring>>;

/// The type of the first row whose display name equals the model text.
template <typename Enum>
std::optional<Enum> findTypeByDisplayName(
    const DisplayNameTable<Enum>& table, const std::wstring& modelText)
{
    for (const auto& [type, displayName] : table)
        if (equalsIgnoringCase(modelText, displayName))
            return type;
    return std::nullopt;
}

/// The display name of the row holding the very same enumerand; empty when
/// no row does (an unset or unknown type never matches).
template <typename Enum>
std::optional<std::wstring> findDisplayName(const DisplayNameTable<Enum>& table, const Enum& type)
{
    for (const auto& [rowType, displayName] : table)
        if (rowType == type)
            return displayName;
    return std::nullopt;
}

/// The first known value, in ascending order, whose code the model text
/// begins with once every "-" in it is read as "_".
template <typename Enum> std::optional<Enum> findTypeByCodePrefix(const std::wstring& modelText)
{
    const std::wstring prepared = boost::algorithm::replace_all_copy(modelText, L"-", L"_");
    for (const auto value : Enum::allKnownValues()) {
        const Enum type(value);
        const std::string code = type.string();
        if (startsWithIgnoringCase(prepared, std::wstring(code.begin(), code.end())))
            return type;
    }
    return std::nullopt;
}

} // namespace ov::measurement::detail

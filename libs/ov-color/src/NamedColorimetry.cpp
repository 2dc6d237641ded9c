/*
 * Translates between names and coordinates by linear scans over the shared tables, giving nullopt
 * when no row matches. Names compare without regard to case and coordinates within a tolerance, so
 * a value that went through rounding can still find its name.
 */
#include <ov/color/NamedColorimetry.h>

#include "NameTables.h"

#include <cmath>
#include <locale>

namespace ov::name_tables {

bool namesMatch(std::string_view tableName, std::string_view given)
{
    // The loop indexes both views by one counter, so it relies on equal lengths.
    if (tableName.size() != given.size())
        return false;
    const std::locale locale;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (std::toupper(tableName[i], locale) != std::toupper(given[i], locale))
            return false;
    return true;
}

bool chromaticitiesMatch(const Chromaticity& a, const Chromaticity& b)
{
    // The comparison is strict, and a NaN coordinate matches nothing.
    constexpr float tolerance = 5e-5f;
    return std::abs(a[0] - b[0]) < tolerance && std::abs(a[1] - b[1]) < tolerance;
}

} // namespace ov::name_tables

namespace ov::primaries {

std::optional<Primaries> from_name(std::string_view name)
{
    for (const auto& row : name_tables::primaries())
        if (name_tables::namesMatch(row.name, name))
            return row.value;
    return std::nullopt;
}

std::optional<std::string> get_name(const Primaries& primaries)
{
    for (const auto& row : name_tables::primaries()) {
        bool match = true;
        // Order matters: the same three primaries in another order do not match.
        for (std::size_t i = 0; i < 3; ++i)
            match = match && name_tables::chromaticitiesMatch(row.value[i], primaries[i]);
        if (match)
            return std::string(row.name);
    }
    return std::nullopt;
}

} // namespace ov::primaries

namespace ov::whitepoint {

std::optional<Chromaticity> from_name(std::string_view name)
{
    // Without the check for empty names, an empty query would match the unused slots of the D65
    // row.
    for (const auto& row : name_tables::whitePoints())
        for (std::string_view rowName : row.names)
            if (!rowName.empty() && name_tables::namesMatch(rowName, name))
                return row.value;
    return std::nullopt;
}

std::optional<std::string> get_name(const Chromaticity& whitePoint)
{
    // Aliases are not preserved: the value found under "F7" comes back as "FL7".
    for (const auto& row : name_tables::whitePoints())
        if (name_tables::chromaticitiesMatch(row.value, whitePoint))
            return std::string(row.names[0]);
    return std::nullopt;
}

} // namespace ov::whitepoint

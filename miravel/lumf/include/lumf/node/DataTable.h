#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace lumf {

/// One column of a table dataset: a value per row, of the element type that
/// the compound member's stored type selects. A plain value.
struct DataColumn {
    using Values = std::variant<std::vector<float>, std::vector<double>, std::vector<std::int8_t>,
        std::vector<std::int16_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
        std::vector<std::uint8_t>, std::vector<std::uint16_t>, std::vector<std::uint32_t>,
        std::vector<std::uint64_t>, std::vector<std::string>>;

    Values values;

    /// The values when the column is of element type `T`, else null.
    template <typename T> const std::vector<T>* as() const noexcept
    {
        return std::get_if<std::vector<T>>(&values);
    }
    std::size_t size() const noexcept
    {
        return std::visit([](const auto& column) { return column.size(); }, values);
    }
};

/// A compound dataset read column by column, keyed by member name.
using DataTable = std::map<std::string, DataColumn>;

} // namespace lumf

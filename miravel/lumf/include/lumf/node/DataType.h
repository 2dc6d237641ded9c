#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

namespace lumf {

/// The special types of a dataset, stored by name in its "lumf.datatype"
/// attribute. A stored name outside this list reads as a set but unknown
/// value, which no operation treats as special.
struct DataTypeBase {
    enum value_type : std::int32_t { boolean, half, link, timestamp };
    static constexpr const char* texts[] = { "boolean", "half", "link", "timestamp" };
};

/// Unset stands for "no special type".
using DataType = ov::SmartEnum<DataTypeBase>;

} // namespace lumf

extern template class ov::SmartEnum<lumf::DataTypeBase>;

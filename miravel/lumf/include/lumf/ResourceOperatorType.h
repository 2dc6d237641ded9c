#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

/// What a resource operator does with its resources: look them up by
/// location, combine its operands arithmetically, or look one resource up
/// per channel and chunk. A stored name outside the six is kept as an unknown
/// value (6) carrying that name; an empty name is the unset value.
struct ResourceOperatorTypeBase {
    enum value_type : std::int32_t {
        Lookup,
        Mul,
        Add,
        Div,
        Sub,
        ChunkLookup,
    };
    static constexpr const char* texts[] = {
        "lookup",
        "mul",
        "add",
        "div",
        "sub",
        "chunklookup",
    };
};

extern template class ov::SmartEnum<ResourceOperatorTypeBase>;

namespace lumf {

using ResourceOperatorType = ov::SmartEnum<ResourceOperatorTypeBase>;

} // namespace lumf

#pragma once

#include <ov/base/SmartEnum.h>

#include <cstdint>

/// The scope in which a resource path is resolved: the edit node's input
/// resources when inside one (Default, else as Material), the material's edit
/// input resources (InProgress), the material's resources, the file's global
/// resources. Any other value names no scope.
struct ResourceLocationBase {
    enum value_type : std::int32_t {
        Default,
        InProgress,
        Material,
        File,
    };
    static constexpr const char* texts[] = {
        "Default",
        "InProgress",
        "Material",
        "File",
    };
};

extern template class ov::SmartEnum<ResourceLocationBase>;

namespace lumf {

using ResourceLocation = ov::SmartEnum<ResourceLocationBase>;

} // namespace lumf

#pragma once

#include <ov/serialization/Export.h>

#include <stdexcept>
#include <string>

namespace ov::serialization {

/// The strategy knows no class for a stored type index, or a class cannot be
/// written because no strategy registers it.
struct OV_SERIALIZATION_EXPORT unknown_type : std::runtime_error {
    explicit unknown_type(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

/// A stored object has another type than the one the caller asked for.
struct OV_SERIALIZATION_EXPORT wrong_type : std::runtime_error {
    explicit wrong_type(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

/// A record is newer than the reader knows, or its byte count does not match
/// what the reader consumed.
struct OV_SERIALIZATION_EXPORT wrong_version : std::runtime_error {
    explicit wrong_version(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace ov::serialization

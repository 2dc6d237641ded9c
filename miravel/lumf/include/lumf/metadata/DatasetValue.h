#pragma once

#include <lumf/metadata/LumfPropertyValue.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumf {

class LumfBaseNode;

/// Reads the dataset `name` of `node` into `property`.
///
/// The flags come first, whether or not the value is read: anyFlag from bits
/// 0 and 1 of "lumf.flags", flag2Clear from bit 1, changed from `changed`.
/// Then one element gives a scalar (text, int, float, bool) and more elements
/// give, while fewer than `limit` (none: no limit), a text list, an int
/// vector (rank 1 only; otherwise empty), a float Vec3f, vector, 3 x 3 matrix,
/// 2-D or 3-D array or shaped array by rank and extents. A table gives the
/// text "Table (cols: a,b)". Other kinds, larger datasets and failed reads
/// leave the value as it was. True, or false for a null node (nothing
/// changes).
///
/// A std::runtime_error of the dataset layer becomes std::runtime_error
/// "Error converting property <node>.<name>: <its text>"; any other exception
/// "Unknown error while converting property <node>.<name>.". The flags stay
/// as set.
bool readDatasetValue(DocProperty& property, const LumfBaseNode* node, const std::string& name,
    std::optional<std::uint64_t> limit, bool changed);

} // namespace lumf

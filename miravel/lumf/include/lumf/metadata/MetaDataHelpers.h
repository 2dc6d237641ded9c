#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumf {

class LumfBaseNode;

/// A one-dimensional int dataset: `values` takes its element count and its
/// values ("half" data truncated toward zero) and the read's result is
/// answered. False with `values` untouched for another rank, an absent
/// dataset or a size its stored bytes cannot back; false for an empty one.
bool readIntArrayData(
    const LumfBaseNode& node, const std::string& name, std::vector<std::int32_t>& values);

/// The same for floats ("half" data widened).
bool readArrayAttribute(
    const LumfBaseNode& node, const std::string& name, std::vector<float>& values);

/// Writes `data` as a float dataset of `shape` (4-byte native floats),
/// replacing one of that name, then clears its special data type. False when
/// the data's length is not the product of the shape (nothing is written), on
/// a read-only file (the write's warning is logged) or when HDF5 refuses.
bool writeFloatArrayData(LumfBaseNode& node, const std::string& name, std::span<const float> data,
    const std::vector<std::size_t>& shape);

/// The node name of a text (makeValidNodeName, NodeNames.h).
std::string toValidNodeName(const std::wstring& text);

} // namespace lumf

#pragma once

#include <cstdint>
#include <string>

// Readers of small numeric datasets of a node: flags, counts and single
// values. Each gives the caller's default, or false, when the dataset is
// missing, holds another number of elements or cannot be converted; nothing
// throws but for allocation. Nodes are borrowed.

namespace lumf {

class LumfBaseNode;

/// A one-element dataset read as an unsigned 8-bit flag.
bool readBoolDataset(const LumfBaseNode& node, const std::string& name, bool defaultValue);
/// A one-element dataset read as a 32-bit integer ("half" data widened and
/// truncated).
std::int32_t readIntDataset(
    const LumfBaseNode& node, const std::string& name, std::int32_t defaultValue);
/// A one-element dataset read as float ("half" data widened).
float readFloatDataset(const LumfBaseNode& node, const std::string& name, float defaultValue);

/// The value of a uniform resource: its one-element dataset "Data" read as
/// float through the stored number type (no "half" widening).
float readUniformValue(const LumfBaseNode& node, float defaultValue);

/// `count` values as unsigned integers: a dataset marked "half" is read as
/// halves, each widened and truncated toward zero; any other as 32-bit
/// unsigned integers. False when the dataset is missing, holds another
/// number of elements or cannot be read.
bool readUIntDataAllowHalf(
    const LumfBaseNode& node, const std::string& name, std::uint32_t* values, std::uint64_t count);

} // namespace lumf

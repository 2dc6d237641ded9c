#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumf {
class LumfRepresentationNode;
class LumfResourceNode;
} // namespace lumf

// The places files of format major version 0 kept resource properties in.
// Callers check the version and the caller's legacy switch first.

namespace lumf::detail {

/// "RightHanded" of the representation's processing information: true when
/// its byte is non-zero (false also when it cannot be read); nothing for a
/// null representation or one without the record.
std::optional<bool> readRightHandedRecord(const LumfRepresentationNode* representation);

/// "RightHanded" of the processing information of the first using
/// representation that has it: true when its byte is non-zero (false also
/// when it cannot be read); nothing when no such representation exists.
std::optional<bool> findLegacyRightHanded(const LumfResourceNode& node);

/// The text `name` of the resource's metadata child, else of the metadata
/// child of each referencing lookup operator in order.
bool readLegacyMetaDataText(const LumfResourceNode& node, const char* name, std::wstring& text);

/// The string list "Dimensions" of the resource itself, of its metadata
/// child, or of a referencing lookup operator's metadata child.
bool readLegacyDimensions(const LumfResourceNode& node, std::vector<std::wstring>& out);

} // namespace lumf::detail

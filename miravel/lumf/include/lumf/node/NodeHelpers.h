#pragma once

#include <H5Ipublic.h>

#include <string>

namespace lumf {

class LumfBaseNode;

/// True when the group's creation list both tracks and indexes link
/// creation order, so its links can be listed in that order.
bool isCreationOrderIndexed(hid_t group);

/// True for a non-empty text starting with '/' or '\\'.
bool isAbsoluteNodePath(const std::string& path);

/// True when `candidate` is `node` or one of its ancestors. Null never is.
bool isSelfOrAncestor(const LumfBaseNode* candidate, const LumfBaseNode* node);

/// `name` with every '/' and '\\' replaced by '_'.
std::string replacePathSeparators(const std::string& name);

} // namespace lumf

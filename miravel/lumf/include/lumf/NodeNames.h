#pragma once

#include <string>

namespace lumf {

/// The escaped ASCII node name of a text: the nine characters `"*/:<>?\|`,
/// a "$" before "(", a final "." and everything outside ASCII are written
/// as "<U+XXXX...>" runs, so a name can never be mistaken for a path, a path
/// macro or the components "." and "..". Never throws but for allocation.
std::string makeValidNodeName(const std::wstring& name);

} // namespace lumf

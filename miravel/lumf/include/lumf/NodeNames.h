#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumf {

/// The name of a material's node in its file (escaped ASCII, see below).
using LumfNodeName = std::string;

/// The escaped ASCII node name of a text: the nine characters `"*/:<>?\|`,
/// a "$" before "(", a final "." and everything outside ASCII are written
/// as "<U+XXXX...>" runs, so a name can never be mistaken for a path, a path
/// macro or the components "." and "..". Never throws but for allocation.
std::string makeValidNodeName(const std::wstring& name);

/// The display text of a node name: escape runs turned back into their
/// characters (malformed ones into U+FFFD), every other byte read as
/// Windows-1252, so plain Latin-1 names show sensibly too.
std::wstring decodeNodeName(const std::string& name);

/// `base` when it is not among `names`, else the first of base + separator
/// + "1", "2", ... that is not.
std::string makeUniqueName(
    const std::string& base, const std::vector<std::string>& names, const std::string& separator);
std::string makeUniqueName(
    const std::string& base, const std::set<std::string>& names, const std::string& separator);

/// Clears `components` and fills it with the non-empty components of
/// `path`, split at "/" and "\\".
void splitNodePath(const std::string& path, std::vector<std::string>& components);

/// Decimal text, as index names use it.
std::string toDecimalString(int value);
std::string toDecimalString(std::size_t value);

/// A non-empty run of decimal digits without a leading zero, or "0".
bool isIndexName(const std::string& name);

/// The text in Windows-1252, or nothing when a character has no byte there.
std::optional<std::string> toWindows1252(const std::wstring& text);

/// Latin-1 bytes as wide text, one character per byte.
std::wstring latin1ToWString(const std::string& text);

} // namespace lumf

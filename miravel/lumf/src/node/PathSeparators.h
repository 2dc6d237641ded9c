#pragma once

namespace lumf::detail {

/// Node paths written on either platform are read alike, so both slashes
/// separate their parts.
inline bool isPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace lumf::detail

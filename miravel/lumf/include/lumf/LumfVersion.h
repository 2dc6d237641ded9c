#pragma once

#include <string>
#include <tuple>

namespace lumf {

/// A material-file format version: three ints compared lexicographically.
/// (0, 0, 0) read from a file means "no version"; (-1, -1, -1) from a
/// representation node means the node carries none. A plain value type.
struct LumfVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;

    /// "major.minor", or "major.minor.revision" with `longForm`; decimal
    /// without digit grouping.
    std::wstring toString(bool longForm) const;

    friend bool operator==(const LumfVersion& a, const LumfVersion& b) noexcept
    {
        return std::tie(a.major, a.minor, a.revision) == std::tie(b.major, b.minor, b.revision);
    }
    friend bool operator!=(const LumfVersion& a, const LumfVersion& b) noexcept
    {
        return !(a == b);
    }
    friend bool operator<(const LumfVersion& a, const LumfVersion& b) noexcept
    {
        return std::tie(a.major, a.minor, a.revision) < std::tie(b.major, b.minor, b.revision);
    }
    friend bool operator>(const LumfVersion& a, const LumfVersion& b) noexcept { return b < a; }
};

/// The version this program writes and fully supports: 1.9.0.
LumfVersion getCurrentVersion() noexcept;

} // namespace lumf

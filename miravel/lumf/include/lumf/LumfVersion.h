#pragma once

#include <optional>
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

    /// Raises the version to the lowest one that knows feature `code`.
    void raiseToFeature(unsigned int code);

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

/// The lowest version that knows a feature of a representation class: codes
/// 0 to 24 from 1.1.0 to 1.9.0, 25 to 28 above every version this program
/// opens (1.100.0), anything else 1.0.0.
LumfVersion getMinimumVersionForFeature(unsigned int code) noexcept;

/// The feature code of spectral resource data (spectral colour specifications).
inline constexpr unsigned int spectralResourceFeature = 10;

class LumfBaseNode;

/// A version stored in a node's dataset of three integers ("Version",
/// "MinSDKVersion"); half floats are truncated. Nothing when the dataset is
/// missing or does not hold exactly three numbers.
std::optional<LumfVersion> readVersion(const LumfBaseNode& node, const std::string& datasetName);

} // namespace lumf

#pragma once

#include <cstdint>
#include <locale>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// The value types that cross the CPU decoder interface: output ranges of the
// image operations, the named parameters of a measurement geometry and the
// tabulated BRDF.

namespace lumf::decoding::v1_9::detail {

/// An interleaved output range: pixel k starts at `data + k * stride`, and a
/// row of a width-W image follows the previous one directly. A null `data`
/// means the caller does not want this output. Borrowed memory; the range
/// neither owns nor checks it.
struct StridedRange {
    float* data = nullptr;
    std::uint64_t stride = 0;

    /// `stride`, or std::runtime_error "Stride of given range is too small"
    /// when it is below `minimum` (a caller's mistake, not bad input).
    std::uint64_t requireStride(std::uint64_t minimum) const
    {
        if (stride < minimum)
            throw std::runtime_error("Stride of given range is too small");
        return stride;
    }
};

/// Orders names without regard to letter case (upper-cased in the classic
/// locale, a proper prefix first), so that "cameraid" finds "CameraID".
struct NamedParameterLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        const std::locale& classic = std::locale::classic();
        const std::size_t common = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < common; ++i) {
            const char x = std::toupper(a[i], classic);
            const char y = std::toupper(b[i], classic);
            if (x != y)
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
        return a.size() < b.size();
    }
};

/// The named parameters of one measurement geometry ("CameraID", "LampID",
/// "Rotation", ...).
using NamedParameters = std::map<std::string, double, NamedParameterLess>;

/// A tabulated BRDF: `rows` x `cols` floats, row-major (entry (r, c) at
/// r * cols + c).
struct BrdfTable {
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    std::vector<float> values;
};

} // namespace lumf::decoding::v1_9::detail

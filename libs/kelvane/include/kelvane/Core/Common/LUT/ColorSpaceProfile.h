#pragma once

#include <kelvane/Export.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvane {

class TableStruct;

/// The ICC signature of the first four characters of `text`, the first in
/// the high byte.
constexpr std::uint32_t iccSignature(const char* text)
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24)
        | (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16)
        | (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8)
        | static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

/// The number of channels of an ICC colour-space signature: "GRAY" 1; "XYZ ",
/// "Lab ", "Luv ", "YCbr", "Yxy ", "RGB ", "HSV ", "HLS ", "CMY " 3; "CMYK" 4;
/// "2CLR" to "FCLR" 2 to 15; any other 0.
KELVANE_EXPORT int channelCount(std::uint32_t colorSpace);

/// What the library says of a profile it generates: its spaces, version and
/// which LUT tags it carries. Thread safety: immutable.
class KELVANE_EXPORT cColorSpaceProfile {
public:
    virtual ~cColorSpaceProfile();
    virtual bool supportsTag(std::uint32_t tag) const = 0;
    /// The tables of one element of a LUT tag: part 0 the A curves, 3 the
    /// grid, 4 the B curves; empty for other tags and parts.
    virtual std::vector<std::unique_ptr<TableStruct>> tableFor(
        std::uint32_t tag, int part) const = 0;
    virtual std::uint32_t colorSpace() const = 0;
    virtual std::uint32_t pcs() const = 0;
    /// The ICC version as three digits (430 for 4.3).
    virtual int version() const = 0;

protected:
    cColorSpaceProfile() = default;
    cColorSpaceProfile(const cColorSpaceProfile&) = default;
    cColorSpaceProfile& operator=(const cColorSpaceProfile&) = default;
};

/// The abstract "XYZ Profile" that lets a colour-management module take XYZ
/// as its input: identity "A2B0" and "B2A0" tags between XYZ and XYZ.
class KELVANE_EXPORT cColorSpaceProfileXYZ final : public cColorSpaceProfile {
public:
    cColorSpaceProfileXYZ() = default;
    bool supportsTag(std::uint32_t tag) const override;
    /// Three identity curves of two points (parts 0 and 4), or one identity
    /// grid of 2 x 2 x 2 points with three channels (part 3), all Double.
    std::vector<std::unique_ptr<TableStruct>> tableFor(std::uint32_t tag, int part) const override;
    std::uint32_t colorSpace() const override;
    std::uint32_t pcs() const override;
    int version() const override;
    int bitDepth() const { return 16; }
};

/// The bytes of the XYZ Profile: version 4.2, class "spac", XYZ to XYZ,
/// platform "MSFT", flags 0x00020000, "desc" "XYZ Profile" and a copyright
/// (en, US), "wtpt" stored as 63189, 65535, 54060, and identity "A2B0"
/// ("mAB ") and "B2A0" ("mBA ") tags. Their A curves and 2 x 2 x 2 grid are
/// together the identity and are left out, and the B curves are parametric:
/// Little CMS then passes XYZ through in floating point, where a grid or a
/// tabulated curve would round it to 16 bits.
/// Throws: `kelvane::Unavailable` (a std::runtime_error) "XYZ Profile could not be written";
/// std::bad_alloc.
KELVANE_EXPORT std::vector<unsigned char> writeXYZProfile();

} // namespace kelvane

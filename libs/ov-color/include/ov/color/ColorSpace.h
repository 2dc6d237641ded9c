#pragma once

#include <ov/color/Colorimetry.h>
#include <ov/color/Export.h>

#include <optional>
#include <string>
#include <string_view>

namespace ov {

/// A linear RGB colour space: three primaries and a white point, all CIE 1931
/// xy chromaticities. A plain value type; its matrix to XYZ comes from
/// `ov::conversion_to_XYZ(primaries, whitePoint)`.
class OV_COLOR_EXPORT ColorSpace {
public:
    Primaries primaries;
    Chromaticity whitePoint;

    static ColorSpace XYZ();
    static ColorSpace sRGB_D65();
    static ColorSpace sRGB_EqualEnergy();

    /// From "<primaries>" or "<primaries>,<white point>" (names of the named
    /// tables, any case, no blanks trimmed; tokens after the second are
    /// ignored). A primaries name alone takes its default white point.
    /// Throws ColorDataErrorOf<std::runtime_error> `Unknown color space
    /// "<token>"` or `Unknown white point "<token>"`.
    static ColorSpace fromName(std::string_view name);

    /// The space whose primaries and white point a linear-RGB-to-XYZ matrix
    /// (applied to column vectors) implies.
    static ColorSpace fromMatrixToXYZ(const ColorMatrix& rgbToXYZ);

    /// "<primaries>,<white point>" when both are in the named tables.
    std::optional<std::string> getName() const;

    /// Exact comparison of all eight coordinates; NaN makes spaces unequal.
    bool operator==(const ColorSpace& other) const;
    bool operator!=(const ColorSpace& other) const { return !(*this == other); }
};

/// True when every coordinate differs by less than 0.5 / resolution.
OV_COLOR_EXPORT bool fuzzy_equal(const ColorSpace& a, const ColorSpace& b, float resolution);

} // namespace ov

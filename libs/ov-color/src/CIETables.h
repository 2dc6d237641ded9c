#pragma once

// The standard tables of the colour library. Their values are produced at
// build time by scripts/generate_cie_tables.py from Debian's data packages and
// compiled into the library; this header is the contract between the two.

#include <array>
#include <cstddef>
#include <string_view>

namespace ov::cie_tables {

/// Colour-matching functions x̄, ȳ, z̄ on a regular wavelength set.
template <std::size_t N> struct ObserverTable {
    float firstWavelength;
    float step;
    float values[3][N];
};

inline constexpr std::size_t observer1931Count = 95; // 360 to 830 nm by 5
inline constexpr std::size_t observer1964Count = 95; // 360 to 830 nm by 5
inline constexpr std::size_t observer2006Count = 89; // 390 to 830 nm by 5

extern const ObserverTable<observer1931Count> observer1931;
extern const ObserverTable<observer1964Count> observer1964;
extern const ObserverTable<observer2006Count> observer2006;

/// Illuminant spectra on 380 to 780 nm by 5, scaled to a mean of 1.
inline constexpr float illuminantFirstWavelength = 380.0f;
inline constexpr float illuminantStep = 5.0f;
inline constexpr std::size_t illuminantCount = 81;

/// The illuminants whose tables are generated, in the order of
/// `illuminantSpectra`.
inline constexpr std::array<std::string_view, 19> illuminantNames = { "A", "C", "D50", "D55", "D65",
    "D75", "E", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12" };

extern const float illuminantSpectra[illuminantNames.size()][illuminantCount];

/// Index of an illuminant in `illuminantSpectra`, or the table size when the
/// name is not generated.
constexpr std::size_t illuminantIndex(std::string_view name)
{
    for (std::size_t i = 0; i < illuminantNames.size(); ++i)
        if (illuminantNames[i] == name)
            return i;
    return illuminantNames.size();
}

/// Reflectances of the 24-patch colour target on 380 to 730 nm by 10, one row
/// per patch in the target's row order (row 0 black, row 20 white).
inline constexpr std::size_t tintboardPatchCount = 24;
inline constexpr float tintboardFirstWavelength = 380.0f;
inline constexpr float tintboardStep = 10.0f;
inline constexpr std::size_t tintboardWavelengthCount = 36;

extern const float tintboardReflectances[tintboardPatchCount][tintboardWavelengthCount];

} // namespace ov::cie_tables

#pragma once

#include <ov/color/Colorimetry.h>
#include <ov/color/Export.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>

namespace ov {

/// CIE standard illuminants. The numbers are fixed: callers map their own
/// illuminant codes onto them.
enum class CIEIlluminant {
    A = 0,
    D65 = 1,
    D50 = 2,
    D75 = 3,
    FL1 = 4,
    FL4 = 5,
    FL8 = 6,
    FL12 = 7,
    HP1 = 8,
    HP3 = 9,
    D55 = 10,
    C = 11,
    FL2 = 12,
    FL3 = 13,
    FL5 = 14,
    FL6 = 15,
    FL7 = 16,
    FL9 = 17,
    FL10 = 18,
    FL11 = 19,
    HP2 = 20,
    HP4 = 21,
    HP5 = 22,
    E = 23,
};

/// @name CIE standard observers: x̄, ȳ, z̄ in 5 nm steps
/// @{
/// CIE 1931 2° observer, 360 to 830 nm (95 wavelengths).
OV_COLOR_EXPORT SpectrumArray getCIEXYZ_1931();
/// CIE 1964 10° supplementary observer, 360 to 830 nm (95 wavelengths).
OV_COLOR_EXPORT SpectrumArray getCIEXYZ_1960();
/// CIE 2006 2° observer (XYZ from the 2006 cone fundamentals), 390 to 830 nm
/// (89 wavelengths).
OV_COLOR_EXPORT SpectrumArray getCIEXYZ_2006();
/// @}

/// Relative spectral power of an illuminant on 380 to 780 nm in 5 nm steps,
/// scaled to a mean of 1. Throws std::runtime_error for a value outside the
/// enumeration, and for the illuminants whose table this build lacks.
OV_COLOR_EXPORT Spectrum getCIEIlluminantSpectrum(CIEIlluminant illuminant);

/// The white point of A, D50, D55, D65, D75, FL1, FL2, FL4, FL7, FL8, FL11,
/// FL12 and E; throws std::runtime_error "Unsupported CIE Illuminant value"
/// for any other.
OV_COLOR_EXPORT Chromaticity getCIEIlluminantChromaticity(CIEIlluminant illuminant);

/// Reflectance spectra of the 24 patches of the classic colour target, 380
/// to 730 nm in 10 nm steps, one row per patch: row k is the patch in layout
/// row 4 - k mod 4 and column 6 - floor(k / 4) (counting from 1 at the top
/// left), so rows 0, 4, …, 20 are the greys from black to white.
OV_COLOR_EXPORT SpectrumArray getTintboardClassic();

} // namespace ov

#pragma once
// The standard spectral tables of the colour core, generated at build time
// from colord-data and psychtoolbox reference files
// (scripts/generate_cie_tables.py, shared with ov-color).

namespace kelvane::tables {

/// CIE 1931 2 degree and CIE 1964 10 degree colour-matching functions
/// (x-bar, y-bar, z-bar), 360 to 830 nm at 1 nm.
constexpr int cmfFirst = 360;
constexpr int cmfLast = 830;
constexpr int cmfCount = 471;
extern const double cie1931[3][cmfCount];
extern const double cie1964[3][cmfCount];

/// CIE D50, 300 to 830 nm at 5 nm, from the CIE daylight basis.
constexpr int daylightD50Count = 107;
extern const double daylightD50[daylightD50Count];
/// CIE D65, 300 to 830 nm at 1 nm (the 5 nm table interpolated linearly).
constexpr int daylightD65Count = 531;
extern const float daylightD65[daylightD65Count];

/// CIE F1, F2, F3, F7, F8, F9, F10, F11, F12, 380 to 780 nm at 5 nm.
constexpr int fluorescentTables = 9;
constexpr int fluorescentCount = 81;
extern const double fluorescent[fluorescentTables][fluorescentCount];

/// The CIE 2006 physiological observer model on 390 to 780 nm at 5 nm: log10
/// cone absorbance (L, M, S; S exactly 0.0 from 620 nm on, where it is
/// undefined), macular density relative to its 460 nm peak, and the
/// age-scaled and fixed parts of the ocular-media density.
constexpr int physiologicalCount = 79;
extern const double coneLogAbsorbance[physiologicalCount][3];
extern const double macularDensity[physiologicalCount];
extern const double lensDensityAged[physiologicalCount];
extern const double lensDensityFixed[physiologicalCount];

/// Robertson's isotemperature lines: reciprocal temperature (per
/// megakelvin), CIE 1960 u and v on the Planckian locus, slope t.
constexpr int robertsonCount = 31;
extern const double robertsonLines[robertsonCount][4];

} // namespace kelvane::tables

#pragma once

#include <kelvane/Export.h>

#include <vector>

namespace kelvane {

/// The illuminant under which spectral data are seen and the observer that
/// sees them, with the illuminant's white point (Y = 1). A plain value:
/// copying copies the tabulated values.
///
/// Kinds (`m_kind`): 0 none, 1 CIE daylight by correlated colour temperature,
/// 2 Planckian radiator, 3 CIE A, 5 CIE C, 6 equal energy, 7 to 18 the CIE
/// fluorescent illuminants F1 to F12 (6 + n for Fn), 19 a table given by the
/// caller. Observers (`m_observer`): 0 CIE 1931 2 degree, 1 CIE 1964 10
/// degree, 2 the physiological observer of `m_observerAge` and
/// `m_observerFieldSize`.
///
/// Every change of the illuminant through `setIlluminant` or `setTable`
/// recomputes the white point (`computeWhite`): the tabulated CIE white for
/// the standard illuminants and the 2 and 10 degree observers, otherwise the
/// white integrated over the values, whose correlated colour temperature
/// then becomes `m_temperature`.
///
/// Thread safety: none (a value owned by one thread at a time).
struct KELVANE_EXPORT SpectralDefinition {
    int m_kind = 0;
    double m_temperature = 0.0; ///< kelvin
    double m_start = 0.0; ///< nm
    double m_end = 0.0; ///< nm
    double m_step = 0.0; ///< nm
    int m_count = 0; ///< number of tabulated values
    std::vector<double> m_values; ///< `m_count` values, or none
    double m_whitePoint[3] = { 1.0, 1.0, 1.0 };
    int m_observer = 0;
    double m_observerAge = 32.0; ///< years
    double m_observerFieldSize = 2.0; ///< degrees

    /// Same observer, age, field size, kind, temperature, range, step and
    /// count and, when both hold values, the same values (exact comparison).
    /// The white point takes no part: it follows from the rest.
    bool equals(const SpectralDefinition& other) const;

    /// Builds the illuminant of `kind` (temperature for daylight and
    /// Planckian radiators): 1 daylight, 2 Planckian, 3 A (Planckian at
    /// 2856 K), 6 equal energy, 7 to 9 and 13 to 18 the tables of F1 to F3
    /// and F7 to F12. Any other kind (C, F4 to F6 and 19 among them) gives
    /// kind 0: no values, white (1, 1, 1). Returns 0.
    int setIlluminant(int kind, double temperature);
    /// A caller's table of int((end - start) / step + 0.5) + 1 values, kind 19.
    /// Returns 0.
    int setTable(const double* values, double start, double end, double step);
    /// Daylight at `temperature`: exactly 5003 K the CIE D50 table (300 to
    /// 830 nm, 5 nm), exactly 6504 K the CIE D65 table (1 nm); any other
    /// temperature reshapes D50 (below 5750 K) or D65 by the ratio of the two
    /// Planckian radiators. Fills the values and range only.
    void makeDaylight(double temperature);
    /// A Planckian radiator, 300 to 830 nm at 1 nm, peak 100.
    void makeBlackbody(double temperature);
    /// 100 from 300 to 830 nm at 1 nm.
    void makeEqualEnergy();
    void computeWhite();
    /// XYZ of the values (equal-energy weighting, not normalised). True.
    bool computeXYZ(double out[3]) const;
    /// The values at first + i step, i < count, by monotone cubic (PCHIP)
    /// interpolation, 0 outside the table; a coarser target takes in the
    /// table's finer structure. Kind 0 gives 100 everywhere.
    void resampleTo(double* out, double first, double step, int count) const;
    /// For a 10 or 5 nm table and a 1 nm target starting a whole number of
    /// table steps from `m_start`: Sprague (Lagrange of order 3)
    /// interpolation; any other start writes nothing. Other steps: `resampleTo`.
    void resampleSprague(double* out, double first, double step, int count) const;
    void resampleLagrange(double* out, double first, double step, int count) const;
};

/// Daylight of 5003 K (D50) or 6504 K (D65), observer 0, age 32, field 2.
KELVANE_EXPORT SpectralDefinition& initDaylightD50(SpectralDefinition& definition);
KELVANE_EXPORT SpectralDefinition& initDaylightD65(SpectralDefinition& definition);

/// Planck's law (c1 = 3.7418e19, c2 = 1.4388e7 nm K) at `wavelength` nm.
KELVANE_EXPORT double planckRadiance(double wavelength, double temperature);

} // namespace kelvane

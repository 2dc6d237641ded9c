#pragma once

#include <kelvane/Export.h>

#include <vector>

namespace kelvane {

/// The illuminant under which spectral data are seen and the observer that
/// sees them, with the illuminant's white point (Y = 1). A plain value:
/// copying copies the tabulated values.
///
/// Kinds (`mKind`): 0 none, 1 CIE daylight by correlated colour temperature,
/// 2 Planckian radiator, 3 CIE A, 5 CIE C, 6 equal energy, 7 to 18 the CIE
/// fluorescent illuminants F1 to F12 (6 + n for Fn), 19 a table given by the
/// caller. Observers (`mObserver`): 0 CIE 1931 2 degree, 1 CIE 1964 10
/// degree, 2 the physiological observer of `mObserverAge` and
/// `mObserverFieldSize`.
///
/// Thread safety: none (a value owned by one thread at a time).
struct KELVANE_EXPORT SpectralDefinition {
    int mKind = 0;
    double mTemperature = 0.0; ///< kelvin
    double mStart = 0.0; ///< nm
    double mEnd = 0.0; ///< nm
    double mStep = 0.0; ///< nm
    int mCount = 0; ///< number of tabulated values
    std::vector<double> mValues; ///< `mCount` values, or none
    double mWhitePoint[3] = { 1.0, 1.0, 1.0 };
    int mObserver = 0;
    double mObserverAge = 32.0; ///< years
    double mObserverFieldSize = 2.0; ///< degrees

    /// Same observer, age, field size, kind, temperature, range, step and
    /// count and, when both hold values, the same values (exact comparison).
    /// The white point takes no part: it follows from the rest.
    bool equals(const SpectralDefinition& other) const;
};

} // namespace kelvane

#pragma once

#include <lumf/resource/ColorSpecEnumerations.h>

#include <ov/color/CIEData.h>
#include <ov/color/EigenTypes.h>

#include <optional>

/// White points and spectra of the illuminants a colour specification may
/// name. Pure functions, safe from any thread. "None" is an unset
/// `Illuminant`.
namespace lumf::resource {

/// The CIE 1931 2° xy white point of a known illuminant; absent for none and
/// for names outside the list.
std::optional<ov::Chromaticity> findWhitePointOfIlluminant(const Illuminant& illuminant);

/// The white point; throws std::runtime_error "Unknown illuminant <name>"
/// where `findWhitePointOfIlluminant` has none (the name is empty for none).
ov::Chromaticity whitePointOfIlluminant(const Illuminant& illuminant);

/// The colour library's table code; throws std::runtime_error "Unknown
/// illuminant <name>" for E, names outside the list and none.
ov::CIEIlluminant toCIEIlluminant(const Illuminant& illuminant);

/// The spectral power distribution at `wavelengths`, or on the table's own
/// wavelengths when none are given (E: 1.0 at 360 and 830 nm). Replaces the
/// contents of `spectrum`. Throws like `toCIEIlluminant` for anything but
/// E without a table.
void getIlluminantSpectrum(
    const Illuminant& illuminant, const ov::VectorXf& wavelengths, ov::Spectrum& spectrum);

} // namespace lumf::resource

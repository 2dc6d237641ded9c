#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/MeasurementFwd.h>

#include <optional>
#include <vector>

namespace ov {
struct Spectrum;
}

namespace ov::measurement {

/// The spectral response of specular gloss readings: the CIE 1931 y-bar
/// times the CIE illuminant D65, on the illuminant's wavelengths (380 to
/// 780 nm in 5 nm steps), not normalised.
OV_MEASUREMENT_EXPORT ov::Spectrum getASTM_D523SystemResponse();

/// The wavelength set the spectral samples of the list have in common;
/// empty when none is spectral. Other samples are skipped.
OV_MEASUREMENT_EXPORT std::optional<ov::VectorXf> getCommonWavelengths(const SampleList& samples);

/// Splits a measurement that holds several samples at one geometry (several
/// dominant colours) into one measurement per sample of that geometry, each
/// also holding the samples of the geometries measured once. A sample with
/// an explicit name adds it to its measurement's name. A measurement with
/// no repeated geometry (or fewer than two samples) comes back as itself.
/// Throws std::runtime_error when more than one geometry repeats.
OV_MEASUREMENT_EXPORT std::vector<MeasurementPtr> splitMeasurementWithMultipleDominantColors(
    const MeasurementPtr& measurement);

} // namespace ov::measurement

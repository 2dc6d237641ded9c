#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>

/// Small operations on spectra shared by the projection and reconstruction
/// records.
namespace lumf::resource::detail {

ov::VectorXf toVector(const std::vector<float>& values);

/// Same shapes and every wavelength and value equal (NaN equals nothing).
bool exactlyEqual(const ov::SpectrumArray& a, const ov::SpectrumArray& b);

/// Same shapes, wavelengths equal at scale 10 and values at scale 1e8 after
/// quantisation.
bool equivalent(const ov::SpectrumArray& a, const ov::SpectrumArray& b);
bool equivalent(const ov::Spectrum& a, const ov::Spectrum& b);

/// Brings two spectral data sets onto one wavelength set: when one set is a
/// subset of the other (range inside, spacing not coarser) the other is
/// resampled to it, otherwise both go to the common wavelengths.
void bringToCommonWavelengths(ov::SpectrumArray& first, ov::SpectrumArray& second);
void bringToCommonWavelengths(ov::SpectrumArray& first, ov::Spectrum& second);

} // namespace lumf::resource::detail

#pragma once

#include <ov/color/SpectrumArray.h>

#include <cstddef>

// Example reflectance spectra of the file-backed material, computed when
// the material file has at most one: a simulated multi-angle measurement of
// the representation's BRDF at pseudo-random surface positions. The result
// is deterministic. Runs on the loading thread.

namespace lumf {
class LumfRepresentationNode;
namespace decoding::v1_9::detail {
class CPUDecoderInterface;
} // namespace decoding::v1_9::detail
namespace resource {
class LumfRepresentationItem;
} // namespace resource
} // namespace lumf

namespace MIRAVEL::mview {

/// The 35 wavelengths 380, 390, ..., 720 nm the material computes at.
const ov::VectorXf& exampleSpectraWavelengths();
/// The number of samples the material computes.
constexpr std::size_t kExampleSpectraCount = 50;

/// Whether a CPU decoder takes the representation and, with
/// `requireSpectralData`, whether it holds spectral data that converts
/// without reference spectra (a node also needs format 1.6 or later).
bool canComputeExampleSpectra(lumf::LumfRepresentationNode* node, bool requireSpectralData);
bool canComputeExampleSpectra(
    lumf::resource::LumfRepresentationItem* item, bool requireSpectralData);

/// Simulates the measurement with a fresh spectral CPU decoder of the
/// representation; false when none can be made.
bool computeExampleSpectra(lumf::LumfRepresentationNode* node, const ov::VectorXf& wavelengths,
    ov::SpectrumArray& spectra, std::size_t count);
bool computeExampleSpectra(lumf::resource::LumfRepresentationItem* item,
    const ov::VectorXf& wavelengths, ov::SpectrumArray& spectra, std::size_t count);

/// `count` spectra of the decoder's BRDF at the wavelengths, sample j under
/// geometry j (modulo their number) of a simulated multi-angle instrument
/// at a position drawn by MT19937 seeded with 5489. False, `spectra`
/// unchanged, for a null decoder or a count of 0. The decoder's exceptions
/// pass through.
bool simulateExampleSpectra(const lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder,
    const ov::VectorXf& wavelengths, ov::SpectrumArray& spectra, std::size_t count);

} // namespace MIRAVEL::mview

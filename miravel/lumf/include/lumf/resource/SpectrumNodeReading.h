#pragma once

#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>

namespace lumf {

class LumfBaseNode;

/// A spectrum or spectrum-array node read into its spectra: "Data" (one
/// value per wavelength, or one row per spectrum) and "Wavelengths". Empty
/// for a null node, an empty "Data" or, for arrays, a "Data" not of rank 2.
/// Values that cannot be read stay zero; a "Wavelengths" shorter than the
/// data, or one that does not strictly ascend with finite values, reads as
/// none. Runs on the thread owning the node's file; throws
/// nothing of its own.
ov::Spectrum readSpectrumFromNode(const LumfBaseNode* node);
ov::SpectrumArray readSpectrumArrayFromNode(const LumfBaseNode* node);

} // namespace lumf

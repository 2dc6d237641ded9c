#pragma once

#include <ov/color/SpectrumArray.h>

namespace lumf {

class LumfBaseNode;

/// Writes `array` into `node` as the 32-bit float datasets "Wavelengths"
/// (one value per wavelength) and "Data" (one row per spectrum, in the
/// array's row-major order), each without data-type marks, as
/// `readSpectrumArrayFromNode` reads them back. False when a write is
/// refused (read-only file). Runs on the thread owning the node's file.
bool writeSpectrumArrayToNode(LumfBaseNode& node, const ov::SpectrumArray& array);

} // namespace lumf

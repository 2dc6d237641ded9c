#pragma once

#include <ov/color/Colorimetry.h>
#include <ov/color/Export.h>

namespace ov {

/// Chromatic adaptation methods; no other value is valid.
enum class ChromaticAdaptation {
    Bradford = 0,
    Sharp = 1,
    CMCCAT2000 = 2,
    CAT02 = 3,
    NoAdaptation = 4,
};

/// The matrix mapping XYZ seen under `sourceWhite` to XYZ seen under
/// `destinationWhite` (von Kries scaling in the method's cone space). Equal
/// white points and `NoAdaptation` give the identity exactly.
OV_COLOR_EXPORT ColorMatrix getChromaticAdaptationMatrix(const Chromaticity& sourceWhite,
    const Chromaticity& destinationWhite, ChromaticAdaptation method);

} // namespace ov

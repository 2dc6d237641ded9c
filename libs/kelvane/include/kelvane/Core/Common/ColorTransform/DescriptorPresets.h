#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Export.h>

namespace kelvane {

/// The preset descriptors the C interface starts from. Each makes
/// `descriptor` a default descriptor with the preset's settings and answers it.
KELVANE_EXPORT ColorSpaceStruct& initLabDescriptor(ColorSpaceStruct& descriptor);
KELVANE_EXPORT ColorSpaceStruct& initXYZDescriptor(ColorSpaceStruct& descriptor);
/// XYZ with maximum 100 for each element.
KELVANE_EXPORT ColorSpaceStruct& initXYZRangedDescriptor(ColorSpaceStruct& descriptor);
/// Yxy with maximum 100 for Y.
KELVANE_EXPORT ColorSpaceStruct& initYxyDescriptor(ColorSpaceStruct& descriptor);
/// sRGB 0..255, white = sRGB (255, 255, 255) divided by its Y.
KELVANE_EXPORT ColorSpaceStruct& initSRGBDescriptor(ColorSpaceStruct& descriptor);
/// Adobe RGB 0..255, white = the row sums of its matrix over the Y sum.
KELVANE_EXPORT ColorSpaceStruct& initAdobeRGBDescriptor(ColorSpaceStruct& descriptor);
/// Spectral 380 (360) to 730 (780) nm at 10 nm under D50 (daylight 5003 K).
KELVANE_EXPORT ColorSpaceStruct& initSpectralD50Descriptor380(ColorSpaceStruct& descriptor);
KELVANE_EXPORT ColorSpaceStruct& initSpectralD50Descriptor360(ColorSpaceStruct& descriptor);
/// Emissive spectra 380 to 730 nm at 10 nm under the equal-energy illuminant.
KELVANE_EXPORT ColorSpaceStruct& initSpectralEmissiveDescriptor(ColorSpaceStruct& descriptor);

} // namespace kelvane

#pragma once

#include <miravel/legacy/XmlMetaData.h>
#include <miravel/utils/ColorMetaData.h>

namespace MIRAVEL::legacy::common {

/// The colour description of a legacy file's decoded values: the named RGB
/// space of the entry "spectral_colorspace" or "colorspace" ("sRGB,E"
/// without either), or for the camera's own spaces ("system", "cRGB",
/// "ccRGB") its spectral responses or camera-to-XYZ matrix and the light
/// spectra; further spectra in every case. Throws std::runtime_error
/// "unsupported color space \"<name>\"" for a name the colour-space parser
/// does not accept.
utils::ColorMetaData makeColorMetaData(const XmlMetaData& meta);

} // namespace MIRAVEL::legacy::common

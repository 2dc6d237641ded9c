#pragma once

// Names for the colour-space type codes of descriptors (`ColorSpaceStruct::
// m_type`). The numbers are stored and passed by callers, so they stay
// exactly these; codes without a name here keep their number.

namespace kelvane {

enum ColorSpaceCode : int {
    kSpaceNone = 0,
    kSpaceDensity = 1,
    kSpaceSpectral = 2,
    kSpaceLab = 3,
    kSpaceLCh = 4,
    kSpaceLuv = 5,
    kSpaceYupvp = 6, ///< Y u' v'
    kSpaceLupvp = 7, ///< L* u' v'
    kSpaceXYZ = 8,
    kSpaceYxy = 10,
    kSpaceCIECAM97s = 13,
    kSpaceCIECAM02JCh = 14,
    kSpaceHueLinearLCh = 26,
    kSpaceHueLinearLab = 27,
    kSpaceAdobeRGB = 28,
    kSpaceSRGB = 29,
    kSpaceLinearSRGB = 30,
    kSpaceLinearRIMM = 31,
    kSpaceLux = 32,
    kSpaceLab99 = 33,
    kSpaceIPT = 34,
    kSpaceUVOnOff = 54,
    kSpacePrincipalComponents = 93,
};

} // namespace kelvane

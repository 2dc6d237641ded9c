/*
 * Maps the numeric colour-space types to the objects that do the conversions. makeStep builds the
 * step between one space and its neighbour in a chain, handing over the descriptor where the step
 * depends on a white or viewing conditions. makeDirectConverter picks a single step for a pair of
 * Lab-like types and takes no descriptor. Both return a new object that the caller owns, or null
 * when they have nothing for the type or pair, so the result must be tested before use.
 */
#include "ChainSteps.h"

#include <kelvane/Core/Common/ColorTransform/CIECAM02.h>
#include <kelvane/Core/Common/ColorTransform/CIECAM97s.h>
#include <kelvane/Core/Common/ColorTransform/CIEColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/LabLchConverters.h>
#include <kelvane/Core/Common/ColorTransform/LinearHueSpaces.h>
#include <kelvane/Core/Common/ColorTransform/RGBColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

namespace kelvane::chainsteps {

std::unique_ptr<cColorSpace> makeStep(const ColorSpaceStruct& d)
{
    // The type codes have gaps, such as 9, 11 and 12, which end in the default branch. Steps built
    // without d take nothing from the descriptor, so its white and viewing conditions cannot
    // affect them.
    switch (d.m_type) {
    case 3:
        return std::make_unique<cColorSpaceLab>(d);
    case 4:
        return std::make_unique<cColorSpaceLch>(d);
    case 5:
        return std::make_unique<cColorSpaceLuv>(d);
    case 6:
        return std::make_unique<cColorSpaceYupvp>();
    case 7:
        return std::make_unique<cColorSpaceLupvp>(d);
    case 8:
        return std::make_unique<cColorSpaceXYZ>();
    case 10:
        return std::make_unique<cColorSpaceYxy>(d);
    case 13:
        return std::make_unique<cColorSpaceCIECAM97s>(d);
    case 14:
        return std::make_unique<cColorSpaceCIECAM02_JCh>(d);
    case 15:
        return std::make_unique<cColorSpaceCIECAM02_JMh>(d);
    case 16:
        return std::make_unique<cColorSpaceCIECAM02_Jsh>(d);
    case 17:
        return std::make_unique<cColorSpaceCIECAM02_JChab>(d);
    case 18:
        return std::make_unique<cColorSpaceCIECAM02_JMhab>(d);
    case 19:
        return std::make_unique<cColorSpaceCIECAM02_Jshab>(d);
    case 20:
        return std::make_unique<cColorSpaceCIECAM02_QCh>(d);
    case 21:
        return std::make_unique<cColorSpaceCIECAM02_QMh>(d);
    case 22:
        return std::make_unique<cColorSpaceCIECAM02_Qsh>(d);
    case 23:
        return std::make_unique<cColorSpaceCIECAM02_QChab>(d);
    case 24:
        return std::make_unique<cColorSpaceCIECAM02_QMhab>(d);
    case 25:
        return std::make_unique<cColorSpaceCIECAM02_Qshab>(d);
    case 26:
        return std::make_unique<cColorSpaceLinearHueLch>(d);
    case 27:
        return std::make_unique<cColorSpaceLinearHueLab>(d);
    case 28:
        return std::make_unique<cColorSpaceAdobeRGB>();
    case 29:
        return std::make_unique<cColorSpaceSRGB>();
    case 30:
        return std::make_unique<cColorSpaceLinearSRGB>();
    case 31:
        return std::make_unique<cColorSpaceLinearRIMM>();
    case 32:
        return std::make_unique<cColorSpaceLux>();
    case 33:
        return std::make_unique<cColorSpaceLab99>(d);
    case 34:
        return std::make_unique<cColorSpaceIPT>();
    // These two codes lie far from the other CIECAM02 ones but need the descriptor just the same.
    case 55:
        return std::make_unique<cColorSpaceCIECAM02_JChab_BrightessModify>(d);
    case 56:
        return std::make_unique<cColorSpaceCIECAM02_JChab_BrightessModify_Gamma>(d);
    default:
        return nullptr;
    }
}

std::unique_ptr<cColorSpace> makeDirectConverter(int sourceType, int destinationType)
{
    // Types: 3 Lab, 4 LCh, 26 hue-linear LCh, 27 hue-linear Lab. The pair is
    // keyed as source * 100 + destination, which is unique (and cannot
    // overflow) only for types below 100.
    const auto isKeyable = [](int type) { return type >= 0 && type < 100; };
    // Both types are tested before the key is formed. Without this, source 2 with destination 104
    // would give 2 * 100 + 104 = 304 and be taken for Lab to LCh.
    if (!isKeyable(sourceType) || !isKeyable(destinationType))
        return nullptr;
    // Source 26 and destination 3 give 2603. The cases cover the 12 ordered pairs of two different
    // forms among the four; a new form needs a case in both directions for each existing one.
    switch (sourceType * 100 + destinationType) {
    case 304:
        return std::make_unique<cColorSpaceLabtoLch>();
    case 326:
        return std::make_unique<cColorSpaceLabtoLHLch>();
    case 327:
        return std::make_unique<cColorSpaceLabtoLHLab>();
    case 403:
        return std::make_unique<cColorSpaceLchtoLab>();
    case 426:
        return std::make_unique<cColorSpaceLchtoLHLch>();
    case 427:
        return std::make_unique<cColorSpaceLchtoLHLab>();
    case 2603:
        return std::make_unique<cColorSpaceLHLchtoLab>();
    case 2604:
        return std::make_unique<cColorSpaceLHLchtoLch>();
    case 2627:
        return std::make_unique<cColorSpaceLHLchtoLHLab>();
    case 2703:
        return std::make_unique<cColorSpaceLHLabtoLab>();
    case 2704:
        return std::make_unique<cColorSpaceLHLabtoLch>();
    case 2726:
        return std::make_unique<cColorSpaceLHLabtoLHLch>();
    // Also reached for two equal types: 3 to 3 gives 303, which has no case, so the caller gets
    // null rather than a copying step.
    default:
        return nullptr;
    }
}

} // namespace kelvane::chainsteps

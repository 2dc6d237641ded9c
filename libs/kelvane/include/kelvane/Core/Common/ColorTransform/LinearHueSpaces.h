#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

namespace kelvane {

class cLinearHueModel;

/// The hue-linear Lab and LCh spaces (types 27 and 26) and the direct
/// converters between them and CIE Lab and LCh, all through the process-wide
/// hue-linear model, which each step obtains in its constructor and does not
/// own. Where the model gives no value the value passed on stays the one it
/// was given. A step whose model could not be built converts nothing and
/// leaves its output untouched.
/// Thread safety: immutable after construction.
class KELVANE_EXPORT cColorSpaceLinearHue : public cColorSpace {
protected:
    cColorSpaceLinearHue();
    /// `lab` (in place) from hue-linear Lab to CIE Lab, or back.
    void linearToLab(double* lab) const;
    void labToLinear(double* lab) const;

    const cLinearHueModel* m_model = nullptr;
};

/// Hue-linear Lab under the descriptor's white.
class KELVANE_EXPORT cColorSpaceLinearHueLab final : public cColorSpaceLinearHue {
public:
    explicit cColorSpaceLinearHueLab(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

private:
    double m_white[3];
};

/// Hue-linear LCh under the descriptor's white.
class KELVANE_EXPORT cColorSpaceLinearHueLch final : public cColorSpaceLinearHue {
public:
    explicit cColorSpaceLinearHueLch(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

private:
    double m_white[3];
};

/// One direct converter (`convert`) between a CIE form (Lab or LCh) and a
/// hue-linear form (Lab or LCh) under one white.
class KELVANE_EXPORT cColorSpaceLinearHueConverter : public cColorSpaceLinearHue {
public:
    void convert(const double* in, double* out) const override;

protected:
    cColorSpaceLinearHueConverter(bool fromPolar, bool toLinear, bool toPolar);

private:
    bool m_fromPolar;
    bool m_toLinear;
    bool m_toPolar;
};

#define KELVANE_LINEAR_HUE_CONVERTER(name, fromPolar, toLinear, toPolar)                           \
    class KELVANE_EXPORT name final : public cColorSpaceLinearHueConverter {                       \
    public:                                                                                        \
        name()                                                                                     \
            : cColorSpaceLinearHueConverter(fromPolar, toLinear, toPolar)                          \
        {                                                                                          \
        }                                                                                          \
    }

KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLabtoLHLab, false, true, false);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLabtoLHLch, false, true, true);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLchtoLHLab, true, true, false);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLchtoLHLch, true, true, true);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLHLabtoLab, false, false, false);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLHLabtoLch, false, false, true);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLHLchtoLab, true, false, false);
KELVANE_LINEAR_HUE_CONVERTER(cColorSpaceLHLchtoLch, true, false, true);

#undef KELVANE_LINEAR_HUE_CONVERTER

} // namespace kelvane

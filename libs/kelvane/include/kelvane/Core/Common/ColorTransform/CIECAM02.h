#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

namespace kelvane {

/// The correlates of one colour in CIECAM02: lightness J, chroma C, hue
/// angle h (degrees), colourfulness M, saturation s, brightness Q.
struct Cam02Correlates {
    double J;
    double C;
    double h;
    double M;
    double s;
    double Q;
};

/// The CIECAM02 colour-appearance model (CIE 159:2004) under the viewing
/// conditions of a descriptor: its white, `m_yb`, `m_la`, `m_c` (c), `m_nc`,
/// `m_f` and `m_emissive`. Unless emissive, the white and every input XYZ are
/// scaled by 100 for the model and results by 0.01. Two departures from the
/// publication: negative input XYZ are taken as 0, and the degree of
/// adaptation D is not clipped to [0, 1].
///
/// This base holds the constants of the conditions and the two model
/// directions; the steps are its subclasses, one per set of correlates.
/// Thread safety: immutable after construction.
class KELVANE_EXPORT cColorSpaceCIECAM02 : public cColorSpace {
public:
    /// XYZ (connection scale) to every correlate.
    Cam02Correlates forwardModel(const double* xyz) const;
    /// J, C, h to XYZ on the connection scale.
    void inverseModel(double J, double C, double h, double* xyz) const;

    /// Q of a lightness J: (4/c) sqrt(J/100) (Aw + 4) FL^0.25.
    double brightnessOf(double J) const;
    /// J of a brightness Q, the inverse of `brightnessOf`.
    double lightnessOf(double Q) const;
    /// The luminance-level adaptation factor FL.
    double getFL() const { return m_fl; }

protected:
    explicit cColorSpaceCIECAM02(const ColorSpaceStruct& descriptor);

private:
    double m_scale; ///< 100 for relative data, 1 for emissive
    double m_cSurround;
    double m_nc;
    double m_fl;
    double m_n;
    double m_nbb; ///< also Ncb
    double m_z;
    double m_adaptation[3]; ///< Yw D / Rw + 1 - D, per CAT02 channel
    double m_aw;
};

/// Which correlates a CIECAM02 step holds: J or Q, then C, M or s, then the
/// hue, either as h or as the rectangular pair (x cos h, x sin h) made with
/// `lchToLab` and read with `labToLch`.
enum class Cam02Lightness { J, Q };
enum class Cam02Chroma { C, M, s };
enum class Cam02Hue { Angle, Rectangular };

/// A CIECAM02 step holding one choice of correlates.
class KELVANE_EXPORT cColorSpaceCIECAM02Correlates : public cColorSpaceCIECAM02 {
public:
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

protected:
    cColorSpaceCIECAM02Correlates(const ColorSpaceStruct& descriptor, Cam02Lightness lightness,
        Cam02Chroma chroma, Cam02Hue hue);

private:
    Cam02Lightness m_lightness;
    Cam02Chroma m_chroma;
    Cam02Hue m_hue;
};

#define KELVANE_CAM02_STEP(name, lightness, chroma, hue)                                           \
    class KELVANE_EXPORT name final : public cColorSpaceCIECAM02Correlates {                       \
    public:                                                                                        \
        explicit name(const ColorSpaceStruct& descriptor)                                          \
            : cColorSpaceCIECAM02Correlates(                                                       \
                descriptor, Cam02Lightness::lightness, Cam02Chroma::chroma, Cam02Hue::hue)         \
        {                                                                                          \
        }                                                                                          \
    }

KELVANE_CAM02_STEP(cColorSpaceCIECAM02_JCh, J, C, Angle);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_JMh, J, M, Angle);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_Jsh, J, s, Angle);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_QCh, Q, C, Angle);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_QMh, Q, M, Angle);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_Qsh, Q, s, Angle);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_JChab, J, C, Rectangular);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_JMhab, J, M, Rectangular);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_Jshab, J, s, Rectangular);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_QChab, Q, C, Rectangular);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_QMhab, Q, M, Rectangular);
KELVANE_CAM02_STEP(cColorSpaceCIECAM02_Qshab, Q, s, Rectangular);

#undef KELVANE_CAM02_STEP

/// CIECAM02 J, a, b with the lightness remapped for display: a factor k is
/// read from the descriptor's brightness table (`m_brightnessLa` against
/// `m_brightnessFactor`, `m_brightnessCount` entries, at most 8) at LA, and two
/// natural cubic splines map J through (0, 0), (50, 50 k), (100, 100)
/// forward and (0, 0), (50 k, 50), (100, 100) back. With k below 1 (a bright
/// surround) mid-grey lightness is stored raised.
/// Throws `CheckFailure` "n >1" when the table has fewer than two entries.
class KELVANE_EXPORT cColorSpaceCIECAM02_JChab_BrightessModify final : public cColorSpaceCIECAM02 {
public:
    explicit cColorSpaceCIECAM02_JChab_BrightessModify(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
    /// The factor k read from the brightness table.
    double getBrightnessFactor() const { return m_factor; }

private:
    double m_factor;
    double m_forwardX[3];
    double m_forwardY[3];
    double m_forwardSecond[3];
    double m_reverseX[3];
    double m_reverseY[3];
    double m_reverseSecond[3];
};

/// CIECAM02 J', a', b' with the lightness raised to the power `m_gamma`
/// while saturation and hue stay.
class KELVANE_EXPORT cColorSpaceCIECAM02_JChab_BrightessModify_Gamma final
    : public cColorSpaceCIECAM02 {
public:
    explicit cColorSpaceCIECAM02_JChab_BrightessModify_Gamma(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

private:
    double m_gamma;
};

} // namespace kelvane

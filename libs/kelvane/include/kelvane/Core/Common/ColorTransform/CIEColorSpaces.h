#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

namespace kelvane {

/// The colour spaces of CIE colorimetry as conversion steps to and from
/// connection XYZ. The white-dependent ones read the white once, in their
/// constructor: the descriptor's illuminant white when `m_useIlluminant` is
/// set, otherwise `m_whitePoint`.
///
/// Neutral and black colours give no NaN: DIN99 of a neutral colour has
/// a99 = b99 = 0, and black converts to and from zeros in CIELUV and both
/// u'v' spaces. Other values outside a space's domain (v' = 0, L < 0) give
/// what the formulas give.
/// Thread safety: immutable after construction.

/// Base of the steps that work relative to a white point.
class KELVANE_EXPORT cColorSpaceWithWhite : public cColorSpace {
protected:
    explicit cColorSpaceWithWhite(const ColorSpaceStruct& descriptor);
    double m_xn;
    double m_yn;
    double m_zn;
};

/// CIELAB L, a, b. Negative XYZ results stay negative.
class KELVANE_EXPORT cColorSpaceLab : public cColorSpaceWithWhite {
public:
    explicit cColorSpaceLab(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// CIE L, C, h (h in degrees). toXYZ clamps negative relative XYZ to 0.
class KELVANE_EXPORT cColorSpaceLch final : public cColorSpaceWithWhite {
public:
    explicit cColorSpaceLch(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// DIN99 (DIN 6176, kE = kCH = 1): L99, a99, b99.
class KELVANE_EXPORT cColorSpaceLab99 final : public cColorSpaceLab {
public:
    explicit cColorSpaceLab99(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// CIE 1976 L*u*v*.
class KELVANE_EXPORT cColorSpaceLuv final : public cColorSpaceWithWhite {
public:
    explicit cColorSpaceLuv(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;

private:
    double m_un;
    double m_vn;
};

/// Y, u', v'.
class KELVANE_EXPORT cColorSpaceYupvp final : public cColorSpace {
public:
    cColorSpaceYupvp() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// L*, u', v'; the white enters L* only.
class KELVANE_EXPORT cColorSpaceLupvp final : public cColorSpaceWithWhite {
public:
    explicit cColorSpaceLupvp(const ColorSpaceStruct& descriptor);
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// IPT scaled by 100, with P stored with its sign reversed; the inverse uses
/// its own rounded coefficients, so a round trip holds to about three
/// significant digits.
class KELVANE_EXPORT cColorSpaceIPT final : public cColorSpace {
public:
    cColorSpaceIPT() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// One channel: the luminance Y (toXYZ writes it to X, Y and Z).
class KELVANE_EXPORT cColorSpaceLux final : public cColorSpace {
public:
    cColorSpaceLux() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

} // namespace kelvane

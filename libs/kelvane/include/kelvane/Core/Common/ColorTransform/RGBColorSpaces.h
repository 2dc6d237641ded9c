#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>

namespace kelvane {

/// RGB spaces defined by fixed matrices. They hold no white: the matrices
/// fix the connection white (D65 for Adobe RGB and sRGB, D50 for RIMM).
/// Thread safety: no state.

/// Adobe RGB (1998), R, G, B in 0 to 255, gamma 563/256. fromXYZ clips the
/// linear values to [0, 1].
class KELVANE_EXPORT cColorSpaceAdobeRGB final : public cColorSpace {
public:
    cColorSpaceAdobeRGB() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// sRGB (IEC 61966-2-1), R, G, B in 0 to 255. fromXYZ clips to the cube.
class KELVANE_EXPORT cColorSpaceSRGB final : public cColorSpace {
public:
    cColorSpaceSRGB() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// The sRGB matrices alone: linear values, white (1, 1, 1), no clipping.
class KELVANE_EXPORT cColorSpaceLinearSRGB final : public cColorSpace {
public:
    cColorSpaceLinearSRGB() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// Linear RIMM/ROMM RGB (D50), no transfer function, no clipping.
class KELVANE_EXPORT cColorSpaceLinearRIMM final : public cColorSpace {
public:
    cColorSpaceLinearRIMM() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

/// Connection XYZ itself: both operations copy.
class KELVANE_EXPORT cColorSpaceXYZ final : public cColorSpace {
public:
    cColorSpaceXYZ() = default;
    void toXYZ(const double* in, double* out) const override;
    void fromXYZ(const double* in, double* out) const override;
};

} // namespace kelvane

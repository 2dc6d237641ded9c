#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>

namespace kelvane {

/// Direct converters between the rectangular and polar forms of one space
/// under one white, so that no XYZ is formed (operation `convert` only).
/// The hue-linear forms are Lab-shaped and convert the same way.
/// Thread safety: stateless.

class KELVANE_EXPORT cColorSpaceLabtoLch final : public cColorSpace {
public:
    cColorSpaceLabtoLch() = default;
    void convert(const double* in, double* out) const override;
};

class KELVANE_EXPORT cColorSpaceLchtoLab final : public cColorSpace {
public:
    cColorSpaceLchtoLab() = default;
    void convert(const double* in, double* out) const override;
};

class KELVANE_EXPORT cColorSpaceLHLabtoLHLch final : public cColorSpace {
public:
    cColorSpaceLHLabtoLHLch() = default;
    void convert(const double* in, double* out) const override;
};

class KELVANE_EXPORT cColorSpaceLHLchtoLHLab final : public cColorSpace {
public:
    cColorSpaceLHLchtoLHLab() = default;
    void convert(const double* in, double* out) const override;
};

} // namespace kelvane

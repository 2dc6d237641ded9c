#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

#include <vector>

namespace kelvane {

/// Four densities (red, green, blue filter, visual) of a spectrum: for each
/// channel -sum w[i] log10(x[i] / I[i]), a weighted mean of the logarithms,
/// with the channel's weighting function resampled to the input's
/// wavelengths and scaled by (input step / 10 nm), so that the weights sum
/// to about 1 on any grid. I is the destination's illuminant on the input
/// grid when it takes the white from its illuminant, else 1. A zero or
/// negative value gives an infinite or undefined density.
/// Thread safety: immutable after construction.
class KELVANE_EXPORT cColorSpaceDensity final : public cColorSpace {
public:
    cColorSpaceDensity(const ColorSpaceStruct& destination, const ColorSpaceStruct& spectral);
    void convert(const double* in, double* out) const override;

private:
    int m_count = 0;
    std::vector<double> m_weights[4];
    std::vector<double> m_illuminant;
};

/// The ISO 5-3 densities (types 94 to 101: visual, type 1 and type 2
/// printing, Status A, M, T, E and I). The standard's tables are in no
/// package we build from, so building one for a spectral source throws
/// `kelvane::Unavailable` (a `std::runtime_error`) "ISO 5-3 <kind> density table is not available";
/// any other destination type or a non-spectral source gives a step without
/// channels, whose `convert` writes nothing.
class KELVANE_EXPORT cColorspaceDensityISO final : public cColorSpace {
public:
    cColorspaceDensityISO(const ColorSpaceStruct& destination, const ColorSpaceStruct& spectral);
    void convert(const double* in, double* out) const override;
    int numberOfChannels() const { return m_channels; }

private:
    int m_channels = 0;
};

} // namespace kelvane

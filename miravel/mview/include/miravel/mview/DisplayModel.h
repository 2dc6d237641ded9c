#pragma once

#include <ov/image/Image.h>

#include <array>
#include <vector>

namespace MIRAVEL::mview {

/// One grid direction of a measured display model: gamma curves per channel
/// (saturated and, with the flag, grey) and the channel output table.
struct DisplayModelCell {
    std::array<float, 3> gamma { 1, 1, 1 };
    std::array<float, 3> gammaScale { 1, 1, 1 };
    std::array<float, 3> gammaOffset {};
    bool saturationDependentGamma = false;
    std::array<float, 3> greyGamma { 1, 1, 1 };
    std::array<float, 3> greyGammaScale { 1, 1, 1 };
    std::array<float, 3> greyGammaOffset {};
    /// L x 1 x 1 with 3 channels (saturated) or 6 (then grey in 3-5).
    ov::Image<float> channelLUT;
};

/// A display whose response depends on the screen location (homogeneity)
/// and on the viewing direction (parabolic-mapped direction grids). Read by
/// the display-model mode of the tone-mapping pass; how it is measured or
/// stored is the caller's.
struct DisplayModel {
    /// Nx x Ny cells, row-major by y; empty = no model.
    std::vector<DisplayModelCell> cells;
    std::vector<float> xGrid;
    std::vector<float> yGrid;
    /// Per screen location (top-left origin), Ch/3 layers of an XYZ table.
    ov::Image<float> homogeneity;
    /// Per screen location, the XYZ of full drive (at least 3 channels).
    ov::Image<float> homogeneityMaximum;
    /// Per direction, a 3 x 4 XYZ-to-RGB matrix as four columns of three.
    ov::Image<float> matrixGrid;
};

} // namespace MIRAVEL::mview

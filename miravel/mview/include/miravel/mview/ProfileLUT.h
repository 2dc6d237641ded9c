#pragma once

#include <ov/image/ImageFwd.h>

#include <ov/image/Half.h>

#include <array>
#include <cstdint>

struct KVLUTObjectCell;

namespace MIRAVEL::mview {

/// What the profile mode of the tone-mapping pass needs of a display ICC
/// profile, computed by Kelvane as a LUT object.
struct ProfileLUT {
    /// W x H x D texels of 3 half floats: texel (x, y, z) is the LUT entry
    /// at that grid point; 256 x 1 x 1 zeros after a failure.
    ov::Image<Imath::half>* image = nullptr;
    /// Element (row i, column j) at 4i + j.
    std::array<float, 16> matrix {};
    /// 2, 3 or 4 for LUT types 1, 2 and 3; 0 after a failure.
    unsigned int kind = 0;
    std::array<float, 3> pcsGamma {};
};

/// Builds `lut` from the profile bytes with the rendering intent and the
/// three simple HSV tone-map parameters (used only when none is zero).
/// `lutObject` holds the Kelvane object of the last build; the previous one
/// is released first, the caller releases the last. False (logged at
/// severity error: "matrixAndLUTFromProfile: no profile given", "... LUT
/// object creation failed", "... unsupported LUT object type") with the
/// zero table and kind 0 when no LUT object of type 1, 2 or 3 is built.
bool matrixAndLUTFromProfile(const std::uint8_t* profile, std::uint64_t profileSize,
    ProfileLUT& lut, KVLUTObjectCell*& lutObject, int intent,
    const std::array<float, 3>& toneParameters);

/// Releases a Kelvane LUT object (null is fine).
void releaseProfileLUTObject(KVLUTObjectCell*& lutObject);

} // namespace MIRAVEL::mview

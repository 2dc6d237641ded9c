#pragma once

namespace MIRAVEL::legacy::common {

/// Turns the local direction `d` into the world through the frame (t, b, n)
/// whose tangent t follows the projection of −`reference` onto the surface
/// (a fixed axis when the reference lies along n), and mirrors it about n.
/// `worldDirection` receives the turned direction, `reflected` its mirror
/// image. `n` must be unit length; every vector holds three floats.
void reflectInAlignedFrame(const float* n, const float* d, float* reflected, float* worldDirection,
    const float* reference);

} // namespace MIRAVEL::legacy::common

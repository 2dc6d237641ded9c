#pragma once

// The half/difference parametrisation of a direction pair, by which the
// car-paint colour table and the flakes are indexed.

namespace MIRAVEL::carpaint {

/// The half vector h of a and b, and b in the frame (t, bt, h) whose t
/// points away from the normal within the plane perpendicular to h (any
/// perpendicular when h is within 0.00001 of the normal's axis).
void halfDifferenceFrame(const float* a, const float* b, const float* normal, float* h, float* d);

/// The inverse: b is the direction whose coordinates in the frame of the
/// unit half vector h are d, a its mirror image about h.
void directionsFromHalfDifference(
    const float* h, const float* d, const float* normal, float* a, float* b);

/// theta_h, theta_d and phi_d (in [0, 2 pi)) of a frame's h and d.
struct HalfDifferenceAngles {
    float thetaHalf, thetaDifference, phiDifference;
};
HalfDifferenceAngles halfDifferenceAngles(const float* h, const float* d);

} // namespace MIRAVEL::carpaint

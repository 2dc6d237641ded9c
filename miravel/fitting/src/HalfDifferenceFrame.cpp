/*
 * Converts a pair of directions to a half vector h and a difference vector d, and back. Both ways
 * build their frame with tangentsAround, which depends on h and the normal alone, so a round trip
 * needs unit directions and the same normal in both calls. halfDifferenceAngles turns the two
 * vectors into angles.
 */
#include <miravel/carpaint/HalfDifferenceFrame.h>

#include "CarPaintGeometry.h"

#include <algorithm>
#include <cmath>

namespace MIRAVEL::carpaint {

namespace {

constexpr float axisLimit = 0.99999f;
void normalize(float* v)
{
    const float length = std::sqrt(dot(v, v));
    // A zero vector, as from opposite a and b, stays zero instead of becoming NaN.
    if (length != 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

/// The tangent t and bitangent bt of the frame (t, bt, h) around the unit
/// half vector h: t points away from the normal within the plane
/// perpendicular to h.
void tangentsAround(const float* h, const float* normal, float* t, float* bt)
{
    const float m[3] = { -normal[0], -normal[1], -normal[2] };
    const float hm = dot(h, m);
    // With h almost along the normal the projection below would be mostly rounding error, so t
    // comes from h alone. The larger of h[0] and h[1] is kept, and h = (0, 0, 1) gives t = (0, 1,
    // 0).
    if (std::abs(hm) > axisLimit) {
        if (std::abs(h[0]) > std::abs(h[1])) {
            const float length = std::sqrt(h[0] * h[0] + h[2] * h[2]);
            t[0] = -h[2] / length;
            t[1] = 0.0f;
            t[2] = h[0] / length;
        } else {
            const float length = std::sqrt(h[1] * h[1] + h[2] * h[2]);
            t[0] = 0.0f;
            t[1] = h[2] / length;
            t[2] = -h[1] / length;
        }
    } else {
        for (int i = 0; i < 3; ++i)
            t[i] = m[i] - hm * h[i];
        normalize(t);
    }
    bt[0] = h[1] * t[2] - h[2] * t[1];
    bt[1] = h[2] * t[0] - h[0] * t[2];
    bt[2] = h[0] * t[1] - h[1] * t[0];
    normalize(bt);
}

} // namespace

void halfDifferenceFrame(const float* a, const float* b, const float* normal, float* h, float* d)
{
    for (int i = 0; i < 3; ++i)
        h[i] = a[i] + b[i];
    normalize(h);
    float t[3], bt[3];
    tangentsAround(h, normal, t, bt);
    d[0] = dot(b, t);
    d[1] = dot(b, bt);
    d[2] = dot(b, h);
}

void directionsFromHalfDifference(
    const float* h, const float* d, const float* normal, float* a, float* b)
{
    float t[3], bt[3];
    tangentsAround(h, normal, t, bt);
    for (int i = 0; i < 3; ++i)
        b[i] = d[0] * t[i] + d[1] * bt[i] + d[2] * h[i];
    const float bh = dot(b, h);
    // h bisects the pair, so a is b mirrored about h.
    for (int i = 0; i < 3; ++i)
        a[i] = 2.0f * bh * h[i] - b[i];
}

HalfDifferenceAngles halfDifferenceAngles(const float* h, const float* d)
{
    float phi = std::atan2(d[1], d[0]);
    // Brings phi from atan2's range to 0 up to twoPi: d = (0, -1) gives 3/2 pi, not -pi/2.
    if (phi < 0.0f)
        phi += twoPi;
    return { std::acos(std::clamp(h[2], -1.0f, 1.0f)), std::acos(std::clamp(d[2], -1.0f, 1.0f)),
        phi };
}

} // namespace MIRAVEL::carpaint

/*
 * Takes a direction given in a local frame around a normal, expresses it in world space and
 * mirrors it about that normal. The frame's first axis is the negated reference direction
 * projected into the surface plane, and its third axis is the normal itself. The normal and the
 * reference must be unit length, since the projection, the alignment test and the mirror formula
 * all rely on it.
 */
#include <miravel/legacy/common/AlignedFrameReflection.h>

#include <cmath>

namespace MIRAVEL::legacy::common {

namespace {

struct FrameVector {
    float x, y, z;
};

float dotOfVec3(const FrameVector& a, const FrameVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

FrameVector scaled(const FrameVector& v, float s)
{
    return { v.x * s, v.y * s, v.z * s };
}

FrameVector normalized(const FrameVector& v)
{
    return scaled(v, 1.0f / std::sqrt(dotOfVec3(v, v)));
}

FrameVector cross(const FrameVector& a, const FrameVector& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

/// Beyond this the reference is too close to the normal to give a tangent.
constexpr float alignedCosine = 0.99999f;

FrameVector tangentOf(const FrameVector& n, const FrameVector& towards)
{
    const float cosine = dotOfVec3(n, towards);
    if (std::fabs(cosine) > alignedCosine) {
        // The larger of n.x and n.y picks the branch, which keeps the divisor away from zero: (1,
        // 0, 0) gives (0, 0, 1), and (0, 0, 1) gives (0, 1, 0).
        if (std::fabs(n.x) > std::fabs(n.y))
            return scaled({ -n.z, 0.0f, n.x }, 1.0f / std::sqrt(n.x * n.x + n.z * n.z));
        return scaled({ 0.0f, n.z, -n.y }, 1.0f / std::sqrt(n.y * n.y + n.z * n.z));
    }
    const FrameVector n_c = scaled(n, cosine);
    return normalized({ towards.x - n_c.x, towards.y - n_c.y, towards.z - n_c.z });
}

} // namespace

void reflectInAlignedFrame(
    const float* n, const float* d, float* reflected, float* worldDirection, const float* reference)
{
    const FrameVector normal { n[0], n[1], n[2] };
    const FrameVector t = tangentOf(normal, { -reference[0], -reference[1], -reference[2] });
    const FrameVector b = normalized(cross(normal, t));
    const FrameVector e { d[0] * t.x + d[1] * b.x + d[2] * normal.x,
        d[0] * t.y + d[1] * b.y + d[2] * normal.y, d[0] * t.z + d[1] * b.z + d[2] * normal.z };
    // In the local frame the mirror turns (x, y, z) into (-x, -y, z).
    const float twiceCosine = 2.0f * dotOfVec3(e, normal);
    worldDirection[0] = e.x;
    worldDirection[1] = e.y;
    worldDirection[2] = e.z;
    reflected[0] = twiceCosine * normal.x - e.x;
    reflected[1] = twiceCosine * normal.y - e.y;
    reflected[2] = twiceCosine * normal.z - e.z;
}

} // namespace MIRAVEL::legacy::common

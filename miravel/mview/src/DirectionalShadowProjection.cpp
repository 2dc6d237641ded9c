/*
 * Builds the matrix through which a directional light sees a bounding box, and a second one that
 * maps the same space to 0..1 for lookups. The eye is set off from the box centre along the
 * direction, the eight corners are measured in the resulting view space, and their bounds become
 * an orthographic volume. Matrices are row-major and act on column vectors; the work is done in
 * double and turned into float at the end.
 */
#include <miravel/mview/DirectionalShadowProjection.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace MIRAVEL::mview {
namespace {

using Vec3d = std::array<double, 3>;
using Matrix4 = std::array<double, 16>;

Vec3d operator-(const Vec3d& a, const Vec3d& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}
double dot(const Vec3d& a, const Vec3d& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3d crossProduct(const Vec3d& a, const Vec3d& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}
Vec3d normalizedVector(const Vec3d& v)
{
    const double length = std::sqrt(dot(v, v));
    // A zero vector is returned as it is, which avoids a division by zero.
    return length > 0 ? Vec3d { v[0] / length, v[1] / length, v[2] / length } : v;
}

// The product applies b first, then a, so the projection is passed as a and the view as b.
Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b)
{
    Matrix4 product {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                product[std::size_t(4 * r + c)]
                    += a[std::size_t(4 * r + k)] * b[std::size_t(4 * k + c)];
    return product;
}

ShadowMatrix toFloat(const Matrix4& m)
{
    ShadowMatrix out {};
    std::transform(m.begin(), m.end(), out.begin(), [](double v) { return float(v); });
    return out;
}

/// Rows (s, -s.e), (u', -u'.e), (-f, f.e), (0, 0, 0, 1).
Matrix4 lookAt(const Vec3d& eye, const Vec3d& centre, const Vec3d& up)
{
    const Vec3d f = normalizedVector(centre - eye);
    const Vec3d s = normalizedVector(crossProduct(f, up));
    const Vec3d u = normalizedVector(crossProduct(s, f));
    return { s[0], s[1], s[2], -dot(s, eye), u[0], u[1], u[2], -dot(u, eye), -f[0], -f[1], -f[2],
        dot(f, eye), 0, 0, 0, 1 };
}

// Maps l..r, b..t and the distances ahead n..f to -1..1. With l = -1 and r = 3 the x row is 0.5 *
// x - 0.5, so 3 gives 1. Equal bounds would divide by zero.
Matrix4 orthographic(double l, double r, double b, double t, double n, double f)
{
    return { 2 / (r - l), 0, 0, -(r + l) / (r - l), 0, 2 / (t - b), 0, -(t + b) / (t - b), 0, 0,
        -2 / (f - n), -(f + n) / (f - n), 0, 0, 0, 1 };
}

} // namespace

DirectionalShadowProjection directionalShadowProjection(
    const std::array<Vec3f, 2>& box, const Vec3f& direction)
{
    const Vec3d lo { box[0][0], box[0][1], box[0][2] };
    const Vec3d hi { box[1][0], box[1][1], box[1][2] };
    const Vec3d d { direction[0], direction[1], direction[2] };
    const Vec3d centre { (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2 };
    // The box diagonal. With a unit direction the eye stands one diagonal from the centre while
    // corners are at most half of one away, so the whole box lies ahead of it.
    const double extent = std::sqrt(dot(hi - lo, hi - lo));
    const Vec3d eye { centre[0] + d[0] * extent, centre[1] + d[1] * extent,
        centre[2] + d[2] * extent };
    // Either choice is perpendicular to d, and comparing x with y picks one that is non-zero for
    // every non-zero d. For d = (0, 0, 1) the result is (0, 1, 0).
    const Vec3d up = std::fabs(d[0]) > std::fabs(d[1]) ? normalizedVector(Vec3d { -d[2], 0, d[0] })
                                                       : normalizedVector(Vec3d { 0, d[2], -d[1] });
    const Matrix4 view = lookAt(eye, centre, up);

    // Bounds of the corners in view space, z as the distance ahead; a box
    // with min > max on an axis has no corners.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    Vec3d low { kInf, kInf, kInf };
    Vec3d high { -kInf, -kInf, -kInf };
    if (lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2])
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the index choose the high or low side per axis: corner 5 is high
            // x, low y, high z.
            const Vec3d p { corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1],
                corner & 4 ? hi[2] : lo[2] };
            for (int axis = 0; axis < 3; ++axis) {
                const auto row = std::size_t(4 * axis);
                double v = view[row] * p[0] + view[row + 1] * p[1] + view[row + 2] * p[2]
                    + view[row + 3];
                // The view looks down negative z, while orthographic takes near and far as
                // distances ahead.
                if (axis == 2)
                    v = -v;
                low[std::size_t(axis)] = std::min(low[std::size_t(axis)], v);
                high[std::size_t(axis)] = std::max(high[std::size_t(axis)], v);
            }
        }
    // The margin of 0.1 keeps the faces of the box off the clip planes and leaves a flat box a
    // depth of 0.2 instead of zero.
    const Matrix4 projection = orthographic(
        low[0] - 0.1, high[0] + 0.1, low[1] - 0.1, high[1] + 0.1, low[2] - 0.1, high[2] + 0.1);
    // Scales by 0.5 and adds 0.5, so -1 becomes 0 and 1 becomes 1; it has to act after the
    // projection.
    const Matrix4 bias { 0.5, 0, 0, 0.5, 0, 0.5, 0, 0.5, 0, 0, 0.5, 0.5, 0, 0, 0, 1 };
    const Matrix4 mvp = multiplyMatrices(projection, view);
    return { toFloat(mvp), toFloat(multiplyMatrices(bias, mvp)) };
}

} // namespace MIRAVEL::mview

/*
 * Renders a cube with the silhouette material, checks the picture against an outline computed on
 * the CPU, and tests when a shader program links. The cube test draws into an offscreen float
 * framebuffer and projects the eight corners with the same camera matrices. It takes their convex
 * hull as the true outline and measures each lit pixel's distance from it. Preparing the scene,
 * activating the material, drawing and reading back must happen in that order, and the pixels are
 * read before the framebuffer is released. The shader test compiles its own small sources and
 * needs no scene.
 */
#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SilhouetteAdjacencyMaterial.h>
#include <miravel/mview/SimpleShaderProgram.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::mview {
namespace {

using Point = std::array<double, 2>;

/// The cube [-1, 1]^3, its twelve triangles wound counter-clockwise seen
/// from outside; corner i has x, y, z from bits 0, 1, 2.
std::shared_ptr<TriangleMeshObject> cube()
{
    std::vector<float> positions;
    for (int corner = 0; corner < 8; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            positions.push_back((corner >> axis) & 1 ? 1.0f : -1.0f);
    // Triangles share corner indices, so each cube edge is named by exactly two of them. Edge 0-2,
    // for example, is in the first triangle (0, 2, 3) and, in the opposite direction, in (0, 6,
    // 2).
    return std::make_shared<TriangleMeshObject>(positions,
        std::vector<std::uint32_t> { 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 6, 7,
            2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5 });
}

/// Convex hull, counter-clockwise (monotone chain).
std::vector<Point> hull(std::vector<Point> points)
{
    // The chain relies on points ordered by x, then y; both passes walk this order, one forwards
    // and one backwards.
    std::sort(points.begin(), points.end());
    // Positive when o, a, b turn left, zero when they lie on one line.
    const auto cross = [](const Point& o, const Point& a, const Point& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<Point> result(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Dropping zero turns as well as right turns keeps collinear and duplicate points out of
        // the result, so a hull side is one edge and no edge has zero length.
        while (k >= 2 && cross(result[k - 2], result[k - 1], points[i]) <= 0)
            --k;
        result[k++] = points[i];
    }
    // The upper chain runs back to the first point. The limit t keeps it from popping the finished
    // lower chain. For the unit square the lower pass leaves (0,0), (1,0), (1,1), and this pass
    // adds (0,1) and (0,0).
    for (std::size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(result[k - 2], result[k - 1], points[i - 1]) <= 0)
            --k;
        result[k++] = points[i - 1];
    }
    // The last entry repeats the starting point, so it is cut off.
    result.resize(k - 1);
    return result;
}

/// Distance of `p` from the polygon's outline, negative inside.
double signedDistance(const std::vector<Point>& polygon, const Point& p)
{
    double distance = 1e30;
    bool inside = true;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        // The modulo closes the polygon with the edge from the last corner to the first.
        const Point& b = polygon[(i + 1) % polygon.size()];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        // Position of the nearest point along the edge, 0 at a and 1 at b. Clamping makes points
        // beyond an end measure to the corner. The division needs distinct neighbouring corners,
        // which the hull provides.
        const double t
            = std::clamp(((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        distance = std::min(distance, std::hypot(p[0] - a[0] - t * ex, p[1] - a[1] - t * ey));
        // A point is inside when it lies left of, or on, every edge. This holds only for a convex,
        // counter-clockwise polygon. In the square [0, 4]^2 the point (1, 2) gives -1.
        inside = inside && ex * (p[1] - a[1]) - ey * (p[0] - a[0]) >= 0.0;
    }
    return inside ? -distance : distance;
}

using SilhouetteAdjacencyMaterialGL = test::GLTest;

TEST_F(SilhouetteAdjacencyMaterialGL, ACubeSeenFromACornerGetsABandAlongItsOutlineOnly)
{
    constexpr int kSize = 512;
    Scene scene;
    auto material = std::make_shared<SilhouetteAdjacencyMaterial>();
    auto box = cube();
    box->material = material;
    scene.addMaterial(material);
    scene.addObject(box);
    const RenderSettings settings;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);

    Camera camera;
    camera.position = { 4.0f, 4.0f, 4.0f };
    // View direction, right and up are unit vectors at right angles to each other. The view axis
    // runs from (4, 4, 4) through corner (1, 1, 1) and the cube's centre.
    const float third = 1.0f / std::sqrt(3.0f);
    camera.viewDirection = { -third, -third, -third };
    camera.rightVector = { 1.0f / std::sqrt(2.0f), -1.0f / std::sqrt(2.0f), 0.0f };
    camera.upVector
        = { -third / std::sqrt(2.0f), -third / std::sqrt(2.0f), 2.0f * third / std::sqrt(2.0f) };
    camera.nearDistance = 0.5f;
    camera.farDistance = 50.0f;
    // Equal angles on a square viewport give the same pixel scale in x and y, so one band width
    // fits all outline directions.
    camera.horizontalFov = camera.verticalFov = 0.6f;
    camera.setViewport(kSize, kSize);

    Framebuffer target;
    // A float target keeps the written colours unrounded, which the exact comparisons below rely
    // on.
    target.create({ kSize, kSize }, GL_RGBA32F, true, false, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With depth test and culling off nothing hides a stray line: a band along an inner cube edge
    // would reach the pixels and fail the distance check.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    int unit = 0;
    material->activate(box.get(), scene, camera, unit);
    box->drawGLAdjacency();
    material->deactivate();
    const ov::Image<float> pixels = test::readFramebuffer(kSize, kSize);
    target.unbind();
    target.release();
    scene.releaseGL();
    test::writePicture("silhouette-cube-corner", pixels);

    // The outline: the hull of the projected corners, in pixels.
    const CameraMatrix projection = camera.getProjectionMatrix(false, 0);
    const CameraMatrix view = camera.getViewMatrix(false, 0);
    std::vector<Point> corners;
    for (int corner = 0; corner < 8; ++corner) {
        const std::array<float, 4> p { (corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
            (corner & 4) ? 1.0f : -1.0f, 1.0f };
        std::array<double, 4> eye {}, clip {};
        // Both matrices are read row by row, element 4 * r + c, and applied to column vectors:
        // view first, then projection.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                eye[r] += view[4 * r + c] * p[c];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                clip[r] += projection[4 * r + c] * eye[c];
        // Perspective division, then -1..1 is mapped to 0..512, so the view axis lands at pixel
        // coordinate 256.
        corners.push_back(
            { (clip[0] / clip[3] * 0.5 + 0.5) * kSize, (clip[1] / clip[3] * 0.5 + 0.5) * kSize });
    }
    const std::vector<Point> outline = hull(corners);
    // The corners (1, 1, 1) and (-1, -1, -1) both project to the centre, which leaves six corners
    // on the hull.
    ASSERT_EQ(outline.size(), 6u) << "a hexagon from a corner";
    double perimeter = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % outline.size()];
        perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
    }

    int band = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Each pixel must be exactly full yellow or blank, so a blended edge pixel fails the
            // test too.
            const bool yellow = pixels(x, y, 0, 0) == 1.0f && pixels(x, y, 0, 1) == 1.0f
                && pixels(x, y, 0, 2) == 0.0f && pixels(x, y, 0, 3) == 1.0f;
            const bool blank = pixels(x, y, 0, 0) == 0.0f && pixels(x, y, 0, 3) == 0.0f;
            ASSERT_TRUE(yellow || blank) << x << ", " << y;
            if (!yellow)
                continue;
            ++band;
            // Half a pixel is added because the outline is in continuous coordinates, where a
            // pixel's centre lies at x + 0.5.
            const double d = signedDistance(outline, { x + 0.5, y + 0.5 });
            ASSERT_LE(std::abs(d), 1.5) << "yellow away from the outline at " << x << ", " << y;
        }
    // Half width 2.3 * 0.0055 * 0.3 in device coordinates: 0.97 pixels on
    // each side of the outline.
    const double width = 2.0 * 2.3 * 0.0055 * 0.3 * kSize / 2.0;
    // Pixel count over perimeter is the mean band width, expected near 1.94 pixels. This also
    // catches an empty picture, which passes the loop above.
    EXPECT_NEAR(band / perimeter, width, 0.25 * width)
        << band << " pixels, perimeter " << perimeter;
}

using SimpleShaderPrograms = test::GLTest;

TEST_F(SimpleShaderPrograms, SourcesLinkAtTheNextUse)
{
    SimpleShaderProgram program("SimpleSolidShader");
    EXPECT_EQ(program.getName(), "SimpleSolidShader");
    // Stage 0 takes the vertex text and stage 1 the fragment text.
    program.setSource(0,
        "#version 400\nin vec3 in_vertex;\nin vec3 in_normal;\nout vec3 n;\n"
        "void main() { n = in_normal; gl_Position = vec4(in_vertex, 1.0); }\n");
    program.setSource(1,
        "#version 400\nin vec3 n;\nout vec4 colour;\nuniform vec4 v_colour;\n"
        "void main() { colour = v_colour + vec4(n, 0.0); }\n");
    EXPECT_EQ(program.program().getId(), 0u) << "nothing links before the first use";
    program.use();
    const GLuint first = program.program().getId();
    ASSERT_NE(first, 0u);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), first);
    // The vertex text has no layout qualifier, so location 1 is not fixed by the source itself.
    EXPECT_EQ(glGetAttribLocation(first, "in_normal"), 1);
    EXPECT_GE(program.program().getUniformLocation("v_colour"), 0);

    // A new text is compiled and linked at the next use.
    program.setSource(1,
        "#version 400\nin vec3 n;\nout vec4 colour;\nuniform vec4 v_other;\n"
        "void main() { colour = v_other + vec4(n, 0.0); }\n");
    program.use();
    EXPECT_GE(program.program().getUniformLocation("v_other"), 0);
    // Only the fragment text was replaced. The old uniform must be gone, which shows that the new
    // program took the place of the first.
    EXPECT_LT(program.program().getUniformLocation("v_colour"), 0);
    program.unbind();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

} // namespace
} // namespace MIRAVEL::mview

/*
 * Bakes ambient occlusion for a scene object into a texture array whose texels hold, as spherical
 * harmonic coefficients, how open the hemisphere over the matching surface point is. For each
 * texel, bakeAmbientOcclusion finds the surface point, draws the scene's objects white on black
 * into a small hemisphere view, reads the picture back and fits the coefficients to it. The
 * direction table, the vertex shader and the readback loop share one stereographic projection and
 * must change together. The bake needs a current GL context, and the object's texture is filled
 * only after the last texel.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SimpleShaderProgram.h>
#include <miravel/mview/SphericalHarmonics.h>
#include <miravel/mview/SurfacePoint.h>
#include <miravel/mview/TextureRenderTarget.h>

#include "Vector3Arithmetic.h"

#include <miravel/utils/Progress.h>

#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

#include <GL/glew.h>

#include <ov/image/Half.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace MIRAVEL::mview {

namespace {

using Vec3 = std::array<float, 3>;
using Matrix4 = std::array<float, 16>; // column by column, as GL takes it

constexpr int kBakeResolution = 128;
constexpr int kViewSize = 128;
constexpr int kRotationSamples = 128;
constexpr float kEyeHeight = 10.0f;

// The directions of a stereographic projection from below: each pixel of
// the view inside the unit disc sees one direction of the upper
// hemisphere, in row-major order.
std::vector<Vec3> hemisphereDirections()
{
    std::vector<Vec3> directions;
    for (int i = 0; i < kViewSize; ++i)
        for (int j = 0; j < kViewSize; ++j) {
            // Samples sit at pixel centres: with 128 pixels, i = 0 gives 0.5 / 128 = 0.0039, which
            // less 0.5 and doubled is -0.992.
            const float y = ((float(i) + 0.5f) / kViewSize - 0.5f) * 2.0f;
            const float x = ((float(j) + 0.5f) / kViewSize - 0.5f) * 2.0f;
            const float q = x * x + y * y + 1.0f;
            // Dividing by q makes the vector unit length. Outside the unit disc z is not positive,
            // so the corners drop out: x = y = 0.8 gives -0.28 / 2.28.
            const float z = (1.0f - x * x - y * y) / q;
            if (z > 0.0f)
                directions.push_back({ 2.0f * x / q, 2.0f * y / q, z });
        }
    return directions;
}

// Places a vertex by its direction alone, the inverse of hemisphereDirections: direction (0.8, 0,
// 0.6) lands at x = 0.8 / 1.6 = 0.5, and there the table gives 1 / 1.25 = 0.8 again. The depth is
// a constant 1, so distance plays no part in what is covered.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 in_vertex;
uniform mat4 m44_transform;
out vec3 d;
void main()
{
    vec4 p = m44_transform * vec4(in_vertex, 1.0);
    d = normalize(p.xyz);
    gl_Position = vec4(d.x / (1.0 + d.z), d.y / (1.0 + d.z), 1.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 d;
out vec4 FragColor;
void main()
{
    FragColor = vec4(1.0);
}
)";

using detail::cross;
using detail::dot;

// The product a * b, so b acts on a vertex first. The element at (row, column) is stored at 4 *
// column + row.
Matrix4 multiplied(const Matrix4& a, const Matrix4& b)
{
    Matrix4 product {};
    for (std::size_t row = 0; row < 4; ++row)
        for (std::size_t column = 0; column < 4; ++column)
            for (std::size_t k = 0; k < 4; ++k)
                product[4 * column + row] += a[4 * k + row] * b[4 * column + k];
    return product;
}

// The inverse of the object's placement in the world (scene and object
// rotation, scale and translation); the zero matrix when the rotation does
// not invert. The scale is inverted apart, so that small objects do not
// fall under the rotation inverse's determinant floor.
Matrix4 inverseObjectTransform(const SceneObject& object, const Scene& scene)
{
    const Matrix3f inverseRotation
        = inverse(MIRAVEL::mview::multiply(scene.getSceneRotation(), object.getRotation()));
    const float scale = object.getScale();
    // A scale of zero yields a zero linear part instead of a division by zero.
    const float inverseScale = scale != 0.0f ? 1.0f / scale : 0.0f;
    const std::array<float, 16> placement = object.getObjectTransform(scene);
    Matrix4 result {};
    for (std::size_t row = 0; row < 3; ++row) {
        float translation = 0.0f;
        for (std::size_t column = 0; column < 3; ++column) {
            // The rotation inverse is read row by row, while the result is written column by
            // column for GL.
            const float value = inverseScale * inverseRotation[3 * row + column];
            result[4 * column + row] = value;
            // Builds minus the inverted linear part times the placement's translation. Without
            // rotation, scale 2 and a translation of x = 4 give value 0.5 and translation -2, so x
            // = 4 maps back to 0.
            translation -= value * placement[12 + column];
        }
        result[12 + row] = translation;
    }
    result[15] = 1.0f;
    return result;
}

// The view of a surface point: −t, −b and −n as the first three columns
// and (t·e, b·e, n·e) as the last, e ten units above the point.
Matrix4 hemisphereView(const SurfacePoint& point)
{
    const Vec3& n = point.normal;
    const Vec3& t = point.tangent;
    Vec3 b = cross(n, t);
    const float length = std::sqrt(dot(b, b));
    // A tangent parallel to the normal has a zero cross product; b then stays zero rather than
    // turning into NaN.
    if (length > 0.0f)
        b = { b[0] / length, b[1] / length, b[2] / length };
    const Vec3 e { point.position[0] + kEyeHeight * n[0], point.position[1] + kEyeHeight * n[1],
        point.position[2] + kEyeHeight * n[2] };
    return { -t[0], -t[1], -t[2], 0.0f, -b[0], -b[1], -b[2], 0.0f, -n[0], -n[1], -n[2], 0.0f,
        dot(t, e), dot(b, e), dot(n, e), 1.0f };
}

std::string debugName(const char* pattern, int column, int row)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, column, row);
    return name;
}

} // namespace

// An empty range at the origin. With it du and dv are 0 in the bake, so every texel looks up the
// same coordinate (0, 0).
void SceneObject::getTexCoordBounds(std::array<float, 3>& min, std::array<float, 3>& max) const
{
    min = {};
    max = {};
}

void SceneObject::prePrepareAmbientOcclusion(
    const RenderSettings&, Scene&, utils::ProgressListener*)
{
}

// Releases the texture's contents but keeps the texture object itself, which a later bake fills
// again.
void SceneObject::releaseAmbientOcclusion()
{
    m_ambientOcclusionTexture->release();
}

// The resolution setting is passed on as the number of harmonic bands, not as the texture size,
// which stays at kBakeResolution. Zero or less skips the bake and leaves the texture as it was.
void SceneObject::prepareAmbientOcclusion(
    const RenderSettings& settings, Scene& scene, utils::ProgressListener* progress)
{
    if (settings.ambientOcclusionResolution <= 0)
        return;
    bakeAmbientOcclusion(scene, settings.ambientOcclusionResolution, kBakeResolution, progress);
}

void SceneObject::bakeAmbientOcclusion(
    Scene& scene, int bands, int resolution, utils::ProgressListener* progress)
{
    const int coefficientCount = bands * bands;
    const SphericalHarmonics<float> harmonics(bands, kRotationSamples);
    // Four coefficients share one RGBA layer, rounded up: 3 bands make 9 coefficients and (9 + 3)
    // / 4 = 3 layers.
    const int layers = (coefficientCount + 3) / 4;
    const auto side = static_cast<std::uint64_t>(resolution);
    ov::Image<Imath::half> coefficients { side, side, static_cast<std::uint64_t>(layers), 4 };

    TextureRenderTarget target;
    target.create(kViewSize, kViewSize, GL_RGB, 0, false, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Any surface in a direction blocks it, whichever way it faces and whatever lies before it, so
    // neither depth nor facing may reject a fragment.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, kViewSize, kViewSize);
    SimpleShaderProgram program("ambient occlusion");
    program.setSource(0, kVertexShader);
    program.setSource(1, kFragmentShader);
    program.use();
    const int transformLocation = program.program().getUniformLocation("m44_transform");

    std::array<float, 3> min {}, max {};
    getTexCoordBounds(min, max);
    const float du = max[0] - min[0];
    const float dv = max[1] - min[1];
    const std::vector<Vec3> directions = hemisphereDirections();
    std::filesystem::create_directory("ao_debug");

    // Every object is drawn in this object's frame.
    const Matrix4 toBakingFrame = inverseObjectTransform(*this, scene);
    // Combined once, since the placements stay the same for all texels. The object being baked is
    // not filtered out, so it can occlude itself. The raw pointers rely on the scene keeping its
    // objects until the bake ends.
    std::vector<std::pair<SceneObject*, Matrix4>> occluders;
    for (const std::shared_ptr<SceneObject>& object : scene.getObjects().getObjects())
        occluders.emplace_back(
            object.get(), multiplied(toBakingFrame, object->getObjectTransform(scene)));

    ov::Image<std::uint8_t> view(kViewSize, kViewSize, 1, 3);
    std::vector<float> visibility;
    std::vector<float> fitted;
    for (int row = 0; row < resolution; ++row) {
        for (int column = 0; column < resolution; ++column) {
            SurfacePoint point;
            // Maps the texel centre into the object's texture range: with u from 0 to 2 and 128
            // texels, column 0 looks up 0.5 / 128 * 2 = 0.0078.
            point.texCoord = { (float(column) + 0.5f) / float(resolution) * du + min[0],
                (float(row) + 0.5f) / float(resolution) * dv + min[1], 0.0f };
            // Texels that no surface point maps to are skipped, so no coefficients are written for
            // them.
            if (!findSurfacePoint(point, false))
                continue;
            const Matrix4 viewMatrix = hemisphereView(point);
            target.bind();
            glClear(GL_COLOR_BUFFER_BIT);
            for (const auto& [object, placement] : occluders) {
                const Matrix4 transform = multiplied(viewMatrix, placement);
                program.program().setUniformMatrix4f(transformLocation, transform.data(), false);
                // Plain triangles are forced because this program has no tessellation stages to
                // take patches.
                object->drawGL(true);
            }
            glFlush();
            target.unbind();
            glActiveTexture(GL_TEXTURE0);
            checkGLError("glActiveTexture");
            glBindTexture(GL_TEXTURE_2D, target.getColorTexture());
            checkGLError("glBindTexture");
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, view.getData());
            checkGLError("glGetTexImage");
            glBindTexture(GL_TEXTURE_2D, 0);

            visibility.clear();
            int covered = 0;
            for (int i = 0; i < kViewSize; ++i)
                for (int j = 0; j < kViewSize; ++j) {
                    const float y = ((float(i) + 0.5f) / kViewSize - 0.5f) * 2.0f;
                    const float x = ((float(j) + 0.5f) / kViewSize - 0.5f) * 2.0f;
                    // Must reject the same pixels in the same order as hemisphereDirections,
                    // because the fit pairs visibility and directions by index.
                    if ((1.0f - x * x - y * y) / (x * x + y * y + 1.0f) <= 0.0f)
                        continue;
                    const std::uint8_t red = view.getData()[3 * (i * kViewSize + j)];
                    // Covered pixels read 255 and become 0, untouched ones read 0 and become 1.
                    visibility.push_back(1.0f - float(red) / 255.0f);
                    covered += red != 0 ? 1 : 0;
                }
            harmonics.fitSamples(fitted, directions, visibility);
            // Debug pictures are written only for texels with at least two covered pixels; the fit
            // itself does not depend on this.
            if (covered > 1) {
                ov::writeImage(view, debugName("ao_debug/occl_%03d_%03d.png", column, row),
                    ov::ImageFormat::Png);
                ov::Image<float> function(64, 32, 1, 3);
                harmonics.evaluateLatLong(fitted, function, 0);
                for (std::uint64_t i = 0; i < 64 * 32; ++i)
                    function.getData()[3 * i + 1] = function.getData()[3 * i + 2]
                        = function.getData()[3 * i];
                ov::writeImage(function, debugName("ao_debug/occl_%03d_%03d.sh.exr", column, row),
                    ov::ImageFormat::Exr);
            }
            // Coefficient k goes to layer k / 4, channel k % 4: k = 5 lands in layer 1, channel 1.
            for (int k = 0; k < coefficientCount; ++k)
                coefficients.texel(
                    std::uint64_t(column), std::uint64_t(row), std::uint64_t(k / 4))[k % 4]
                    = Imath::half(fitted[std::size_t(k)]);
        }
        if (progress)
            progress->setProgress(double(row + 1) / resolution);
    }
    program.unbind();
    target.unbind();
    m_ambientOcclusionTexture->setImageArrayHalf(GL_TEXTURE_2D_ARRAY, { coefficients }, true);
}

} // namespace MIRAVEL::mview

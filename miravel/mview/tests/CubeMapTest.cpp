/*
 * Checks the conversion between latitude-longitude pictures and cube faces, first in host memory
 * and then through OpenGL. A smooth function of direction serves as ground truth, so that a value
 * can be computed for any direction and compared with what resampling gives. Pictures have z as
 * their pole, whereas GL cube lookups swap y and z; the shader test pins that swap down.
 * Tolerances are wide enough for resampling blur but not for exchanged axes or channels.
 */
#include "FullScreenProgram.h"
#include "HeadlessGL.h"

#include <miravel/mview/CubeMapFaces.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/SphericalFilter.h>

#include <miravel/utils/Texture.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

namespace MIRAVEL::mview {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Picture = utils::Texture<float>;

/// A smooth three-channel function of the picture-frame direction, unlike
/// in each channel so that swapped axes or channels show.
float smooth(double x, double y, double z, int channel)
{
    // On unit vectors the result stays above 0.4, since the linear terms take away at most about
    // 1.43 and the product 0.1. The relative tolerance further down relies on values that are not
    // near zero.
    return static_cast<float>(2 + 0.6 * x + 0.4 * (channel + 1) * y - 0.5 * z + 0.2 * x * z);
}

// Samples the function at texel centres. Row 0 lies next to the +z pole, and columns turn from +x
// towards +y; in a 64 x 32 picture the first texel has both angles at pi / 64.
Picture latLong(int width, int height)
{
    Picture picture(std::uint64_t(width), std::uint64_t(height), 1, 3);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const double theta = (r + 0.5) * kPi / height;
            const double phi = (c + 0.5) * 2 * kPi / width;
            for (int k = 0; k < 3; ++k)
                picture(std::uint64_t(c), std::uint64_t(r), 0, std::uint64_t(k))
                    = smooth(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                        std::cos(theta), k);
        }
    return picture;
}

/// The lat-long bilinear value along a picture-frame direction.
std::array<float, 3> latLongAt(const Picture& picture, const std::array<double, 3>& d)
{
    // Rounding can push a normalized component slightly past 1, where acos would give NaN.
    const double theta = std::acos(std::clamp(d[2], -1.0, 1.0));
    double phi = std::atan2(d[1], d[0]);
    // atan2 gives -pi to pi, but columns count from 0 to 2 pi, so the negative half is moved up a
    // turn.
    if (phi < 0)
        phi += 2 * kPi;
    std::array<float, 3> value {};
    // The half subtracted undoes the texel-centre offset of latLong: direction (0, 1, 0) in a 64 x
    // 32 picture gives column 15.5 and row 15.5, halfway between texels.
    sampleLatLongBilinear(picture, double(picture.getWidth()) * phi / (2 * kPi) - 0.5,
        double(picture.getHeight()) * theta / kPi - 0.5, true, false, value.data());
    return value;
}

// A height of 32 gives an edge of 24, well below the limit of 1536; a limit of 16 takes over in
// the second call.
TEST(CubeMapFaces, LevelZeroEdgeIsThreeQuartersOfTheHeightAtMost)
{
    CubeMapBase environment(0.125f);
    environment.setLatLong(latLong(64, 32));
    const std::vector<CubeFaceSet> faces = environment.buildCubeFaces(1536, nullptr);
    ASSERT_EQ(faces.size(), 1u);
    for (const Picture& face : faces[0]) {
        EXPECT_EQ(face.getWidth(), 24u);
        EXPECT_EQ(face.getHeight(), 24u);
        EXPECT_EQ(face.getChannels(), 3u);
    }
    EXPECT_EQ(environment.buildCubeFaces(16, nullptr)[0][0].getWidth(), 16u);
}

// Goes from a picture to faces and back, then compares with the function sampled directly at the
// smaller size. The source height of 64 allows exactly the 48 texels asked for.
TEST(CubeMapFaces, LatLongFromTheFacesGivesThePictureBack)
{
    const Picture source = latLong(128, 64);
    CubeMapBase environment(0.125f);
    environment.setLatLong(source);
    const std::vector<CubeFaceSet> faces = environment.buildCubeFaces(48, nullptr);
    std::array<const Picture*, 6> pointers {};
    // The pointers refer into faces, which has to stay alive and unchanged until the picture is
    // filled.
    for (std::size_t f = 0; f < 6; ++f)
        pointers[f] = &faces[0][f];
    Picture back(64, 32, 1, 3);
    fillLatLongFromCube(back, pointers);
    // The face lookup of the resampling has no half-texel offset, which
    // shifts it by half a face texel: about 0.03 on this function.
    const Picture reference = latLong(64, 32);
    for (std::uint64_t r = 0; r < 32; ++r)
        for (std::uint64_t c = 0; c < 64; ++c)
            for (std::uint64_t k = 0; k < 3; ++k)
                ASSERT_NEAR(back(c, r, 0, k), reference(c, r, 0, k), 0.06)
                    << c << ", " << r << ", channel " << k;
}

using CubeMapUpload = test::GLTest;

// Compares the hardware's cube lookup with a bilinear lookup in the source picture for the same
// directions. One pixel is drawn per direction, so a failure names the direction at fault.
TEST_F(CubeMapUpload, CubeLookupsMeetTheLatLongPictureAlongTheSameDirection)
{
    const Picture source = latLong(64, 32);
    CubeMapTexture cube;
    cube.setLatLong(source);
    cube.upload();
    ASSERT_NE(cube.getId(), 0u);
    EXPECT_EQ(cube.getFaceEdge(), 24u);

    // 100 random picture-frame directions, handed to the shader in a float
    // texture; the shader looks along the GL direction (x, z, y).
    constexpr int kCount = 100;
    // Normalizing three normally distributed numbers spreads directions evenly over the sphere,
    // without the crowding at corners that a cube of uniform numbers gives. The fixed seed repeats
    // the same sequence on each run.
    std::mt19937 random(54);
    std::normal_distribution<double> normal;
    std::vector<std::array<double, 3>> directions;
    ov::Image<float> directionPixels(kCount, 1, 1, 3);
    for (int i = 0; i < kCount; ++i) {
        std::array<double, 3> d { normal(random), normal(random), normal(random) };
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int k = 0; k < 3; ++k) {
            d[std::size_t(k)] /= length;
            directionPixels(std::uint64_t(i), 0, 0, std::uint64_t(k)) = float(d[std::size_t(k)]);
        }
        directions.push_back(d);
    }
    GLTexture directionTexture;
    directionTexture.setImageFloat(GL_TEXTURE_2D, directionPixels, true);

    // The target is as wide as the direction texture, so the fragment at column i fetches
    // direction i exactly, without filtering. The swizzle (x, z, y) turns the picture's z pole
    // into GL's y axis.
    test::FullScreenProgram program(
        "uniform samplerCube cube;\nuniform sampler2D directions;\n"
        "void main() {\n"
        "  vec3 d = texelFetch(directions, ivec2(gl_FragCoord.xy), 0).xyz;\n"
        "  FragColor = vec4(texture(cube, vec3(d.x, d.z, d.y)).rgb, 1.0);\n}\n");
    Framebuffer target;
    // Values of the function exceed 1, which a target of normalized integers would clamp.
    test::makeFloatTarget(target, kCount, 1);
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kCount, 1);
    // Earlier tests of the program may leave depth testing on.
    glDisable(GL_DEPTH_TEST);
    program.program().use();
    program.program().setTexture("cube", GL_TEXTURE_CUBE_MAP, GL_TEXTURE0, cube.getId(), 0);
    program.program().setTexture(
        "directions", GL_TEXTURE_2D, GL_TEXTURE1, directionTexture.getId(), 0);
    {
        ScreenAlignedQuad quad;
        quad.drawGL();
    }
    program.program().unbind();
    // Reads whatever framebuffer is bound, so it has to come before the target is unbound.
    const ov::Image<float> pixels = test::readFramebuffer(kCount, 1);
    target.unbind();
    directionTexture.releaseGL();
    cube.releaseGL();

    for (int i = 0; i < kCount; ++i) {
        const std::array<float, 3> expected = latLongAt(source, directions[std::size_t(i)]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixels(std::uint64_t(i), 0, 0, std::uint64_t(k)), expected[std::size_t(k)],
                0.02 * expected[std::size_t(k)])
                << "direction " << i << " (" << directions[std::size_t(i)][0] << ", "
                << directions[std::size_t(i)][1] << ", " << directions[std::size_t(i)][2]
                << "), channel " << k;
    }
}

// After the upload, clear takes away the host picture but leaves the GL faces, so the pyramid has
// to be built from texture contents.
TEST_F(CubeMapUpload, WithoutHostPixelsThePyramidIsReadBackFromTheFaces)
{
    CubeMapTexture cube;
    cube.setLatLong(latLong(64, 32));
    cube.upload();
    ASSERT_EQ(cube.getFaceEdge(), 24u);
    cube.clear();

    const auto pyramid = cube.createLatLongPyramid();
    // The pyramid lives in host memory, so the checks can go on after the texture is released.
    cube.releaseGL();
    ASSERT_NE(pyramid, nullptr);
    // a = 24 / 3 gives 64 x 32 again, with floor(log2(64)) levels.
    ASSERT_EQ(pyramid->size(), 6u);
    const Picture& back = (*pyramid)[0];
    ASSERT_EQ(back.getWidth(), 64u);
    ASSERT_EQ(back.getHeight(), 32u);
    ASSERT_EQ(back.getChannels(), 3u);
    // Faces of 24 texels hold less than the 64-wide picture, and the
    // resampling shifts by half a face texel (twice that of the 48-texel
    // faces above): up to about 0.09 on this function.
    const Picture reference = latLong(64, 32);
    for (std::uint64_t r = 0; r < 32; ++r)
        for (std::uint64_t c = 0; c < 64; ++c)
            for (std::uint64_t k = 0; k < 3; ++k)
                ASSERT_NEAR(back(c, r, 0, k), reference(c, r, 0, k), 0.1)
                    << c << ", " << r << ", channel " << k;
}

} // namespace
} // namespace MIRAVEL::mview

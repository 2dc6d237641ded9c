/*
 * Renders thumbnails of an object and of an environment offscreen and checks their pixels. The
 * object test samples two corners and the centre to tell background from object; the environment
 * test compares the whole picture with its first pixel. Sizes are asserted before pixels are read,
 * so the coordinates used lie inside the bitmap.
 */
#include <Libraries/Scenes/Thumbnails/EnvironmentThumbnail.h>
#include <Libraries/Scenes/Thumbnails/ObjectThumbnail.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <HeadlessGL.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace Libraries::Scenes::Thumbnails;

using ThumbnailRendering = MIRAVEL::mview::test::GLTest;

// Writes a unit cube of twelve triangles and loads it. The unnamed stream closes the file before
// load opens it.
std::shared_ptr<MIRAVEL::mview::SceneObject> cube()
{
    const fs::path path = fs::path(::testing::TempDir()) / "thumbnail-cube.obj";
    std::ofstream(path)
        << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
           "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 7 8\nf 3 8 4\n"
           "f 1 5 7\nf 1 7 3\nf 2 4 8\nf 2 8 6\n";
    auto object = std::make_shared<MIRAVEL::mview::TriangleMeshObject>();
    object->load(path);
    return object;
}

TEST_F(ThumbnailRendering, AnObjectIsDrawnOpaqueInTheMiddleOfATransparentSquare)
{
    const auto bitmap = renderObjectThumbnail(cube());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getWidth(), 256u);
    ASSERT_EQ(bitmap->getHeight(), 256u);
    // Opposite corners must stay fully transparent, which also shows that the cube does not fill
    // the square.
    EXPECT_EQ(bitmap->getPixel(0, 0).a, 0);
    EXPECT_EQ(bitmap->getPixel(255, 255).a, 0);
    const auto centre = bitmap->getPixel(128, 128);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r + centre.g + centre.b, 0) << "the lit cube is not black";
    bitmap->save(MIRAVEL::mview::test::pictureFolder() / "object-thumbnail.png");
}

TEST_F(ThumbnailRendering, AUniformEnvironmentGivesOneOpaqueGreyBelowWhite)
{
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    picture->image = MIRAVEL::utils::Texture<float>(64, 32, 1, 3);
    // Fills 64 x 32 x 3 values with 2.0, above full scale, so a thumbnail that merely clipped them
    // would come out white.
    std::fill_n(picture->image.getData(), picture->image.getElementCount(), 2.0f);
    const auto bitmap = renderEnvironmentThumbnail(picture, 80, 45);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getWidth(), 80u);
    ASSERT_EQ(bitmap->getHeight(), 45u);
    const auto first = bitmap->getPixel(0, 0);
    // The brightest light is the environment itself, so its value is shown
    // at 0.75 of full scale: about 223, not white.
    EXPECT_GT(first.r, 150);
    // The upper limit rules out clipped white at 255; the lower one rules out a dark picture.
    EXPECT_LT(first.r, 250);
    for (unsigned y = 0; y < 45; ++y)
        for (unsigned x = 0; x < 80; ++x) {
            const auto pixel = bitmap->getPixel(x, y);
            ASSERT_EQ(pixel.a, 255);
            // Allows two levels of rounding difference from the same channel of the first pixel,
            // so a gradient or seam beyond that fails.
            ASSERT_NEAR(pixel.r, first.r, 2) << x << ", " << y;
            ASSERT_NEAR(pixel.g, first.g, 2) << x << ", " << y;
            ASSERT_NEAR(pixel.b, first.b, 2) << x << ", " << y;
        }
}

} // namespace

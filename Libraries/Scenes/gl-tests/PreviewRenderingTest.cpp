/*
 * Saves a small scene with a box and a black environment, lets saving render the preview, then
 * reads the picture back from disk. It checks the size, that the values are finite and that the
 * box is visible. Finite values are the point: normalising divides by the mean of the brightest
 * light, which darkness can bring to zero. The descriptor is checked last, as saving also has to
 * give it the small bitmap and the preview path.
 */
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>
#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>

#include <HeadlessGL.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Libraries::Scenes::Descriptor::SceneDataDescriptor;
using Libraries::Scenes::Descriptor::SceneSyncParameters;

using PreviewRendering = MIRAVEL::mview::test::GLTest;

// One end-to-end render of 3072 x 3072: slow on a software GL driver.
TEST_F(PreviewRendering, ASceneUnderABlackEnvironmentGetsAFinitePreview)
{
    MIRAVEL::mview::registerMaterialClasses();
    const fs::path folder = fs::path(::testing::TempDir()) / "preview-rendering";
    // Clears what an earlier run left, so a preview found later was written by this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The unnamed stream closes at the end of the statement, so the file is complete before load
    // reads it.
    std::ofstream(folder / "box.obj")
        << "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\nv 0 0 10\nv 10 0 10\nv 0 10 10\nv 10 10 10\n"
           "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 7 8\nf 3 8 4\n"
           "f 1 5 7\nf 1 7 3\nf 2 4 8\nf 2 8 6\n";
    auto box = std::make_shared<MIRAVEL::mview::TriangleMeshObject>();
    box->load(folder / "box.obj");
    auto descriptor = std::make_shared<SceneDataDescriptor>();
    descriptor->setScene(std::make_shared<MIRAVEL::mview::Scene>());
    // The frame draws only objects with a material.
    auto white = MIRAVEL::mview::DiffuseMaterial::create();
    white->setName(L"White");
    descriptor->getScene()->addMaterial(white);
    box->material = white;
    descriptor->getScene()->addObject(box);
    auto black = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    black->image = MIRAVEL::utils::Texture<float>(16, 8, 1, 3);
    descriptor->getScene()->setEnvironmentMap(black, L"Black.exr");

    SceneSyncParameters parameters;
    // Asks for a preview outright; updatePreviewImage would not do, as none exists yet in the
    // fresh folder.
    parameters.writePreviewImage = true;
    const fs::path scene = folder / "Booth.mvs";
    Libraries::Scenes::saveSceneFile(scene, descriptor, parameters);

    // The ending is not ".vsc", so ".exr" is appended rather than put in its place.
    const fs::path preview = folder / "Booth.mvs.exr";
    ov::Image<float> image;
    ASSERT_TRUE(MIRAVEL::utils::readImageWithHeader(preview, image, nullptr));
    EXPECT_EQ(image.getWidth(), 768u);
    EXPECT_EQ(image.getHeight(), 768u);
    EXPECT_EQ(image.getChannels(), 4u);
    std::uint64_t covered = 0;
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i) {
        ASSERT_TRUE(std::isfinite(image.getData()[i])) << "element " << i;
        // Channels are interleaved, so indexes 3, 7, 11 and so on are alpha; values above one half
        // count as covered.
        covered += i % 4 == 3 && image.getData()[i] > 0.5f;
    }
    EXPECT_GT(covered, 0u) << "the box covers part of the preview";
    ASSERT_NE(descriptor->getPreviewImage(), nullptr);
    EXPECT_EQ(descriptor->getPreviewImage()->getWidth(), 256u);
    EXPECT_EQ(fs::path(descriptor->getPreviewImagePath()), preview);
}

} // namespace

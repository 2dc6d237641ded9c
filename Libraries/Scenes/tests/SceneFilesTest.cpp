/*
 * Checks saving, loading and preview handling of scene files against real files in a temporary
 * folder. Most tests build a descriptor with a small scene, pass it to saveSceneFile or
 * loadPreviewImage and then look at both the disk and the descriptor. Failures are provoked by a
 * material that throws while being written and by a missing folder; what was there before must
 * then survive. The rules for preview paths and brightness are checked as tables of cases without
 * touching the disk.
 */
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/Scene.h>
#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace Libraries::Scenes;
using Libraries::Basics::Exceptions::FilesystemException;
using Libraries::Basics::Exceptions::FilesystemExceptionCode;
using Libraries::Scenes::Descriptor::FileSceneOrigin;
using Libraries::Scenes::Descriptor::SceneDataDescriptor;
using Libraries::Scenes::Descriptor::SceneSyncParameters;
using MIRAVEL::utils::Texture;

// Owns a fresh directory for one test and deletes it with its content on destruction. The tests
// declare it first, so it is destroyed last, after the other locals of the test.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp writes the generated name over the six X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/scene-files-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TemporaryFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Binary mode keeps the bytes free of newline translation, so two results can be compared exactly.
// A file that cannot be opened gives an empty string, which is why the caller first asserts that
// the content is not empty.
std::string bytesOf(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
}

/// A material whose block cannot be written, as when the disk fills up.
class UnwritableMaterial final : public MIRAVEL::mview::Material {
public:
    std::shared_ptr<Material> clone() const override
    {
        return std::make_shared<UnwritableMaterial>();
    }
    void write(std::ostream&, MIRAVEL::utils::ProgressListener*) override
    {
        // A plain runtime_error, not a FilesystemException: saveSceneFile is expected to turn it
        // into one with the code FileNotWritable.
        throw std::runtime_error("IO error");
    }
    void evaluate(float*, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
    }
};

/// A scene with a small environment picture, so saving and reading need no
/// default environment map.
std::shared_ptr<SceneDataDescriptor> sceneDescriptor(const std::wstring& name)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    picture->image = Texture<float>(8, 4, 1, 3);
    scene->setEnvironmentMap(picture, L"Sky.exr");
    scene->setDisplayName(name);
    auto descriptor = std::make_shared<SceneDataDescriptor>();
    // Descriptor and scene start with the same name, so a test can change one of them and see
    // which names a save touches.
    descriptor->setDisplayName(name);
    descriptor->setScene(scene);
    return descriptor;
}

// Runs a save that has to fail and returns the code of its FilesystemException. Exceptions of
// other types pass through and fail the test in the framework.
FilesystemExceptionCode saveFailureCode(
    const fs::path& path, const std::shared_ptr<SceneDataDescriptor>& descriptor)
{
    try {
        saveSceneFile(path, descriptor, SceneSyncParameters {});
    } catch (const FilesystemException& error) {
        return error.code();
    }
    ADD_FAILURE() << "saving did not fail";
    // ASSERT macros need a void function, so the failure is recorded with ADD_FAILURE and a
    // value-initialised code is returned merely to satisfy the return type.
    return {};
}

TEST(SceneFiles, PreviewImagePathReplacesOnlyTheSceneExtension)
{
    // A final .vsc in either letter case is replaced by .exr, while other names get .exr appended.
    // In the last case .vsc is not the final extension, so it stays, and the dot in the folder a.b
    // plays no part.
    const std::pair<const char*, const char*> cases[] = {
        { "C:/Scenes/Booth.vsc", "C:/Scenes/Booth.exr" },
        { "Booth.VSC", "Booth.exr" },
        { "Booth.mvs", "Booth.mvs.exr" },
        { "Booth", "Booth.exr" },
        { "/a.b/Booth.vsc.mvs", "/a.b/Booth.vsc.mvs.exr" },
    };
    for (const auto& [scene, preview] : cases)
        EXPECT_EQ(previewImagePath(scene), fs::path(preview)) << scene;
}

TEST(SceneFiles, APreviewFileIsReadAsA256SquareBitmapWithItsAspectKept)
{
    TemporaryFolder folder;
    const fs::path scene = folder.path() / "Scene.mvs";
    // White in all four channels, so black bars or lost alpha in the bitmap cannot be mistaken for
    // picture content.
    Texture<float> picture(512, 384, 1, 4);
    std::fill_n(picture.getData(), picture.getElementCount(), 1.0f);
    ASSERT_TRUE(MIRAVEL::utils::writeImageWithHeader(
        folder.path() / "Scene.mvs.exr", picture, MIRAVEL::utils::ImageHeader {}, true));

    SceneDataDescriptor descriptor;
    loadPreviewImage(scene, descriptor);
    const auto& bitmap = descriptor.getPreviewImage();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->getWidth(), 256u);
    ASSERT_EQ(bitmap->getHeight(), 256u);
    EXPECT_EQ(fs::path(descriptor.getPreviewImagePath()), folder.path() / "Scene.mvs.exr");
    // Visits each row but only every 17th column; as 15 x 17 = 255, both the first and the last
    // column are among the samples.
    for (unsigned y = 0; y < 256; ++y)
        for (unsigned x = 0; x < 256; x += 17) {
            const auto pixel = bitmap->getPixel(x, y);
            // 512 x 384 scaled to a width of 256 is 192 rows high. The remaining 64 rows are split
            // into 32 above and 32 below, so the picture fills rows 32 to 223 and the bands stay
            // transparent.
            const bool band = y < 32 || y >= 224;
            ASSERT_EQ(pixel.a, band ? 0 : 255) << x << ", " << y;
            if (!band) {
                ASSERT_EQ(pixel.r + pixel.g + pixel.b, 3 * 255) << x << ", " << y;
            }
        }
}

TEST(SceneFiles, WithoutAPreviewFileThePreviewIsCleared)
{
    TemporaryFolder folder;
    SceneDataDescriptor descriptor;
    // Old values are put in first, so the nulls checked below can only come from loadPreviewImage
    // clearing them.
    descriptor.setPreviewImage(std::make_shared<Libraries::Basics::Images::Bitmap>());
    descriptor.setPreviewImagePath(L"/old.exr");
    loadPreviewImage(folder.path() / "Scene.mvs", descriptor);
    EXPECT_EQ(descriptor.getPreviewImage(), nullptr);
    EXPECT_TRUE(descriptor.getPreviewImagePath().empty());
}

TEST(SceneFiles, SavingNamesTheSceneAndTheDescriptorAfterTheFileAndLoadingReadsItBack)
{
    TemporaryFolder folder;
    const fs::path path = folder.path() / "New Name.mvs";
    auto saved = sceneDescriptor(L"Old name");
    saved->getCamera().position = { 1.0f, 2.0f, 3.0f };
    saveSceneFile(path, saved, SceneSyncParameters {});

    // The new name is the file name without its extension, and it replaces "Old name" in the
    // descriptor as well as in the scene.
    EXPECT_EQ(saved->getDisplayName(), L"New Name");
    EXPECT_EQ(saved->getScene()->getDisplayName(), L"New Name");
    const auto* origin = dynamic_cast<const FileSceneOrigin*>(saved->getOrigin().get());
    ASSERT_NE(origin, nullptr);
    // The origin holds a Boost path while the test uses std::filesystem, so the native string
    // carries the path from one type to the other.
    EXPECT_EQ(origin->getPath(), boost::filesystem::path(path.native()));
    EXPECT_FALSE(origin->getLastWriteTime().is_not_a_date_time());
    EXPECT_FALSE(fs::exists(previewImagePath(path))) << "the default parameters write no preview";

    const auto loaded = loadSceneFile(path, SceneSyncParameters {});
    ASSERT_NE(loaded->getScene(), nullptr);
    EXPECT_EQ(loaded->getDisplayName(), L"New Name");
    EXPECT_EQ(loaded->getScene()->getEnvironmentPath(), L"Sky.exr");
    EXPECT_EQ(loaded->getCamera().position, saved->getCamera().position);
    EXPECT_EQ(loaded->getPreviewImage(), nullptr);
    ASSERT_NE(loaded->getOrigin(), nullptr);
    EXPECT_TRUE(loaded->getOrigin()->equals(saved->getOrigin()));
}

TEST(SceneFiles, AFailedSaveLeavesTheOldFileAndTheNames)
{
    TemporaryFolder folder;
    const fs::path path = folder.path() / "Booth.mvs";
    auto descriptor = sceneDescriptor(L"Booth");
    // A good save first, so there is a file whose bytes the failing save could damage.
    saveSceneFile(path, descriptor, SceneSyncParameters {});
    const std::string before = bytesOf(path);
    ASSERT_FALSE(before.empty());

    // Differs from the file's name on purpose: a save that renamed the scene before it failed
    // would leave "Booth" here.
    descriptor->getScene()->setDisplayName(L"Renamed on screen");
    descriptor->getScene()->getMaterials().add(std::make_shared<UnwritableMaterial>());
    EXPECT_EQ(saveFailureCode(path, descriptor), FilesystemExceptionCode::FileNotWritable);

    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(descriptor->getScene()->getDisplayName(), L"Renamed on screen");
    EXPECT_EQ(descriptor->getDisplayName(), L"Booth");
    // Counts the folder's entries: only Booth.mvs may be there, so a second one would be a
    // leftover of the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST(SceneFiles, SavingIntoAMissingFolderIsNotWritable)
{
    TemporaryFolder folder;
    auto descriptor = sceneDescriptor(L"Booth");
    EXPECT_EQ(saveFailureCode(folder.path() / "missing" / "Booth.mvs", descriptor),
        FilesystemExceptionCode::FileNotWritable);
    EXPECT_EQ(descriptor->getScene()->getDisplayName(), L"Booth");
    // The descriptor never had an origin, and a failed save must not give it one that points to a
    // file which does not exist.
    EXPECT_EQ(descriptor->getOrigin(), nullptr);
}

TEST(SceneFiles, PreviewNormalisationDividesByTheBrightestLightUnlessItIsBlack)
{
    struct Case {
        const char* what;
        std::array<float, 3> light;
        float expected;
    };
    // The divisor is the mean of the three channels: (1 + 2 + 3) / 3 = 2 turns 1.0 into 0.5, where
    // the largest channel would give a third. A zero, negative, infinite or NaN mean would
    // blacken, invert or spoil the picture, so those cases leave it at 1.0.
    const Case cases[] = {
        { "grey light of mean 2", { 1.0f, 2.0f, 3.0f }, 0.5f },
        { "black light", { 0.0f, 0.0f, 0.0f }, 1.0f },
        { "negative mean", { -1.0f, 0.0f, 0.0f }, 1.0f },
        { "infinite light", { INFINITY, 0.0f, 0.0f }, 1.0f },
        { "NaN light", { NAN, 1.0f, 1.0f }, 1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texture<float> image(3, 2, 1, 4);
        std::fill_n(image.getData(), image.getElementCount(), 1.0f);
        normalisePreview(image, c.light);
        // Runs over all elements, so the fourth channel is expected to be scaled like the other
        // three. Comparing exactly works because 1.0 and 0.5 have exact float values.
        for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
            ASSERT_EQ(image.getData()[i], c.expected) << "element " << i;
    }
}

} // namespace

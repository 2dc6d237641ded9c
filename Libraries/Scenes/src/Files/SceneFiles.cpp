/*
 * Loads, saves and previews scene files on behalf of scene descriptors. Loading fills a new
 * descriptor in three steps: name and origin, then the preview picture, then the scene itself.
 * Saving writes the live scene first and only then updates the descriptor's name, origin and, when
 * asked, preview. The preview lies beside the scene file under a name that loading and saving both
 * take from previewImagePath. Rendering it works on a second scene read back from disk, so the
 * live scene takes no part in it.
 */
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Basics/Images/FloatImage.h>
#include <Libraries/Basics/PathText.h>

#include <miravel/mview/Camera.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneFile.h>
#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/Texture.h>

#include <ov/base/PathText.h>

#include <QString>

#include <boost/date_time/posix_time/conversion.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Libraries::Scenes {

namespace {

using Basics::Exceptions::FilesystemException;
using Basics::Exceptions::FilesystemExceptionCode;

// Renders at four times the preview's side; renderPreviewImage then shrinks the result, so 16
// rendered pixels stand behind each preview pixel.
constexpr int previewRenderSize = 4 * previewImageSize;

boost::posix_time::ptime lastWriteTime(const std::filesystem::path& path)
{
    const auto written = std::filesystem::last_write_time(path);
    const auto system = std::chrono::file_clock::to_sys(written);
    // The file clock may count from another epoch, hence the conversion to system time above.
    // Fractions of a second are dropped because from_time_t takes whole seconds.
    const auto seconds
        = std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count();
    return boost::posix_time::from_time_t(static_cast<std::time_t>(seconds));
}

std::unique_ptr<Descriptor::FileSceneOrigin> fileOrigin(const std::filesystem::path& path)
{
    return std::make_unique<Descriptor::FileSceneOrigin>(
        boost::filesystem::path(path.native()), lastWriteTime(path));
}

/// Loads the default environment map into a scene without one; false when
/// it cannot be read.
bool installDefaultEnvironment(MIRAVEL::mview::Scene& scene,
    const std::wstring& defaultEnvironmentMap, std::filesystem::path& resolved)
{
    // Set before the load is tried, so that a caller can name the file in its exception when the
    // load fails.
    resolved = Basics::getDataPath(defaultEnvironmentMap);
    MIRAVEL::mview::TextureMetaData picture;
    bool loaded = false;
    try {
        loaded = picture.load(resolved, true);
    } catch (...) {
        loaded = false;
    }
    // The picture a failed load leaves is installed all the same: a
    // preview render goes on with whatever it has.
    scene.setEnvironmentMap(picture, resolved);
    return loaded;
}

bool hasEnvironmentMap(const MIRAVEL::mview::Scene& scene)
{
    // A scene counts as having an environment map when it has a path for one; whether that picture
    // could be read is not looked at.
    return !scene.getEnvironmentPath().empty();
}

std::shared_ptr<MIRAVEL::mview::Scene> readScene(
    const std::filesystem::path& sceneFile, MIRAVEL::mview::SceneInfo& info)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    // Cleared first, so that a true value after the load means the file supplied a camera.
    info.hasCamera = false;
    scene->load(sceneFile, info, nullptr, sceneLoadOptions);
    return scene;
}

} // namespace

std::filesystem::path previewImagePath(const std::filesystem::path& sceneFile)
{
    std::filesystem::path preview = sceneFile;
    const QString extension = Libraries::Basics::toDisplayQString(sceneFile.extension());
    // Replaces the extension only for .vsc in any case: room.VSC gives room.exr, while room.abc
    // gives room.abc.exr. Other files thus do not share a preview with a .vsc file of the same
    // stem.
    if (extension.compare(QStringLiteral(".vsc"), Qt::CaseInsensitive) == 0)
        return preview.replace_extension("exr");
    preview += ".exr";
    return preview;
}

void describeSceneFile(
    const std::filesystem::path& sceneFile, Descriptor::SceneDescriptor& descriptor)
{
    descriptor.setDisplayName(Libraries::Basics::toDisplayWString(sceneFile.stem()));
    descriptor.setOrigin(fileOrigin(sceneFile));
}

void loadPreviewImage(
    const std::filesystem::path& sceneFile, Descriptor::SceneDescriptor& descriptor)
{
    const std::filesystem::path preview = previewImagePath(sceneFile);
    // A scene without a preview is no error. Image and path are both emptied, so a descriptor that
    // is loaded again does not keep a picture whose file has gone.
    if (!std::filesystem::exists(preview)) {
        descriptor.setPreviewImage(nullptr);
        descriptor.setPreviewImagePath({});
        return;
    }
    Basics::Images::FloatImage image;
    image.load(preview);
    auto bitmap = image.toBitmap(1.0, 2.2, QStringLiteral("A"));
    if (bitmap->getWidth() != previewBitmapSize || bitmap->getHeight() != previewBitmapSize)
        bitmap->rescale(previewBitmapSize, previewBitmapSize, true);
    descriptor.setPreviewImage(std::move(bitmap));
    descriptor.setPreviewImagePath(Libraries::Basics::toWString(preview));
}

void loadSceneData(const std::filesystem::path& sceneFile,
    Descriptor::SceneDataDescriptor& descriptor, const std::wstring& defaultEnvironmentMap)
{
    MIRAVEL::mview::SceneInfo info;
    auto scene = readScene(sceneFile, info);
    // Replaces the name describeSceneFile took from the file name, which is why loadSceneFile
    // calls this function last. Name and scene are already in the descriptor if the environment
    // map below cannot be read and the exception leaves.
    descriptor.setDisplayName(scene->getDisplayName());
    descriptor.setScene(scene);
    if (!hasEnvironmentMap(*scene)) {
        std::filesystem::path resolved;
        if (!installDefaultEnvironment(*scene, defaultEnvironmentMap, resolved))
            throw FilesystemException(FilesystemExceptionCode::FileNotReadable, resolved);
    }
    // Without a camera in the file the descriptor keeps the one it had.
    if (info.hasCamera)
        descriptor.setCamera(info.camera);
}

Descriptor::SceneDataDescriptorPtr loadSceneFile(
    const std::filesystem::path& sceneFile, const Descriptor::SceneSyncParameters& parameters)
{
    auto descriptor = std::make_shared<Descriptor::SceneDataDescriptor>();
    describeSceneFile(sceneFile, *descriptor);
    loadPreviewImage(sceneFile, *descriptor);
    loadSceneData(sceneFile, *descriptor, parameters.defaultEnvironmentMap);
    return descriptor;
}

void saveSceneFile(const std::filesystem::path& sceneFile,
    const Descriptor::SceneDataDescriptorPtr& descriptor,
    const Descriptor::SceneSyncParameters& parameters)
{
    // The descriptor must hold a scene; it is used here without a test.
    MIRAVEL::mview::Scene& scene = *descriptor->getScene();
    MIRAVEL::mview::SceneInfo options;
    options.hasCamera = true;
    options.saveCamera = true;
    options.saveEnvironment = parameters.saveEnvironmentMap;
    options.camera = descriptor->getCamera();

    // Kept for the catch block: name and version are changed on the live scene before writing and
    // must go back if the write fails.
    const std::wstring previousName = scene.getDisplayName();
    const std::uint32_t previousVersion = scene.getFileVersion();
    // Cleared so that an EACCES found in the catch block comes from the calls below and not from
    // some earlier failure.
    errno = 0;
    try {
        scene.setDisplayName(Libraries::Basics::toDisplayWString(sceneFile.stem()));
        scene.resetFileVersion();
        MIRAVEL::mview::SceneFile::write(scene, sceneFile, options, nullptr);
    } catch (const std::exception& error) {
        // Read before anything else in the handler, since the calls that follow could change
        // errno.
        const bool denied = errno == EACCES;
        // The writer left the old file; the live scene keeps its name too.
        scene.setDisplayName(previousName);
        scene.setFileVersion(previousVersion);
        // A name the file cannot keep is reported as such, not as a failed
        // write.
        if (dynamic_cast<const ov::NameNotUtf8Error*>(&error))
            throw;
        throw FilesystemException(denied ? FilesystemExceptionCode::FileWriteProtected
                                         : FilesystemExceptionCode::FileNotWritable,
            sceneFile);
    }

    // From here on the scene file is written. An exception from the preview steps below leaves the
    // new file, name and origin in place.
    descriptor->setDisplayName(scene.getDisplayName());
    descriptor->setOrigin(fileOrigin(sceneFile));
    const std::filesystem::path preview = previewImagePath(sceneFile);
    // writePreviewImage makes a preview in any case, updatePreviewImage only renews one that
    // exists. The picture is rendered from the file just written, then loaded back so that the
    // descriptor shows what is on disk.
    if (parameters.writePreviewImage
        || (parameters.updatePreviewImage && std::filesystem::exists(preview))) {
        renderPreviewImage(sceneFile, preview, parameters.defaultEnvironmentMap);
        loadPreviewImage(sceneFile, *descriptor);
    }
}

// Scales the picture in place so that the mean of the brightest light's three components maps to
// 1. A light of (2, 4, 6) has mean 4, so the gain is 0.25 and a value of 2 becomes 0.5.
void normalisePreview(
    MIRAVEL::utils::Texture<float>& image, const std::array<float, 3>& brightestLight)
{
    const float mean = (brightestLight[0] + brightestLight[1] + brightestLight[2]) / 3.0f;
    // A black (or broken) brightest light would scale by infinity.
    if (!(mean > 0.0f) || !std::isfinite(mean))
        return;
    const float gain = 1.0f / mean;
    float* values = image.getData();
    const std::uint64_t count = image.getElementCount();
    for (std::uint64_t i = 0; i < count; ++i)
        values[i] *= gain;
}

void renderPreviewImage(const std::filesystem::path& sceneFile,
    const std::filesystem::path& previewFile, const std::wstring& defaultEnvironmentMap)
{
    MIRAVEL::mview::SceneInfo info;
    auto scene = readScene(sceneFile, info);
    if (!hasEnvironmentMap(*scene)) {
        std::filesystem::path resolved;
        // The result is ignored, unlike in loadSceneData: a missing default map costs the preview
        // its environment but does not stop it.
        installDefaultEnvironment(*scene, defaultEnvironmentMap, resolved);
    }

    const auto [low, high] = scene->getBoundingBox();
    std::array<MIRAVEL::mview::CameraVector, 2> box {};
    float largest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // Each side grows by a tenth of the extent. An axis from 0 to 200 gets a margin of 20 and
        // runs from -20 to 220; if that 240 is the largest extent, the camera distance is 960 and
        // the far distance 9600.
        const float margin = 0.1f * (high[axis] - low[axis]);
        box[0][axis] = low[axis] - margin;
        box[1][axis] = high[axis] + margin;
        largest = std::max(largest, box[1][axis] - box[0][axis]);
    }
    const float distance = 4.0f * largest;
    const auto farDistance = static_cast<float>(static_cast<double>(distance) * 10.0);
    MIRAVEL::mview::Camera camera;
    // The camera gets the final size, not the render size. Both are square, so the proportions
    // agree.
    camera.lookAtBox(box, distance, farDistance, previewImageSize, previewImageSize);

    MIRAVEL::utils::Texture<float> rendered(previewRenderSize, previewRenderSize, 1, 4);
    MIRAVEL::mview::RenderSettings settings;
    settings.environmentLighting = true;
    {
        // The block bounds the renderer's life. releaseGL has to stay inside it, because the
        // scene's graphics resources must be freed while the renderer that made the context still
        // exists.
        MIRAVEL::mview::OpenGLSceneRenderer renderer;
        renderer.init(settings);
        renderer.renderToImage(
            *scene, camera, rendered.getData(), previewRenderSize, previewRenderSize, 4, nullptr);
        scene->releaseGL();
    }
    MIRAVEL::utils::Texture<float> preview(previewImageSize, previewImageSize, 1, 4);
    rendered.resizeTo(previewImageSize, previewImageSize, preview);
    scene->clear(false);

    normalisePreview(preview, scene->getBrightestLightColor(settings));
    if (!MIRAVEL::utils::writeImageWithHeader(previewFile, preview, {}, true))
        throw FilesystemException(FilesystemExceptionCode::FileNotWritable, previewFile);
}

} // namespace Libraries::Scenes

#pragma once

#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>

#include <array>
#include <filesystem>
#include <string>

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

/// Scene files turned into descriptors and back, with the preview picture
/// beside them. Stateless; run on background control threads (the renders
/// make their own offscreen renderer).
namespace Libraries::Scenes {

/// The options the scene files are read with: Gaussian high-gloss
/// rendering allowed.
constexpr int sceneLoadOptions = 1;
/// Side of the stored preview picture and of its bitmap.
constexpr int previewImageSize = 768;
constexpr int previewBitmapSize = 256;

/// Scene.vsc (any letter case) -> Scene.exr; anything else gains ".exr".
std::filesystem::path previewImagePath(const std::filesystem::path& sceneFile);

/// The display name (the file's stem) and a file origin with the file's
/// last write time (UTC, whole seconds). A missing file throws the file
/// system's error.
void describeSceneFile(
    const std::filesystem::path& sceneFile, Descriptor::SceneDescriptor& descriptor);

/// The preview bitmap (256 x 256, aspect kept) and its path, or null and
/// empty when no preview file lies beside the scene file.
void loadPreviewImage(
    const std::filesystem::path& sceneFile, Descriptor::SceneDescriptor& descriptor);

/// Reads the scene and its camera into the descriptor; a scene without an
/// environment gets `defaultEnvironmentMap` (under the data root), whose
/// failure is FilesystemException code 5 naming the resolved path.
void loadSceneData(const std::filesystem::path& sceneFile,
    Descriptor::SceneDataDescriptor& descriptor, const std::wstring& defaultEnvironmentMap);

/// describeSceneFile, loadPreviewImage and loadSceneData on a new descriptor.
Descriptor::SceneDataDescriptorPtr loadSceneFile(
    const std::filesystem::path& sceneFile, const Descriptor::SceneSyncParameters& parameters);

/// Writes the descriptor's scene and camera to `sceneFile`, then names the
/// descriptor after the file and gives it a file origin, and renders the
/// preview when the parameters ask. A failed write throws
/// FilesystemException code 4 (EACCES) or 6 on the scene path and leaves the
/// old file, the scene's display name and the descriptor as they were.
void saveSceneFile(const std::filesystem::path& sceneFile,
    const Descriptor::SceneDataDescriptorPtr& descriptor,
    const Descriptor::SceneSyncParameters& parameters);

/// Renders the scene file at 3072 x 3072 from in front of its enlarged
/// bounding box, reduces it to 768 x 768 and writes it, normalised by the
/// brightest light, as a ZIP-compressed float OpenEXR at `previewFile`.
/// A failed write is FilesystemException code 6 on the preview path.
void renderPreviewImage(const std::filesystem::path& sceneFile,
    const std::filesystem::path& previewFile, const std::wstring& defaultEnvironmentMap);

/// Multiplies every value (alpha too) by 1 / mean of `brightestLight`; a
/// mean that is not positive and finite leaves the values as they are.
void normalisePreview(
    MIRAVEL::utils::Texture<float>& image, const std::array<float, 3>& brightestLight);

} // namespace Libraries::Scenes

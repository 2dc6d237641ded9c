#pragma once

#include <miravel/mview/Camera.h>

#include <filesystem>
#include <iosfwd>

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Scene;

/// The view state that travels with a scene file.
struct SceneInfo {
    /// Set by the reader: the file held a camera.
    bool hasCamera = false;
    /// The writer stores the camera only when asked.
    bool saveCamera = false;
    /// The writer stores the environment picture only when asked.
    bool saveEnvironment = false;
    Camera camera;
};

/// The ".mvs" scene file: display name, environment picture with its path
/// and colour metadata, the camera, every material and every object with
/// its material's name. Failures are std::runtime_error with the file's
/// texts ("Not a valid scene file", "IO error", ...).
namespace SceneFile {

/// Writes the scene's file version (5 after `Scene::resetFileVersion`)
/// into a temporary file beside `path` and renames it over `path` once
/// complete; on any failure the old file stays as it was.
void write(Scene& scene, const std::filesystem::path& path, const SceneInfo& sceneInfo,
    utils::ProgressListener* progress);

/// Reads versions 1 to 5 into the scene, replacing its content; the camera
/// goes to `sceneInfo`. `options` is handed to every material's read. A
/// failure leaves what was read up to it.
void read(Scene& scene, std::istream& stream, SceneInfo& sceneInfo,
    utils::ProgressListener* progress, int options);

/// The camera block: size 144, the frame, the metadata record.
void writeCamera(std::ostream& stream, const Camera& camera);
void readCamera(std::istream& stream, Camera& camera);

} // namespace SceneFile

} // namespace MIRAVEL::mview

#pragma once

#include <filesystem>

// The built-in demo: a data root the build writes from nothing, so that the
// viewer can be started on a material, objects, environments and a default
// scene without downloading anything. Every writer is deterministic and
// throws std::runtime_error naming the file it could not write.

namespace Vistrel::Demo {

/// File names inside the data root.
inline constexpr const char* materialFile = "Data/Materials/Demo Checker.lumf";
inline constexpr const char* materialName = "Demo Checker";
inline constexpr const char* sphereFile = "Data/Objects/Sphere.obj";
inline constexpr const char* roundedBoxFile = "Data/Objects/Rounded Box.obj";
inline constexpr const char* skyFile = "Data/Environments/Demo Sky.exr";
inline constexpr const char* defaultEnvironmentFile = "Data/Scenes/Default Environment.exr";
inline constexpr const char* defaultSceneFile = "Data/Scenes/Default Scene.mvs";
inline constexpr const char* licensesFile = "Licenses/All-Licenses.htm";
inline constexpr const char* definitionsFile = "Data/Lumf/Definitions/Demo Materials.xml";

/// An SVBRDF material: a GGX lobe over a 64 x 64 texel checker of two
/// diffuse colours, 40 mm wide, with metadata naming its size and model.
void writeMaterial(const std::filesystem::path& path);

/// The metadata definitions that lay out the material's metadata in the
/// viewer's properties panel.
void writeDefinitions(const std::filesystem::path& path);

/// Wavefront OBJ meshes with normals and texture coordinates, centred at the
/// origin with a radius or half size of 0.5.
void writeSphere(const std::filesystem::path& path);
void writeRoundedBox(const std::filesystem::path& path);

/// A procedural sky as a latitude-longitude half-float picture: a gradient
/// from horizon to zenith, a sun disc and a darker ground.
void writeSky(const std::filesystem::path& path);

/// The default scene: the sphere of `spherePath` with a diffuse material,
/// lit by the default environment the scene loader adds.
void writeScene(const std::filesystem::path& path, const std::filesystem::path& spherePath);

/// The page listing the libraries the program uses and their licences.
void writeLicenses(const std::filesystem::path& path);

/// Writes everything above under `root`, creating the folders.
void writeDataRoot(const std::filesystem::path& root);

} // namespace Vistrel::Demo

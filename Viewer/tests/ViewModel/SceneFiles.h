#pragma once

// Scene files for the view-model tests, written with the scene writer.

#include <filesystem>
#include <string>
#include <vector>

namespace viewer_test {

/// A 2 x 2 x 2 box as an OBJ file named after `name`.
std::filesystem::path writeBox(const std::filesystem::path& folder, const std::string& name);

/// Writes "Data/Scenes/Default Scene.mvs" under `root` with the scene
/// writer: a scene with an environment of its own and one box per given
/// material name ("" for a box without material), named "1", "2", ...,
/// and the unworn materials given.
void writeDefaultScene(const std::filesystem::path& root,
    const std::vector<std::wstring>& objectMaterials = {},
    const std::vector<std::wstring>& unwornMaterials = {});

} // namespace viewer_test

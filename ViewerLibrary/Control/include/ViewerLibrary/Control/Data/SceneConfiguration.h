#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace Libraries::ViewerLibrary::Control::Data {

/// What a scene view-model is built with and hands to the scene
/// controllers: the default files relative to the data root, the loader's
/// flags, the settings group and the scene file extension. A plain value.
struct SceneConfiguration {
    std::wstring defaultEnvironmentPath;
    /// Passed unchanged to the scene loader.
    std::array<std::uint8_t, 3> loaderFlags { 1, 0, 0 };
    QString settingsGroup;
    /// With the dot.
    std::wstring sceneFileExtension;
    std::wstring defaultScenePath;
    /// Empty: the scenes have no environment objects.
    std::wstring environmentObjectsPath;
};

} // namespace Libraries::ViewerLibrary::Control::Data

#pragma once

#include <string>

namespace Libraries::Scenes::Descriptor {

/// The options with which scene files are loaded and saved; copied by value.
struct SceneSyncParameters {
    /// Relative to the data root: the environment map loading uses when a
    /// scene file holds none.
    std::wstring defaultEnvironmentMap;
    /// The writer stores the scene's environment map in the file.
    bool saveEnvironmentMap = true;
    /// Saving renders and writes a preview image.
    bool writePreviewImage = false;
    /// Saving renders and writes a preview image when one exists already.
    bool updatePreviewImage = false;
};

} // namespace Libraries::Scenes::Descriptor

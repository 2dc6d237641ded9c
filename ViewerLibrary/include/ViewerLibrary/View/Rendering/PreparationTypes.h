#pragma once

#include <QMetaType>

#include <memory>
#include <string>

namespace Libraries::ViewerLibrary::View::Rendering {

/// Why a view asked for a preparation; the thread hands it back unread.
enum PreparationType : int {
    SceneLoaded = 0,
    ObjectsAdded = 1,
    ObjectsRemoved = 2,
    ObjectVisibilityChanged = 3,
    MaterialsAdded = 4,
    MaterialsRemoved = 5,
    MaterialsUpdated = 6,
    EnvironmentChanged = 7,
    SettingsChanged = 8
};

/// A preparation's progress for the scene page.
struct PreparationStatus {
    enum State : int { Started = 0, Finished = 2 };

    int state = Started;
    /// Stays empty.
    std::wstring text;
};
using PreparationStatusPtr = std::shared_ptr<PreparationStatus>;

} // namespace Libraries::ViewerLibrary::View::Rendering

Q_DECLARE_METATYPE(Libraries::ViewerLibrary::View::Rendering::PreparationType)
Q_DECLARE_METATYPE(Libraries::ViewerLibrary::View::Rendering::PreparationStatusPtr)
Q_DECLARE_METATYPE(std::wstring)

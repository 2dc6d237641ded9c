#pragma once

#include <QMetaType>

namespace Libraries::ViewerLibrary::View::Basics {

/// What the mouse moves in the 3D view; None also stands for "no temporary
/// target".
enum class TargetModeType : int { None = 0, Camera = 1, Object = 2, PointLight = 3 };

/// What a left drag does in the 3D view; None also stands for "no
/// temporary mode".
enum class NavigationModeType : int {
    None = 0,
    Roll = 1,
    Turn = 2,
    Move = 3,
    Select = 4,
    SetCenter = 5,
    Zoom = 6
};

} // namespace Libraries::ViewerLibrary::View::Basics

Q_DECLARE_METATYPE(Libraries::ViewerLibrary::View::Basics::TargetModeType)
Q_DECLARE_METATYPE(Libraries::ViewerLibrary::View::Basics::NavigationModeType)

#pragma once

#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <array>

namespace Libraries::ViewerLibrary::View::Basics {
class GizmosRenderer;
}

namespace Libraries::ViewerLibrary::View::Rendering {

/// The edit view's indicator over the one selected object while its
/// position (values 1 to 4) or rotation (5 to 8) is edited; the value's
/// axis x, y or z (in that order from 2 and from 6) is drawn brighter.
struct DirectionIndicator {
    int value = 0;
    /// The object's rotation.
    Matrix3x3f rotation = Matrix3x3f::identity();
    /// Euler angles in degrees as the view-model answers them.
    std::array<double, 3> rotationAngles { 0.0, 0.0, 0.0 };
    /// The y angle the object page shows, in degrees: it decides the side
    /// of the y ring.
    double shownYAngle = 0.0;
    float size = 0.0f;
};

/// max(0.15 * sceneDiagonal, 0.25 * objectScale * objectDiagonal).
float directionIndicatorSize(float sceneDiagonal, float objectScale, float objectDiagonal);

/// Draws the arrows or rings about the model-view origin between the
/// renderer's beginDrawGL and endDrawGL; nothing for value 0 or above 8.
void drawDirectionIndicator(Basics::GizmosRenderer& renderer, const DirectionIndicator& indicator);

} // namespace Libraries::ViewerLibrary::View::Rendering

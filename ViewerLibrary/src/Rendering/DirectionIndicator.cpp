/*
 * Draws the gizmo that shows which axis of a position or rotation is being changed: three arrows
 * or three rings, with one of them highlighted. drawDirectionIndicator decodes the indicator's
 * value into a kind and an axis and passes both to one of the two helpers. Axis indices 0, 1 and 2
 * stand for x, y and z throughout, and -1 highlights none.
 */
#include <ViewerLibrary/View/Basics/GizmosRenderer.h>
#include <ViewerLibrary/View/Rendering/DirectionIndicator.h>

#include <algorithm>
#include <numbers>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

using Color = Basics::GizmosRenderer::Color;

constexpr float kDim = 178.0f / 255.0f;
constexpr float kBrightBlue = 5.0f / 255.0f;

const std::array<Color, 3> kNormalColors { Color { kDim, 0, 0, 1 }, Color { 0, kDim, 0, 1 },
    Color { 0, 0, kDim, 1 } };
const std::array<Color, 3> kHighlightColors { Color { 1, 0, 0, 1 }, Color { 0, 1, 0, 1 },
    Color { kBrightBlue, kBrightBlue, 1, 1 } };

float toRadians(double degrees)
{
    return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

void drawPositionIndicator(
    Basics::GizmosRenderer& renderer, int highlighted, float length, float width)
{
    const Vector3f origin { 0.0f, 0.0f, 0.0f };
    const std::array<Vector3f, 3> ends { Vector3f { length, 0.0f, 0.0f },
        Vector3f { 0.0f, length, 0.0f }, Vector3f { 0.0f, 0.0f, length } };
    // An index of -1 equals no axis, so all three arrows are then drawn in normal width and
    // colour.
    for (int axis = 0; axis < 3; ++axis) {
        const bool bright = axis == highlighted;
        renderer.drawArrow(origin, ends[axis], bright ? 1.1f * width : width,
            bright ? kHighlightColors[axis] : kNormalColors[axis]);
    }
}

void drawRotationIndicator(
    Basics::GizmosRenderer& renderer, const DirectionIndicator& indicator, int highlighted)
{
    const float radius = 0.6f * indicator.size;
    // Each ring's direction is turned by the rotations applied after its own: z stays fixed, y
    // follows the z angle, and x follows both the y and the z angle.
    const Matrix3x3f rz
        = fromAxisAngle(Vector3f { 0.0f, 0.0f, 1.0f }, toRadians(indicator.rotationAngles[2]));
    const Matrix3x3f ry
        = fromAxisAngle(Vector3f { 0.0f, 1.0f, 0.0f }, toRadians(indicator.rotationAngles[1]));
    const Matrix3x3f& r = indicator.rotation;
    // Columns 0 and 1 of the rotation, the images of the x and y axes, shared by all three rings.
    const Vector3f u { r(0, 0), r(1, 0), r(2, 0) };
    const Vector3f v { r(0, 1), r(1, 1), r(2, 1) };
    // The y ring's direction is reversed once the shown angle leaves -90 to 90 degrees; both
    // limits still count as inside.
    const float side
        = indicator.shownYAngle >= -90.0 && indicator.shownYAngle <= 90.0 ? 1.0f : -1.0f;
    const auto colorOf = [highlighted](int axis) {
        return axis == highlighted ? kHighlightColors[axis] : kNormalColors[axis];
    };
    // At a y angle of 90 degrees the x ring's direction falls on the z axis. The factor 0.99 keeps
    // the two rings from having the same radius there.
    renderer.drawRing(Vector3f { 0.0f, 0.0f, 1.0f }, u, v, 0.99f * radius, colorOf(2));
    renderer.drawRing(side * (rz * Vector3f { 0.0f, 1.0f, 0.0f }), u, v, radius, colorOf(1));
    renderer.drawRing((rz * ry) * Vector3f { 1.0f, 0.0f, 0.0f }, u, v, radius, colorOf(0));
}

} // namespace

// Takes the larger of a share of the scene and a share of the scaled object. A scene diagonal of
// 10, scale 2 and object diagonal 4 give max(1.5, 2.0) = 2.0.
float directionIndicatorSize(float sceneDiagonal, float objectScale, float objectDiagonal)
{
    return std::max(0.15f * sceneDiagonal, 0.25f * objectScale * objectDiagonal);
}

// Values 1 to 4 draw arrows and 5 to 8 rings, the first of each range without a highlight. So 3
// becomes axis 1 of the arrows, 5 becomes -1 and 8 becomes axis 2 of the rings. Other values draw
// nothing.
void drawDirectionIndicator(Basics::GizmosRenderer& renderer, const DirectionIndicator& indicator)
{
    if (indicator.value >= 1 && indicator.value <= 4)
        drawPositionIndicator(
            renderer, indicator.value - 2, indicator.size, 0.01f * indicator.size);
    else if (indicator.value >= 5 && indicator.value <= 8)
        drawRotationIndicator(renderer, indicator, indicator.value - 6);
}

} // namespace Libraries::ViewerLibrary::View::Rendering

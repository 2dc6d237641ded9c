/*
 * Builds vertex lists for line drawing as flat x, y, z floats, where every six values are one
 * segment between two points.
 */
#include <ViewerLibrary/View/Rendering/SceneAxesFigures.h>

namespace Libraries::ViewerLibrary::View::Rendering {

// The letters sit one unit beyond the axis end and span two units whatever a is: with a = 4, both
// strokes of the X lie in the plane x = 5.
std::vector<float> axesFigure(float a)
{
    const float e = a + 1.0f;
    return {
        // X axis and letter
        0, 0, 0, a, 0, 0, //
        e, 1, 1, e, -1, -1, //
        e, -1, 1, e, 1, -1, //
        // Y axis and letter
        0, 0, 0, 0, a, 0, //
        0, e, 0, 1, e, -1, //
        0, e, 0, -1, e, -1, //
        0, e, 0, 0, e, 1, //
        // Z axis and letter
        0, 0, 0, 0, 0, a, //
        -1, 1, e, 1, 1, e, //
        1, 1, e, -1, -1, e, //
        -1, -1, e, 1, -1, e, //
    };
}

std::vector<float> boxFigure(
    const std::array<float, 3>& minimum, const std::array<float, 3>& maximum)
{
    std::vector<float> points;
    // 12 edges with 2 ends of 3 coordinates each make 72 floats.
    points.reserve(72);
    const auto corner = [&](int bits) {
        return std::array<float, 3> { (bits & 1) ? maximum[0] : minimum[0],
            (bits & 2) ? maximum[1] : minimum[1], (bits & 4) ? maximum[2] : minimum[2] };
    };
    // An edge joins two corners that differ in one coordinate.
    for (int bits = 0; bits < 8; ++bits)
        for (int axis = 0; axis < 3; ++axis) {
            const int bit = 1 << axis;
            // Only the corner with this bit clear emits the edge, so none appears twice: corner 1
            // with axis 1 gives the edge from 1 to 3, and corner 3 skips it.
            if (bits & bit)
                continue;
            for (const int end : { bits, bits | bit }) {
                const auto point = corner(end);
                points.insert(points.end(), point.begin(), point.end());
            }
        }
    return points;
}

} // namespace Libraries::ViewerLibrary::View::Rendering

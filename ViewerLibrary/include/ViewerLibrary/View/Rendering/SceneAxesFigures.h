#pragma once

#include <array>
#include <vector>

/// The line figures of the debug axes overlay, as the line geometry takes
/// them (x y z per vertex, two vertices a segment).
namespace Libraries::ViewerLibrary::View::Rendering {

/// Three axes of length `length` from the origin, each with its letter
/// (X, Y, Z) of a fixed size of 2 units one unit beyond its end: 22 points.
std::vector<float> axesFigure(float length);

/// The 12 edges of the box between the two corners, each once: 24 points.
std::vector<float> boxFigure(
    const std::array<float, 3>& minimum, const std::array<float, 3>& maximum);

} // namespace Libraries::ViewerLibrary::View::Rendering

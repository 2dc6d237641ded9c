#pragma once

namespace Libraries::ViewerLibrary::View::Basics {

// The renderers keep their matrices row by row; GLSL reads them column by
// column, so every matrix uniform is handed over transposed.
inline constexpr bool kTranspose = true;

} // namespace Libraries::ViewerLibrary::View::Basics

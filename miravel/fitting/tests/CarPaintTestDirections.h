#pragma once

namespace MIRAVEL::carpaint::test {

inline constexpr float pi = 3.14159265f;
/// The surface normal of the tests, and the frontal light and view.
inline const float up[3] = { 0.0f, 0.0f, 1.0f };

} // namespace MIRAVEL::carpaint::test

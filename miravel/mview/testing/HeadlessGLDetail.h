#pragma once

#include <string>

namespace MIRAVEL::mview::test::detail {

/// glewInit for the current context; false with the reason on failure.
bool initialiseGlew(std::string& failure);
/// Reads every pending GL error.
void clearGLErrors();

} // namespace MIRAVEL::mview::test::detail

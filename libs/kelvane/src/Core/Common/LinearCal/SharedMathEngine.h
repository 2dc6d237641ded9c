#pragma once

#include <kelvane/Core/Common/LinearCal/MathEngine.h>

namespace kelvane {

/// The one process-wide engine the matrix operators use. It has no state,
/// so every thread may use it at once.
const cMathEngine& sharedMathEngine();

} // namespace kelvane

#pragma once

namespace MIRAVEL::mview {

/// The measured tone curve of the tone-curve mode: 256 lines "level\tR\tG\tB".
extern const char* const kToneCurveTable;

} // namespace MIRAVEL::mview

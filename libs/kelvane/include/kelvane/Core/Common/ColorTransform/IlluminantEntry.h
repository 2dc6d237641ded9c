#pragma once

#include <kelvane/Core/Common/ColorTransform/SpectralDefinition.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>

namespace kelvane {

/// A standard illuminant offered to the C interface: a tag, the definition
/// and an empty matrix. The default is D50 (daylight at 5003 K).
/// Copies are deep. Thread safety: none.
struct KELVANE_EXPORT IlluminantEntry {
    IlluminantEntry();
    int m_tag = 0;
    SpectralDefinition m_definition;
    cMatrixDC m_matrix;
};

/// The entry of `number`: 0 D50, 1 D55, 2 D65, 3 D75 (daylight 5003, 5503,
/// 6504, 7504 K), 4 A, 5 Planckian 3200 K, 6 E, 7 to 15 F1, F2, F3, F7, F8,
/// F9, F10, F11, F12; observer 0, age 32, field size 2. Any other number
/// gives D50. Answers `out`.
KELVANE_EXPORT IlluminantEntry& makePredefinedIlluminant(IlluminantEntry& out, int number);

} // namespace kelvane

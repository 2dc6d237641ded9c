#pragma once

#include <miravel/utils/ScatteredDataInterpolator.h>

namespace lumf {

class LumfBaseNode;

/// Reads the datasets "InterpolationToZero", "InterpolationType", "Indices",
/// "Weights", "Lines" and "Samples" of a hemisphere lookup-table node (null:
/// nothing). Missing scalars read as false and 0. Cells, rows and resolution
/// are replaced only by a complete, consistent set whose sample indices all
/// address the table's samples (when it has any); otherwise they keep their
/// contents.
void readHemisphereLut(const LumfBaseNode* node, MIRAVEL::utils::ScatteredDataInterpolator& table);

/// Writes the datasets above (null node: nothing). Empty arrays remove
/// theirs; without samples an existing "Samples" stays.
void writeHemisphereLut(const MIRAVEL::utils::ScatteredDataInterpolator& table, LumfBaseNode* node);

} // namespace lumf

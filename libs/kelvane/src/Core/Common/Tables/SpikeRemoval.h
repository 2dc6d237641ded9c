#pragma once

// Spike removal of the three- and four-axis tables: a grid point whose value
// differs from the median of its 3^dims neighbourhood by more than a
// threshold is replaced by a median. Neighbours come from a copy taken
// before the first value is written.

namespace kelvane {
class TableObject;
}

namespace kelvane::spikeremoval {

enum class FaceRule {
    /// Three axes: a spike inside the grid takes its block median, one on a
    /// face the median of the complete 3 x 3 plane through it; one on an edge
    /// or corner stays.
    CompletePlanes,
    /// Four axes: a spike takes its block median wherever it lies.
    BlockEverywhere,
};

/// Answers 0, or 2 when out of memory (table unchanged). Double storage.
int run(TableObject& table, double threshold, const char* itemMask, FaceRule rule);

} // namespace kelvane::spikeremoval

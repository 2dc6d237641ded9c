#pragma once

// The edge-corrected Gaussian filters of the three- and four-axis tables: a
// kernel over {-h .. h}^dims whose weights are re-balanced near the faces of
// the grid, where part of the neighbourhood is missing. Every neighbour is
// read from a copy taken before the filter starts, so the result depends
// neither on the visiting order nor on the division among worker threads.

#include <vector>

namespace kelvane {
class TableObject;
}

namespace kelvane::gaussianfilter {

/// The kernel with its edge masses. `edgeMass[h - n]` is the mass of the n
/// most negative offsets of axis 0; `sideMass` (M) that of the whole side
/// d0 < 0, `centreMass` (C) that of the plane d0 = 0.
struct Kernel {
    int dims = 0;
    int halfWidth = 0;
    int width = 0;
    std::vector<double> entries; ///< width^dims, offset of axis 0 slowest
    std::vector<double> edgeMass;
    double sideMass = 0.0;
    double centreMass = 0.0;
};

/// Full width from the size of axis 0 and a width factor: truncated, made
/// odd, at least 3.
int fullWidth(int size0, double factor);

/// Entries exp(-2 |d|² / (h² sigma)) scaled to sum 1; with `zeroCentre` the
/// centre entry is 0 before the scaling.
Kernel buildKernel(int dims, int width, double sigma, bool zeroCentre);

/// What becomes of a selected item.
enum class Mode {
    /// The weighted mean of its neighbourhood.
    Smooth,
    /// Moved towards the mean of its neighbours by a logistic weight.
    SuppressOutliers,
};

struct Settings {
    Mode mode = Mode::Smooth;
    double threshold = 0.0;
    double steepness = 0.0;
    const unsigned short* channelMask = nullptr;
    const char* itemMask = nullptr;
};

/// Filters `table` (three or four axes, Double or Float storage, in the
/// storage's own precision; 1 for other storage). With `workers` above 1
/// the items are divided among that many threads by their axis-2 index; a
/// worker that cannot be started has its share done on the calling thread.
/// Answers 0, or 2 when the work arrays cannot be had (table unchanged).
int run(TableObject& table, const Kernel& kernel, const Settings& settings, int workers);

/// Builds the kernel of width factor `width` (of the size of axis 0) and
/// spread `sigma` (centre left out when suppressing outliers) and runs it. A
/// kernel whose weights off the centre plane have all vanished leaves the
/// table unchanged. Answers 0, or 2 when out of memory.
int filter(TableObject& table, double width, double sigma, const Settings& settings, int workers);

} // namespace kelvane::gaussianfilter

#pragma once

// The table of named centroid colours behind the centroid functions of the C
// interface, and the octant index of the nearest-centroid search.

#include <vector>

namespace kelvane::centroids {

constexpr int kCentroidCount = 267;
constexpr int kCategoryCount = 19;

/// The centroid colours as 0xRRGGBB in sRGB, generated at build time from
/// the colour dictionary.
extern const unsigned int kCentroidSRGB[kCentroidCount];

struct Centroid {
    const char* name;
    double lab[3]; ///< L*, a*, b*, one after the other
    int category; ///< 1 to 19
};

/// The 267 centroids, 0-based; built on first use (thread-safe) and kept
/// until the library unloads. Throws std::bad_alloc on the first use only.
const std::vector<Centroid>& table();
const char* categoryName(int category);

/// The 0-based indexes of the centroids of each of the eight octants,
/// boundary centroids on both sides; built on first use (thread-safe).
const std::vector<int>& octant(int number);

/// 4 when L* > 50, plus 2 when a* > 0, plus 1 when b* > 0.
int octantOf(const double* lab);

/// The 1-based number of the nearest centroid in the colour's octant, or -1.
int nearest(const double* lab);

} // namespace kelvane::centroids

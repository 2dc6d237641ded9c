/*
 * Answers the C interface's centroid queries from one shared table. Lookups that may have to build
 * it run inside `guarded`; the counts and category names come from constants, so they do without.
 */
#include "CInterface/CentroidTable.h"
#include "CInterface/ExportGuard.h"

#include <kelvane/KelvaneC.h>

#include <algorithm>

using namespace kelvane::centroids;
using kelvane::cinterface::guarded;
using kelvane::cinterface::refuse;

namespace {

// Clamps before the 1-based number becomes an index: 0 gives entry 0 and 300 gives entry 266. The
// pointer leads into the table itself, so callers receive its storage, not a copy.
const Centroid* centroidAt(int number)
{
    const std::vector<Centroid>& centroids = table();
    return &centroids[static_cast<size_t>(std::clamp(number, 1, kCentroidCount) - 1)];
}

} // namespace

extern "C" {

int KVCentroidGetCount(void)
{
    return kCentroidCount;
}

int KVCentroidGetCategoryCount(void)
{
    return kCategoryCount;
}

int KVCentroidGetCategory(int centroid)
{
    return guarded(0, [&] { return centroidAt(centroid)->category; });
}

const char* KVCentroidGetName(int centroid)
{
    return guarded<const char*>(nullptr, [&] { return centroidAt(centroid)->name; });
}

const char* KVCentroidGetCategoryName(int category)
{
    return categoryName(std::clamp(category, 1, kCategoryCount));
}

const double* KVCentroidGetLab(int centroid)
{
    return guarded<const double*>(nullptr, [&] { return centroidAt(centroid)->lab; });
}

int KVCentroidGetForLab(const double* lab)
{
    return guarded(
        -1, [&] { return lab ? nearest(lab) : refuse(-1, "the colour pointer is null"); });
}

} // extern "C"

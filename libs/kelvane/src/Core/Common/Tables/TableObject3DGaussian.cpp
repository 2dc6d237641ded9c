// The Gaussian filters of the three-axis tables.

#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include "GamutBoundary.h"
#include "GaussianFilter.h"
#include "TableGridHelpers.h"

#include <kelvane/Core/Common/Assorted/Check.h>

#include <new>
#include <vector>

namespace kelvane {

namespace {

/// Tables of at most this many items are smoothed on the calling thread.
constexpr int kMostItemsWithoutWorkers = 2000;

bool isSmoothableType(int ntype)
{
    return ntype == DoubleType || ntype == FloatType;
}

} // namespace

int TableObject3D::smoothGaussian(
    double width, double sigma, const unsigned short* channelMask, const char* itemMask)
{
    // Float tables pass this test as well as double ones, but are held to stricter limits below:
    // they must be cubes and run on one thread.
    if (!isSmoothableType(ntype))
        return kTableFailure;
    if (numDim != 3)
        return kTableWrongAxisCount;
    if (ntype == FloatType && !tablegrid::isCube(*this))
        return kTableWrongShape;
    // The two zeros fill the threshold and steepness slots, which suppressOutliers sets from its
    // arguments.
    const gaussianfilter::Settings settings { gaussianfilter::Mode::Smooth, 0.0, 0.0, channelMask,
        itemMask };
    // A double table of 12 x 12 x 12 = 1728 items stays on the calling thread, while 13 x 13 x 13
    // = 2197 items use threadCount.
    const bool threaded = ntype == DoubleType && numItems > kMostItemsWithoutWorkers;
    return gaussianfilter::filter(*this, width, sigma, settings, threaded ? threadCount : 1);
}

int TableObject3D::suppressOutliers(double width, double sigma, double threshold, double steepness,
    const unsigned short* channelMask, const char* itemMask)
{
    if (!isSmoothableType(ntype))
        return kTableFailure;
    if (numDim != 3)
        return kTableWrongAxisCount;
    // Outlier suppression demands a cube for both element types, unlike smoothGaussian, and runs
    // on one thread at any size.
    if (!tablegrid::isCube(*this))
        return kTableWrongShape;
    const gaussianfilter::Settings settings { gaussianfilter::Mode::SuppressOutliers, threshold,
        steepness, channelMask, itemMask };
    return gaussianfilter::filter(*this, width, sigma, settings, 1);
}

int TableObject3D::smoothNearGamutBoundary(const TableObject* labTable, const double* gamutTable)
{
    if (numDim != 3)
        return kTableWrongAxisCount;
    if (!tablegrid::isCube(*this))
        return kTableWrongShape;
    if (!labTable || !gamutTable)
        return kTableMissingArgument;
    // Both tables must hold doubles. This check reads labTable, so it has to follow the null test.
    KV_CHECK(
        ntype == DoubleType && labTable->getElementType() == DoubleType, "ntype == DoubleType");
    try {
        const std::vector<char> selected = gamutboundary::itemsNearBoundary(
            *labTable, gamutTable, gamutboundary::BoundaryChroma::FourthValue);
        // The selection serves as the item mask, so the filter is directed at the items near the
        // boundary. Settings takes the pointer from selected, which therefore has to outlive the
        // filter call.
        const gaussianfilter::Settings settings { gaussianfilter::Mode::Smooth, 0.0, 0.0, nullptr,
            selected.data() };
        return gaussianfilter::filter(*this, 5.0 / 17.0, 0.3, settings, 1);
    } catch (const std::bad_alloc&) {
        return kTableOutOfMemory;
    }
}

} // namespace kelvane

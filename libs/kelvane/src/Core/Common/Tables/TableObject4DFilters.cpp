// The filters of the four-axis tables, all on the calling thread.

#include <kelvane/Core/Common/Tables/TableObject4D.h>

#include "GamutBoundary.h"
#include "GaussianFilter.h"
#include "ReflectedSmoothing.h"
#include "SpikeRemoval.h"
#include "TableGridHelpers.h"

#include <kelvane/Core/Common/Assorted/Check.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace kelvane {

namespace {

/// Answers the status of the shape checks of the Gaussian filters, or 0.
int checkFourAxisCube(const TableObject& table)
{
    // The axis count is tested before the shape, so a table with another number of axes gets the
    // axis status even if its sides are equal.
    if (table.getNumDim() != 4)
        return kTableWrongAxisCount;
    if (!tablegrid::isCube(table))
        return kTableWrongShape;
    return QVL_SUCCESS;
}

} // namespace

int TableObject4D::smoothGaussian(
    double width, double sigma, const unsigned short* channelMask, const char* itemMask)
{
    // A nonzero status ends the call before the element type is checked, so a misshapen table is
    // reported to the caller and does not reach the check.
    if (const int status = checkFourAxisCube(*this))
        return status;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    const gaussianfilter::Settings settings { gaussianfilter::Mode::Smooth, 0.0, 0.0, channelMask,
        itemMask };
    return gaussianfilter::filter(*this, width, sigma, settings, 1);
}

int TableObject4D::suppressOutliers(double width, double sigma, double threshold, double steepness,
    const unsigned short* channelMask, const char* itemMask)
{
    if (const int status = checkFourAxisCube(*this))
        return status;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    const gaussianfilter::Settings settings { gaussianfilter::Mode::SuppressOutliers, threshold,
        steepness, channelMask, itemMask };
    return gaussianfilter::filter(*this, width, sigma, settings, 1);
}

int TableObject4D::removeSpikes(double threshold, const char* itemMask)
{
    // The input kind is tested too: a four-axis table that is not CMYK in either order gets the
    // same status as one with a wrong axis count.
    if ((inputKind != kInputKindCMYK && inputKind != kInputKindCMYKReversed) || numDim != 4)
        return kTableWrongAxisCount;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    return spikeremoval::run(*this, threshold, itemMask, spikeremoval::FaceRule::BlockEverywhere);
}

int TableObject4D::smooth(double amount, const double* channelSigma, const char* itemMask,
    const double* axisWeight, double blend)
{
    // Amounts above 1.0 are turned down before anything else is looked at; the three-axis version
    // has no such limit.
    if (amount > 1.0)
        return kTableIndexOutside;
    if (numDim != 4)
        return kTableWrongAxisCount;
    if (!channelSigma)
        return kTableMissingArgument;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    return reflectedsmoothing::run(*this, amount, channelSigma, itemMask, axisWeight, blend);
}

int TableObject4D::smoothNearGamutBoundary(const TableObject* labTable, const double* gamutTable)
{
    if (numDim != 4)
        return kTableWrongAxisCount;
    // Only tables with Lab output are smoothed; others return kTableNoSmoothing unchanged.
    if (outputKind != kOutputKindLab)
        return kTableNoSmoothing;
    if (!labTable || !gamutTable)
        return kTableMissingArgument;
    KV_CHECK(
        ntype == DoubleType && labTable->getElementType() == DoubleType, "ntype == DoubleType");
    // Weights of the 3^4 block by the Manhattan distance of the neighbour.
    constexpr double kWeightByDistance[] = { 0.4, 0.05, 0.017, 0.012, 0.01 };
    try {
        const std::vector<char> selected = gamutboundary::itemsNearBoundary(
            *labTable, gamutTable, gamutboundary::BoundaryChroma::SecondAndThird);
        double* values = doubleData();
        // Neighbours are read from this snapshot, because the results go straight into the table.
        // Without it, an item would mix in neighbours that were already smoothed, and the outcome
        // would depend on the item order.
        const std::vector<double> source(
            values, values + static_cast<std::size_t>(numItems) * numChannels);
        std::vector<double> sums(numChannels);
        int indices[4];
        for (int item = 0; item < numItems; ++item) {
            if (!selected[item])
                continue;
            itemIndices(item, indices);
            std::fill(sums.begin(), sums.end(), 0.0);
            double weights = 0.0;
            // The number e spells a neighbour in base 3, with axis 3 as the lowest digit and each
            // digit less 1 as the offset. So e = 40 (1111) is the item itself at weight 0.4, e =
            // 41 is one step up axis 3 at 0.05, and e = 0 is one step down on all axes, distance
            // 4, at 0.01.
            for (int e = 0; e < 81; ++e) {
                int neighbour[4];
                int rest = e, distance = 0;
                bool inside = true;
                for (int k = 3; k >= 0; --k) {
                    const int d = rest % 3 - 1;
                    rest /= 3;
                    distance += std::abs(d);
                    neighbour[k] = indices[k] + d;
                    inside = inside && neighbour[k] >= 0 && neighbour[k] < gridSize[k];
                }
                // Neighbours beyond the grid are left out, not clamped, and their weight is
                // missing from the total as well.
                if (!inside)
                    continue;
                const double weight = kWeightByDistance[distance];
                const double* from
                    = source.data() + static_cast<std::size_t>(indexOf(neighbour)) * numChannels;
                for (int c = 0; c < numChannels; ++c)
                    sums[c] += weight * from[c];
                weights += weight;
            }
            // Dividing by the weights actually used keeps a constant area constant at the borders:
            // they add up to 1.752 for an inner item but 0.76 in a corner of the grid. The item
            // itself is always inside, so the total is at least 0.4.
            for (int c = 0; c < numChannels; ++c)
                values[static_cast<std::size_t>(item) * numChannels + c] = sums[c] / weights;
        }
    } catch (const std::bad_alloc&) {
        // The selection, snapshot and sums are allocated before the first value is written, so
        // running out of memory there leaves the table as it was.
        return kTableOutOfMemory;
    }
    return QVL_SUCCESS;
}

} // namespace kelvane

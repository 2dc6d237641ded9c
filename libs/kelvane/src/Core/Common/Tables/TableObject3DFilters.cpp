// Spike removal and reflected-border smoothing of the three-axis tables.

#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include "ReflectedSmoothing.h"
#include "SpikeRemoval.h"

#include <kelvane/Core/Common/Assorted/Check.h>

namespace kelvane {

// A wrong axis count is reported as a status, while the element type is a checked precondition.
// Face items follow the CompletePlanes rule here; the four-axis tables pass BlockEverywhere.
int TableObject3D::removeSpikes(double threshold, const char* itemMask)
{
    if (numDim != 3)
        return kTableWrongAxisCount;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    return spikeremoval::run(*this, threshold, itemMask, spikeremoval::FaceRule::CompletePlanes);
}

int TableObject3D::smooth(double amount, const double* channelSigma, const char* itemMask,
    const double* axisWeight, double blend)
{
    if (numDim != 3)
        return kTableWrongAxisCount;
    // The per-channel sigmas are mandatory; the item mask and axis weights are handed on without a
    // null test.
    if (!channelSigma)
        return kTableMissingArgument;
    KV_CHECK(ntype == DoubleType, "ntype == DoubleType");
    return reflectedsmoothing::run(*this, amount, channelSigma, itemMask, axisWeight, blend);
}

} // namespace kelvane

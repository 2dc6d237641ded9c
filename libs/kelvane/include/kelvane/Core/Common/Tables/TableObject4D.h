#pragma once

#include <kelvane/Core/Common/Tables/TableObject.h>

namespace kelvane {

/// A table of four axes over the unit hypercube (such as the four inks of
/// CMYK). `classKind` 10. The four-axis counterpart of `TableObject3D`;
/// every operation runs on the calling thread.
///
/// Filters answer 8 for another number of axes (`removeSpikes` also for an
/// input kind other than 3 or 4), 7 for unequal grid sizes, 18 for
/// `smoothNearGamutBoundary` on a table that does not hold Lab, 23 for
/// `smooth` with an amount above 1; they assert "ntype == DoubleType".
/// Thread safety as `TableObject3D`.
class KELVANE_EXPORT TableObject4D : public TableObject {
public:
    TableObject4D(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObject4D() override;

    int smoothNearGamutBoundary(const TableObject* labTable, const double* gamutTable) override;
    int suppressOutliers(double width, double sigma, double threshold, double steepness,
        const unsigned short* channelMask, const char* itemMask) override;
    int removeSpikes(double threshold, const char* itemMask) override;
    int smoothGaussian(double width, double sigma, const unsigned short* channelMask,
        const char* itemMask) override;
    int smooth(double amount, const double* channelSigma, const char* itemMask,
        const double* axisWeight, double blend) override;
    int nullOperation() override;
    int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const override;
    /// Same grid: item by item; otherwise `other` is resampled, with the axes
    /// reversed between input kinds 3 and 4.
    int copyTo(TableObject& other) const override;
    int createLike(std::unique_ptr<TableObject>& out, int outputKind, int ntype,
        int numChannels) const override;
    double localMean(int index) const override;
    /// Prints the items along `axis` at the other axes' indices i, j, k.
    void dumpLine(int axis, int i, int j, int k) const override;
    int interpolateDoubleWith(
        const double* in, double* out, TableObjectInterpolationData* data) const override;
    int interpolateDouble(const double* in, double* out) const override;
    int interpolateFloatWith(
        const double* in, double* out, TableObjectInterpolationData* data) const override;
    int interpolateFloat(const double* in, double* out) const override;
    int interpolateLong(const double* in, double* out) const override;
    int interpolateUShort(const double* in, double* out) const override;
    int interpolateUChar(const double* in, double* out) const override;

protected:
    double axisScale[4] = {};
};

} // namespace kelvane

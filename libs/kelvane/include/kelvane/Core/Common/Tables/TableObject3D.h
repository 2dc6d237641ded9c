#pragma once

#include <kelvane/Core/Common/Tables/TableObject.h>

namespace kelvane {

/// A table of three axes over the unit cube, the table behind every colour
/// lookup of three input components. `classKind` 7. Trilinear interpolation
/// per element type, resampling copies, and four filters: edge-corrected
/// Gaussian smoothing (four worker threads on Double tables of more than
/// 2000 items), outlier suppression, smoothing near a gamut boundary, spike
/// removal and reflected-border smoothing.
///
/// Filters answer 8 for another number of axes and 7 for unequal grid sizes
/// where they need a cube, before anything is allocated; 2 when out of
/// memory with the table unchanged. `removeSpikes`, `smooth` and
/// `smoothNearGamutBoundary` assert "ntype == DoubleType".
/// Thread safety: reading operations may run concurrently; a filter needs
/// the table to itself and waits for its own workers before it returns.
class KELVANE_EXPORT TableObject3D : public TableObject {
public:
    TableObject3D(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObject3D() override;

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
    int copyTo(TableObject& other) const override;
    int gridCoordinates(std::unique_ptr<double[]>& out) const override;
    int createLike(std::unique_ptr<TableObject>& out, int outputKind, int ntype,
        int numChannels) const override;
    /// Mean of the raw element and those of its face neighbours in the grid.
    double localMean(int index) const override;
    int interpolateDoubleWith(
        const double* in, double* out, TableObjectInterpolationData* data) const override;
    int interpolateDouble(const double* in, double* out) const override;
    int interpolateFloatWith(
        const double* in, double* out, TableObjectInterpolationData* data) const override;
    int interpolateFloat(const double* in, double* out) const override;
    int interpolateLong(const double* in, double* out) const override;
    int interpolateUShort(const double* in, double* out) const override;
    int interpolateUChar(const double* in, double* out) const override;

    /// The number of workers of the Gaussian smoothing.
    int getThreadCount() const { return threadCount; }

protected:
    double axisScale[3] = {};
    int threadCount = 4;
};

} // namespace kelvane

#pragma once

#include <kelvane/Core/Common/Tables/TableObject.h>

namespace kelvane {

/// A table of one axis: a curve of `gridSize[0]` points of `numChannels`
/// values on [0, 1], with linear lookup, spike removal, Gaussian smoothing
/// and resampling into curves of another size. `classKind` 2.
///
/// Ownership and thread safety as `TableObject`. The filters work on a copy
/// taken before they start; `removeSpikes` asserts "ntype == DoubleType".
class KELVANE_EXPORT TableObject1D : public TableObject {
public:
    TableObject1D(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObject1D() override;

    void init(int outputKind, int inputKind, int ntype, int numChannels, int numDim,
        const int* gridSize) override;
    int removeSpikes(double threshold, const char* itemMask) override;
    int smoothGaussian(double width, double sigma, const unsigned short* channelMask,
        const char* itemMask) override;
    int fillIdentity(const char* itemMask) override;
    int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const override;
    /// Same grid: point by point; another curve size: `other` is resampled.
    int copyTo(TableObject& other) const override;
    int setLast(const double* values) override;
    int getLast(double* values) const override;
    int setFirst(const double* values) override;
    int getFirst(double* values) const override;
    int gridCoordinates(std::unique_ptr<double[]>& out) const override;
    int createLike(std::unique_ptr<TableObject>& out, int outputKind, int ntype,
        int numChannels) const override;
    /// Mean of the raw element at `position` and its neighbours along the
    /// storage (for one-channel curves).
    double localMean(int position) const override;
    int interpolateDouble(const double* in, double* out) const override;
    int interpolateFloat(const double* in, double* out) const override;
    int interpolateLong(const double* in, double* out) const override;
    int interpolateUShort(const double* in, double* out) const override;
    int interpolateUChar(const double* in, double* out) const override;

protected:
    /// Linear lookup of every channel at `in[0]` from the raw storage.
    int lookUp(const double* in, double* out) const;

    /// (size - 1) x 0.999999999: keeps coordinate 1 inside the last cell.
    double axisScale = 0.0;
};

} // namespace kelvane

#pragma once

#include <kelvane/Core/Common/Tables/TableObject1D.h>

namespace kelvane {

/// One independent curve per channel on one axis: channel c is looked up at
/// its own input coordinate in[c]. `classKind` 4. The fast interpolations
/// with interpolation data stay the base's (every channel at in[0]).
/// Ownership and thread safety as `TableObject`.
class KELVANE_EXPORT TableObjectCurves : public TableObject1D {
public:
    TableObjectCurves(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObjectCurves() override;

    void init(int outputKind, int inputKind, int ntype, int numChannels, int numDim,
        const int* gridSize) override;
    int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const override;
    int interpolateDouble(const double* in, double* out) const override;
    int interpolateFloat(const double* in, double* out) const override;
    int interpolateLong(const double* in, double* out) const override;
    int interpolateUShort(const double* in, double* out) const override;
    int interpolateUChar(const double* in, double* out) const override;

private:
    int lookUpEachChannel(const double* in, double* out) const;
};

} // namespace kelvane

#pragma once

#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include <vector>

namespace kelvane {

/// A three-axis table whose axes are R, G and B in [0, 1]. `classKind` 8.
/// The neutral axis is the grey diagonal (i, i, i) of a cube grid; the white
/// item is the last. The neutral-axis operations answer 7 on a grid that is
/// not a cube, 21 for a missing curve.
/// Ownership and thread safety as `TableObject`.
class KELVANE_EXPORT TableObjectRGB : public TableObject3D {
public:
    TableObjectRGB(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObjectRGB() override;

    /// R, G, B of every selected item into its first three channels.
    int fillIdentity(const char* itemMask) override;
    /// Averages every diagonal item with its face neighbours in turn (Double
    /// storage; Lab output: channels 0 to 2, output kind 6: channel 3;
    /// any other output kind: 4).
    int smoothNeutralAxis() override;
    int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const override;
    int setLast(const double* values) override;
    int getLast(double* values) const override;
    int blendNeutralAxis(const TableObject* curve, const char* itemMask, double percent) override;
    int extractNeutralAxis(std::unique_ptr<TableObject>& out) const override;
    int createLike(std::unique_ptr<TableObject>& out, int outputKind, int ntype,
        int numChannels) const override;

private:
    /// Item indices of the grey diagonal; empty when the grid is not a cube.
    std::vector<int> neutralItems() const;
};

} // namespace kelvane

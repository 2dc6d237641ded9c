#pragma once

#include <kelvane/Core/Common/Tables/TableObject4D.h>

namespace kelvane {

/// A four-axis table whose axes are C, M, Y and K in [0, 1] (K stepped by
/// the size of axis 2). `classKind` 11. The white item (no ink) is item 0.
/// Integer tables of at least 11 points on axis 0 and three channels can
/// carry an owner mark.
/// Ownership and thread safety as `TableObjectLAB`.
class KELVANE_EXPORT TableObjectCMYK : public TableObject4D {
public:
    TableObjectCMYK(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObjectCMYK() override;

    /// C, M, Y, K of every selected item into its first four channels.
    int fillIdentity(const char* itemMask) override;
    void embedMark() override;
    void readMark(char* mark) override;
    int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const override;
    /// The white item, item 0.
    int setLast(const double* values) override;
    int getLast(double* values) const override;
    int createLike(std::unique_ptr<TableObject>& out, int outputKind, int ntype,
        int numChannels) const override;
};

} // namespace kelvane

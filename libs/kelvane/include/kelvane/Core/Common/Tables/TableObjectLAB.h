#pragma once

#include <kelvane/Core/Common/Tables/TableObject3D.h>

#include <vector>

namespace kelvane {

/// A three-axis table whose axes are CIE L (0 to 100), a and b (-128 to
/// +128, both stepped by the size of axis 2). `classKind` 9. The neutral
/// axis is the centre item (S1 / 2, S2 / 2) of every L plane and exists only
/// when S1 x S2 is odd; the white item is its top, the black item its
/// bottom. Operations on them answer 7 when it does not exist.
/// Integer tables of at least 11 L levels and three channels can carry an
/// owner mark in the lowest bits of the corners of the (a, b) plane.
///
/// Ownership and thread safety as `TableObject`. The mark operations draw
/// from the process-wide `randomUniform`: callers serialise them.
class KELVANE_EXPORT TableObjectLAB : public TableObject3D {
public:
    TableObjectLAB(
        int outputKind, int inputKind, int ntype, int numChannels, int numDim, const int* gridSize);
    ~TableObjectLAB() override;

    /// L, a, b of every selected item into its first three channels.
    int fillIdentity(const char* itemMask) override;
    void embedMark() override;
    /// Writes up to 160 mark bits into `mark` (at least 20 bytes).
    void readMark(char* mark) override;
    int cloneAs(std::unique_ptr<TableObject>& out, int ntype) const override;
    int setLast(const double* values) override;
    int getLast(double* values) const override;
    int setFirst(const double* values) override;
    int getFirst(double* values) const override;
    int blendNeutralAxis(const TableObject* curve, const char* itemMask, double percent) override;
    int extractNeutralAxis(std::unique_ptr<TableObject>& out) const override;
    int createLike(std::unique_ptr<TableObject>& out, int outputKind, int ntype,
        int numChannels) const override;
    /// Pulls the ring around the neutral axis of every L plane towards the
    /// mean of the neutral colour and the next ring.
    int smoothNearNeutral(double amount) override;
    /// Smooths every item along its ray of constant L and hue, weighted by
    /// piecewise-linear `weight` over `chroma` (count breakpoints).
    int smoothAlongChroma(
        double width, double sigma, const double* chroma, const double* weight, int count) override;
    /// A copy in which each item holds the per-channel maximum of zero and
    /// every value strictly above its L level.
    int upperEnvelope(std::unique_ptr<TableObject>& out) const override;

private:
    bool hasNeutralAxis() const;
    /// The centre items of every L plane, bottom first; empty without one.
    std::vector<int> neutralItems() const;
    /// The items that seed the mark's key and those that carry it.
    void markItems(std::vector<int>& seeds, std::vector<int>& carriers) const;
};

} // namespace kelvane

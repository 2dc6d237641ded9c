#pragma once

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

#include <memory>

namespace kelvane {

/// A colour-difference formula on two Lab triples, and what it gives on
/// whole data collections: item-by-item differences, their mean, and the
/// differences of one colour against many. The `...Lab` variants and
/// `computeDifferences` first translate both collections to Lab through one
/// translation chain.
///
/// lab1 of `colorDifference` is the reference (standard) colour where a
/// formula tells the two apart. The collection operations return new
/// one-element-per-item matrices.
///
/// Ownership: a formula holds only its weights. Thread safety: a formula is
/// never changed by its operations and may be used from several threads.
/// `colorDifference` allocates nothing.
/// Throws: `CheckFailure` "(itemNum < mNumItems) && (itemNum >=0)" when the
/// second collection holds fewer items than the first (or a translation left
/// a working collection empty), "sameSize(inmatrix1)" from the matrix-based
/// CIE 1976 operations on collections of different shapes; `std::bad_alloc`.
class KELVANE_EXPORT cDeltaEBase {
public:
    virtual ~cDeltaEBase();
    virtual double colorDifference(const double* lab1, const double* lab2) const = 0;
    /// Item i of the result = `colorDifference`(first item i, second item i),
    /// the values taken as Lab as they stand.
    virtual cMatrixDC differences(
        const cDataCollection& first, const cDataCollection& second) const;
    /// As `differences`, after translating both to Lab (D50, 2 degrees).
    virtual cMatrixDC differencesLab(
        const cDataCollection& first, const cDataCollection& second) const;
    /// Sum of the item differences over the first collection's item count
    /// (NaN for none).
    virtual double meanDifference(
        const cDataCollection& first, const cDataCollection& second) const;
    virtual double meanDifferenceLab(
        const cDataCollection& first, const cDataCollection& second) const;
    /// One against many: when exactly one collection holds one item, the
    /// differences between it and every item of the other, translated to Lab
    /// under the first collection's white and observer (lab1 always from the
    /// first collection). An empty result when neither holds exactly one item
    /// or when the first collection has no colour-space descriptor.
    virtual cMatrixDC computeDifferences(
        const cDataCollection& first, const cDataCollection& second) const;
    virtual std::unique_ptr<cDeltaEBase> clone() const = 0;

    cDeltaEBase(const cDeltaEBase&) = delete;
    cDeltaEBase& operator=(const cDeltaEBase&) = delete;

protected:
    cDeltaEBase() = default;
};

/// CIE 1976 Delta E*ab: the Euclidean distance, for items of any size in
/// the collection operations.
class KELVANE_EXPORT cCIE1976ColorDifference final : public cDeltaEBase {
public:
    cCIE1976ColorDifference() = default;
    double colorDifference(const double* lab1, const double* lab2) const override;
    cMatrixDC differences(
        const cDataCollection& first, const cDataCollection& second) const override;
    /// Translates to Lab D50 with the first collection's observer; a first
    /// collection without colour-space descriptor gives 1 item of 0 elements.
    cMatrixDC differencesLab(
        const cDataCollection& first, const cDataCollection& second) const override;
    double meanDifference(
        const cDataCollection& first, const cDataCollection& second) const override;
    /// 0 when the first collection has no colour-space descriptor.
    double meanDifferenceLab(
        const cDataCollection& first, const cDataCollection& second) const override;
    std::unique_ptr<cDeltaEBase> clone() const override;
};

/// CIE 1994 Delta E*94. `m_chromaMode` (a `ChromaMode`) picks the chroma the
/// weights use and the constants: the reference chroma C1 or the geometric
/// mean sqrt(C1 C2), with the graphic-arts constants (k1 0.045, k2 0.015) or
/// the textile ones (0.048, 0.014). Any other code counts as
/// `kMeanChromaTextiles`.
class KELVANE_EXPORT cCIE1994ColorDifference final : public cDeltaEBase {
public:
    enum ChromaMode : int {
        kReferenceChromaGraphicArts = 0,
        kMeanChromaGraphicArts = 1,
        kReferenceChromaTextiles = 2,
        kMeanChromaTextiles = 3,
    };

    cCIE1994ColorDifference() = default;
    cCIE1994ColorDifference(double kL, double kC, double kH, int chromaMode);
    double colorDifference(const double* lab1, const double* lab2) const override;
    std::unique_ptr<cDeltaEBase> clone() const override;

    double m_kl = 1.0;
    double m_kc = 1.0;
    double m_kh = 1.0;
    int m_chromaMode = kReferenceChromaGraphicArts;
};

/// CIE Delta E 2000 (CIE 142-2001).
class KELVANE_EXPORT cCIEDE2000 final : public cDeltaEBase {
public:
    cCIEDE2000() = default;
    cCIEDE2000(double kL, double kC, double kH);
    double colorDifference(const double* lab1, const double* lab2) const override;
    std::unique_ptr<cDeltaEBase> clone() const override;

    double m_kl = 1.0;
    double m_kc = 1.0;
    double m_kh = 1.0;
};

/// CMC l:c with lab1 as the reference.
class KELVANE_EXPORT cCMCColorDifference final : public cDeltaEBase {
public:
    cCMCColorDifference() = default;
    cCMCColorDifference(double lightnessWeight, double chromaWeight);
    double colorDifference(const double* lab1, const double* lab2) const override;
    std::unique_ptr<cDeltaEBase> clone() const override;

    double m_lightnessWeight = 2.0;
    double m_chromaWeight = 1.0;
};

} // namespace kelvane

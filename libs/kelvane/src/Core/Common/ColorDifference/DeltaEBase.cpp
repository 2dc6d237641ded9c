/*
 * Computes colour differences over whole collections, as one value per item pair or as a mean. The
 * base class calls the virtual colorDifference for each pair, while the CIE 1976 class overrides
 * these loops with matrix arithmetic. The Lab variants first translate both collections through a
 * LabPair and then use the same calculation as the plain ones. Which Lab space is used differs: a
 * default one, a copy of the first collection's space, or a default one with the first
 * collection's observer.
 */
#include <kelvane/Core/Common/ColorDifference/DeltaE.h>

#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>

#include <cmath>

namespace kelvane {

namespace {

/// Both collections translated into Lab under `lab` through one chain.
struct LabPair {
    cDataCollection first { 0, 3, nullptr };
    cDataCollection second { 0, 3, nullptr };

    LabPair(const cDataCollection& a, const cDataCollection& b, const ColorSpaceStruct& lab)
    {
        // The chain learns the target space only from the description of the receiving collection,
        // so this must come before the translation.
        first.setDescription(&lab);
        second.setDescription(&lab);
        ColorTranslationChain chain;
        chain.applyCollection(a, first);
        chain.applyCollection(b, second);
    }
};

ColorSpaceStruct defaultLab()
{
    ColorSpaceStruct lab;
    lab.setType(kSpaceLab);
    return lab;
}

const ColorSpaceStruct* colorSpaceOf(const cDataCollection& collection)
{
    // Null both for a collection without a description and for one whose description is of another
    // kind.
    return dynamic_cast<const ColorSpaceStruct*>(collection.getDescription());
}

} // namespace

cDeltaEBase::~cDeltaEBase() = default;

cMatrixDC cDeltaEBase::differences(
    const cDataCollection& first, const cDataCollection& second) const
{
    cMatrixDC result;
    result.resize(first.getNumItems(), 1);
    // The first collection sets the count, so the second must hold at least as many items.
    for (int i = 0; i < first.getNumItems(); ++i)
        result.getItem(i)[0] = colorDifference(first.getItem(i), second.getItem(i));
    return result;
}

cMatrixDC cDeltaEBase::differencesLab(
    const cDataCollection& first, const cDataCollection& second) const
{
    const LabPair lab(first, second, defaultLab());
    return differences(lab.first, lab.second);
}

double cDeltaEBase::meanDifference(
    const cDataCollection& first, const cDataCollection& second) const
{
    double sum = 0.0;
    for (int i = 0; i < first.getNumItems(); ++i)
        sum += colorDifference(first.getItem(i), second.getItem(i));
    // An empty first collection gives 0.0 / 0, which is NaN.
    return sum / first.getNumItems();
}

double cDeltaEBase::meanDifferenceLab(
    const cDataCollection& first, const cDataCollection& second) const
{
    const LabPair lab(first, second, defaultLab());
    return meanDifference(lab.first, lab.second);
}

cMatrixDC cDeltaEBase::computeDifferences(
    const cDataCollection& first, const cDataCollection& second) const
{
    cMatrixDC result;
    const ColorSpaceStruct* firstSpace = colorSpaceOf(first);
    // One side must hold exactly one item and the first must carry a colour space; otherwise the
    // answer is a matrix that was never sized.
    if ((first.getNumItems() != 1 && second.getNumItems() != 1) || !firstSpace)
        return result;
    // Copying the first collection's descriptor carries its other settings into the Lab space, and
    // both collections are translated under them.
    ColorSpaceStruct lab(*firstSpace);
    lab.setType(kSpaceLab);
    const LabPair pair(first, second, lab);
    const bool oneAgainstMany = first.getNumItems() == 1;
    // One item against five gives five rows. With one item on each side the first branch applies
    // and gives one row.
    const int count = oneAgainstMany ? pair.second.getNumItems() : pair.first.getNumItems();
    result.resize(count, 1);
    for (int k = 0; k < count; ++k) {
        // The item of the first collection stays the first argument in both directions, because
        // some formulas weight by the first sample and are not symmetric.
        const double* lab1 = pair.first.getItem(oneAgainstMany ? 0 : k);
        const double* lab2 = pair.second.getItem(oneAgainstMany ? k : 0);
        result.getItem(k)[0] = colorDifference(lab1, lab2);
    }
    return result;
}

// --- CIE 1976 on whole matrices ----------------------------------------------

namespace {

cMatrixDC asMatrix(const cDataCollection& collection)
{
    cMatrixDC matrix;
    matrix.resizeAndCopy(collection.getNumItems(), collection.getItemSize(), collection.data());
    return matrix;
}

/// The Euclidean distance of each item pair, through matrix arithmetic,
/// which checks that both have one shape.
cMatrixDC euclideanDistances(const cDataCollection& first, const cDataCollection& second)
{
    cMatrixDC difference = asMatrix(first) - asMatrix(second);
    // Squares each element by multiplying with a copy. A row (3, 4, 0) becomes (9, 16, 0), sums to
    // 25 and ends as the distance 5.
    difference.elementMultiply(cMatrixDC(difference));
    cMatrixDC sums = difference.rowSums();
    for (int i = 0; i < sums.getNumItems(); ++i)
        sums.getItem(i)[0] = std::sqrt(sums.getItem(i)[0]);
    return sums;
}

double meanOf(const cMatrixDC& values)
{
    double sum = 0.0;
    for (int i = 0; i < values.getNumItems(); ++i)
        sum += values.getItem(i)[0];
    // Without rows this is 0.0 / 0, hence NaN.
    return sum / values.getNumItems();
}

/// Default Lab that keeps the observer of the first collection's descriptor.
ColorSpaceStruct labWithObserverOf(const ColorSpaceStruct& space)
{
    ColorSpaceStruct lab = defaultLab();
    // Only the three observer fields are carried over; the rest stays as defaultLab sets it,
    // unlike in computeDifferences, which starts from the whole descriptor.
    lab.m_observer = space.m_observer;
    lab.m_observerAge = space.m_observerAge;
    lab.m_observerFieldSize = space.m_observerFieldSize;
    return lab;
}

} // namespace

cMatrixDC cCIE1976ColorDifference::differences(
    const cDataCollection& first, const cDataCollection& second) const
{
    return euclideanDistances(first, second);
}

cMatrixDC cCIE1976ColorDifference::differencesLab(
    const cDataCollection& first, const cDataCollection& second) const
{
    const ColorSpaceStruct* space = colorSpaceOf(first);
    if (!space) {
        cMatrixDC empty;
        // Without a colour space the answer has one item of size zero, so it holds no value to
        // read.
        empty.resize(1, 0);
        return empty;
    }
    const LabPair lab(first, second, labWithObserverOf(*space));
    return euclideanDistances(lab.first, lab.second);
}

double cCIE1976ColorDifference::meanDifference(
    const cDataCollection& first, const cDataCollection& second) const
{
    return meanOf(euclideanDistances(first, second));
}

double cCIE1976ColorDifference::meanDifferenceLab(
    const cDataCollection& first, const cDataCollection& second) const
{
    // Tested before the call, because differencesLab would answer one item without values and
    // meanOf would read a first value that is not there.
    if (!colorSpaceOf(first))
        return 0.0;
    return meanOf(differencesLab(first, second));
}

} // namespace kelvane

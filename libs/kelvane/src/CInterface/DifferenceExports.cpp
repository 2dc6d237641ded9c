/*
 * Measures colour differences and ranks candidate spectra against Lab targets. The formula exports
 * choose a formula object and leave the null checks and the call to difference. The best-match
 * export has meanDifferences average the CIE94 differences of each candidate, then sorts those
 * means and uses the permutation to get back to the caller's candidate numbers. Failure is
 * answered with -1, which no distance can be, and a reason in the last error.
 */
#include "CInterface/ExportGuard.h"

#include <kelvane/Core/Common/Assorted/DataCollectionInt.h>
#include <kelvane/Core/Common/ColorDifference/DeltaE.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/ColorTransform/IlluminantEntry.h>
#include <kelvane/KelvaneC.h>

using namespace kelvane;
using kelvane::cinterface::guarded;
using kelvane::cinterface::refuse;

namespace {

// Values per candidate spectrum. The candidates lie one after another, so 5 of them take 5 * 36 =
// 180 doubles.
constexpr int kBands = 36;

// Works with any type that offers colorDifference(reference, sample), so a new formula needs only
// an export of its own.
template <class Formula>
double difference(const double* reference, const double* sample, const Formula& formula)
{
    return guarded(-1.0, [&] {
        if (!reference || !sample)
            return refuse(-1.0, "a colour pointer is null");
        return formula.colorDifference(reference, sample);
    });
}

/// Each candidate's mean CIE94 difference over all targets (candidates as the
/// reference); no rows when the differences could not be formed.
cMatrixDC meanDifferences(const double* targetLab, int targetCount, const int* illuminantCodes,
    const int* observerCodes, int candidateCount, const double* candidateSpectra, double kL,
    double kC, double kH)
{
    // One row per candidate, started at zero because the loop adds each target's differences to
    // it.
    cMatrixDC sums;
    sums.resizeAndFill(candidateCount, 1, 0.0);
    cMatrixDC candidates;
    candidates.resizeAndCopy(candidateCount, kBands, candidateSpectra);
    // Declared outside the loop because it carries the observer from one target to the next. Until
    // a target brings code 0 or 1, the observer is the one of the preset.
    ColorSpaceStruct spectral;
    initSpectralD50Descriptor380(spectral);
    const cCIE1994ColorDifference formula(
        kL, kC, kH, cCIE1994ColorDifference::kReferenceChromaGraphicArts);
    for (int t = 0; t < targetCount; ++t) {
        cMatrixDC target;
        // The offset is computed in 64 bits: for t = 1000000000 it is 3000000000, which would
        // overflow an int.
        target.resizeAndCopy(1, 3, targetLab + 3 * static_cast<long long>(t));
        ColorSpaceStruct lab;
        initLabDescriptor(lab);
        IlluminantEntry illuminant;
        makePredefinedIlluminant(illuminant, illuminantCodes[t]);
        // Another code keeps the observer of the last target that had 0 or 1.
        if (observerCodes[t] == 0 || observerCodes[t] == 1)
            spectral.m_observer = observerCodes[t];
        // Spectra and target must be described under the same observer and illuminant, so the Lab
        // side copies the observer fields and both get this target's illuminant.
        lab.m_observer = spectral.m_observer;
        lab.m_observerAge = spectral.m_observerAge;
        lab.m_observerFieldSize = spectral.m_observerFieldSize;
        spectral.m_useIlluminant = lab.m_useIlluminant = true;
        spectral.m_illuminant = lab.m_illuminant = illuminant.m_definition;
        // The candidates are described anew for every target, after the fields are set, since the
        // illuminant can change with each one.
        candidates.setDescription(&spectral);
        target.setDescription(&lab);
        const cMatrixDC differences = formula.computeDifferences(candidates, target);
        // One target that cannot be compared gives up the whole ranking; the empty matrix tells
        // the caller so.
        if (differences.numberOfRows() == 0)
            return cMatrixDC();
        sums += differences;
    }
    // Sum to mean: differences of 2 and 4 over two targets add up to 6, and 6 * 0.5 is 3. The
    // caller has already refused a targetCount of 0.
    for (int i = 0; i < candidateCount; ++i)
        sums.at(i) *= 1.0 / targetCount;
    return sums;
}

} // namespace

extern "C" {

double KVCalculateDeltaE(const double* reference, const double* sample)
{
    return difference(reference, sample, cCIE1976ColorDifference());
}

double KVCalculateDeltaECMC(const double* reference, const double* sample, double l, double c)
{
    return difference(reference, sample, cCMCColorDifference(l, c));
}

double KVCalculateDeltaE94(
    const double* reference, const double* sample, double kL, double kC, double kH)
{
    return difference(reference, sample,
        cCIE1994ColorDifference(kL, kC, kH, cCIE1994ColorDifference::kReferenceChromaGraphicArts));
}

double KVCalculateDeltaE2000(
    const double* reference, const double* sample, double kL, double kC, double kH)
{
    return difference(reference, sample, cCIEDE2000(kL, kC, kH));
}

// The root is left out: (50, 0, 0) and (53, 4, 0) give 9 + 16 = 25 for a distance of 5. Comparing
// squares ranks colours the same way.
double KVCalculateDistanceSquared(const double* lab1, const double* lab2)
{
    return guarded(-1.0, [&] {
        if (!lab1 || !lab2)
            return refuse(-1.0, "a colour pointer is null");
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            sum += (lab1[i] - lab2[i]) * (lab1[i] - lab2[i]);
        return sum;
    });
}

// Answers the caller's index of the candidate with the smallest mean. Means of 3, 1 and 2 give
// sorted differences 1, 2, 3, the order 1, 2, 0 and the answer 1. Both output arrays are optional;
// one that is given needs candidateCount elements.
int KVComputeBestMatchUsingDeltaE94(const double* targetLab, int targetCount,
    const int* illuminantCodes, const int* observerCodes, int candidateCount,
    const double* candidateSpectra, double kL, double kC, double kH, double* sortedDifferences,
    int* order)
{
    return guarded(-1, [&] {
        if (targetCount <= 0 || candidateCount <= 0)
            return refuse(-1, "a count is not positive");
        if (!targetLab || !illuminantCodes || !observerCodes || !candidateSpectra)
            return refuse(-1, "an input pointer is null");
        const cMatrixDC means = meanDifferences(targetLab, targetCount, illuminantCodes,
            observerCodes, candidateCount, candidateSpectra, kL, kC, kH);
        // candidateCount is at least 1 here, so the empty matrix of a failed meanDifferences is
        // caught by this test.
        if (means.numberOfRows() != candidateCount)
            return refuse(-1, "the colour differences could not be formed");
        cMatrixDC sorted;
        cDataCollectionInt permutation(0, 1, nullptr);
        means.sortRows(sorted, true, permutation, false);
        // A single row is not sorted and gives no permutation: it is its own order.
        const auto rank
            = [&](int k) { return candidateCount == 1 ? 0 : permutation.getItem(k)[0]; };
        for (int k = 0; k < candidateCount; ++k) {
            if (sortedDifferences)
                sortedDifferences[k] = sorted.valueAt(k);
            if (order)
                order[k] = rank(k);
        }
        return rank(0);
    });
}

} // extern "C"

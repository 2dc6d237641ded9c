/*
 * Checks which steps a ColorTranslationChain builds for a pair of descriptors and what it then
 * computes. A test calls setSource and then setDestination, whose result reports the build;
 * stepCount, step, mode and postStep show the plan, and apply runs it on one item. Where apply
 * fails, the tests also require the output to be untouched. The file replaces the global
 * allocation functions for the whole program, so everything linked with it runs on them, but
 * counting is switched on in the last test alone.
 */
#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ColorTransform/CIEColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTranslationChain.h>
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/ColorTransform/LabLchConverters.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>

#include "CheckCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>

// --- counting allocator ------------------------------------------------------
// Counts the allocations of the thread that asked for counting, so a test can
// show that an operation allocates nothing.
namespace {
// The flag is per thread, so allocations of other threads do not disturb a count. It and the
// counter are initialised with constants, so they are ready for allocations that run before main.
thread_local bool countingAllocations = false;
std::atomic<long> allocationCount { 0 };

void* countedAllocation(std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    // malloc may return null for size 0, which would look like exhausted memory, while operator
    // new has to return a real pointer; so at least one byte is requested.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Every replaceable form is replaced, so that no allocation of the library
// is freed by another allocator.
void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // A noexcept form must not let bad_alloc out, so the failure becomes a null pointer.
    try {
        return countedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    // This form does not go through countedAllocation, so it has to count for itself.
    if (countingAllocations)
        ++allocationCount;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become 163 / 64 x 64 = 128.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
// free releases memory from both malloc and aligned_alloc, so the delete forms need neither the
// size nor the alignment they are given.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace kelvane {
namespace {

// The answer of setType is not checked, because one test passes codes that no space has.
ColorSpaceStruct descriptorOf(int type)
{
    ColorSpaceStruct d;
    d.setType(type);
    return d;
}

// These values count only while m_useIlluminant is off, as it is by default.
void setWhite(ColorSpaceStruct& d, double x, double y, double z)
{
    d.m_whitePoint[0] = x;
    d.m_whitePoint[1] = y;
    d.m_whitePoint[2] = z;
}

TEST(ColorTranslationChain, LabToLchUnderOneWhiteIsOneDirectStep)
{
    ColorTranslationChain chain;
    EXPECT_EQ(chain.setSource(descriptorOf(kSpaceLab)), 0);
    EXPECT_EQ(chain.setDestination(descriptorOf(kSpaceLCh)), 0);
    // Mode 0 marks a step that converts straight from source to destination, and a postStep of -1
    // means that no result is clipped on the way.
    ASSERT_EQ(chain.stepCount(), 1);
    EXPECT_NE(dynamic_cast<const cColorSpaceLabtoLch*>(&chain.step(0)), nullptr);
    EXPECT_EQ(chain.mode(0), 0);
    EXPECT_EQ(chain.postStep(), -1);
    // Chroma is the length of (0, 20), which is 20, and the hue of a point on the positive b axis
    // is 90 degrees.
    const double lab[3] = { 50.0, 0.0, 20.0 };
    double lch[3] = {};
    ASSERT_EQ(chain.apply(lab, lch), 0);
    EXPECT_NEAR(lch[0], 50.0, 1e-12);
    EXPECT_NEAR(lch[1], 20.0, 1e-12);
    EXPECT_NEAR(lch[2], 90.0, 1e-12);
}

TEST(ColorTranslationChain, DifferentWhitesGoThroughClippedXYZ)
{
    ColorSpaceStruct lchD65 = descriptorOf(kSpaceLCh);
    setWhite(lchD65, 0.95047, 1.0, 1.08883);
    ColorTranslationChain chain;
    chain.setSource(descriptorOf(kSpaceLab));
    ASSERT_EQ(chain.setDestination(lchD65), 0);
    ASSERT_EQ(chain.stepCount(), 2);
    // Mode 1 converts to XYZ and mode 2 from XYZ. postStep names the step whose XYZ is clipped,
    // here the first.
    EXPECT_EQ(chain.mode(0), 1);
    EXPECT_EQ(chain.mode(1), 2);
    EXPECT_EQ(chain.postStep(), 0);
    // A Lab colour far outside the gamut has negative X; it is clipped
    // to 0 before the LCh step, so the result is that of X = 0.
    const double lab[3] = { 50.0, -500.0, 0.0 };
    double clipped[3] = {};
    ASSERT_EQ(chain.apply(lab, clipped), 0);
    // The expected value is built by hand from the two converters with the clip in between. No
    // adaptation happens by default: XYZ computed under the Lab white enters the D65 converter as
    // it is.
    const cColorSpaceLch lch(lchD65);
    const cColorSpaceLab labStep(descriptorOf(kSpaceLab));
    double xyz[3];
    labStep.toXYZ(lab, xyz);
    // Guards the premise: with a = -500 the cube root of X / Xn is 66 / 116 - 1 = -0.431, so X is
    // negative. Without that, the test would not exercise the clip.
    ASSERT_LT(xyz[0], 0.0);
    xyz[0] = 0.0;
    double expected[3];
    lch.fromXYZ(xyz, expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(clipped[i], expected[i], 1e-9) << i;
}

TEST(ColorTranslationChain, PairsThatCannotBeJoined)
{
    // While this object lives, failed checks are collected in reports(), which lets the test look
    // at the text of the last one.
    test::CheckCapture capture;
    ColorTranslationChain toDensity;
    toDensity.setSource(descriptorOf(kSpaceLab));
    EXPECT_EQ(
        toDensity.setDestination(descriptorOf(kSpaceDensity)), ColorTranslationChain::cannotJoin);
    EXPECT_EQ(test::CheckCapture::reports().back(), "status == QVL_SUCCESS");

    // Lab and XYZ values belong to the observer they were measured for, and there is no conversion
    // between observers without the spectrum.
    ColorSpaceStruct xyz10 = descriptorOf(kSpaceXYZ);
    xyz10.m_observer = 1;
    ColorTranslationChain observers;
    observers.setSource(descriptorOf(kSpaceLab));
    EXPECT_EQ(observers.setDestination(xyz10), ColorTranslationChain::cannotJoin);

    ColorSpaceStruct spectral;
    initSpectralD50Descriptor380(spectral);
    // A spectrum can be weighted with either observer's curves, so the same observer change that
    // fails from Lab works here.
    ColorSpaceStruct lab10 = descriptorOf(kSpaceLab);
    lab10.m_observer = 1;
    ColorTranslationChain spectralToLab;
    spectralToLab.setSource(spectral);
    EXPECT_EQ(spectralToLab.setDestination(lab10), 0);
    ASSERT_EQ(spectralToLab.stepCount(), 2);
    EXPECT_NE(dynamic_cast<const cColorSpaceSpectral*>(&spectralToLab.step(0)), nullptr);
    EXPECT_EQ(spectralToLab.mode(0), 1);
    EXPECT_EQ(spectralToLab.mode(1), 2);

    // The way back does not exist: three values do not determine a spectrum.
    ColorTranslationChain labToSpectral;
    labToSpectral.setSource(descriptorOf(kSpaceLab));
    EXPECT_EQ(labToSpectral.setDestination(spectral), ColorTranslationChain::cannotJoin);
}

TEST(ColorTranslationChain, FailedBuildStopsEveryConversion)
{
    test::CheckCapture capture;
    ColorTranslationChain chain;
    chain.setSource(descriptorOf(kSpaceLab));
    ASSERT_EQ(chain.setDestination(descriptorOf(kSpaceLCh)), 0);
    // The Lab-to-LCh steps are still held, but belong to another pair.
    ASSERT_EQ(chain.setDestination(descriptorOf(kSpaceDensity)), ColorTranslationChain::cannotJoin);
    const double lab[3] = { 50.0, 10.0, 10.0 };
    // -7.0 is a marker for an untouched output; the later successful apply has to overwrite it.
    double out[3] = { -7.0, -7.0, -7.0 };
    EXPECT_NE(chain.apply(lab, out), 0);
    EXPECT_EQ(out[0], -7.0);
    // A failed build is not final: a destination that fits rebuilds the chain without setting the
    // source again.
    ASSERT_EQ(chain.setDestination(descriptorOf(kSpaceLCh)), 0);
    EXPECT_EQ(chain.apply(lab, out), 0);
    EXPECT_NE(out[0], -7.0);

    ColorTranslationChain unbuilt;
    EXPECT_NE(unbuilt.apply(lab, out), 0);
}

TEST(ColorTranslationChain, SpacesWithoutConversionFailEveryApply)
{
    const double in[3] = { 50.0, 10.0, 10.0 };
    for (int destinationType : { 9, 11, 12 }) {
        ColorTranslationChain chain;
        chain.setSource(descriptorOf(kSpaceLab));
        // The build succeeds for these types, so a caller that checks only setDestination will not
        // notice; the refusal comes from apply.
        ASSERT_EQ(chain.setDestination(descriptorOf(destinationType)), 0) << destinationType;
        double out[3] = { -7.0, -7.0, -7.0 };
        EXPECT_EQ(chain.apply(in, out), ColorTranslationChain::notConvertible) << destinationType;
        EXPECT_EQ(out[0], -7.0);
    }
    ColorTranslationChain nChannel;
    nChannel.setSource(descriptorOf(60));
    nChannel.setDestination(descriptorOf(kSpaceLab));
    double out[3] = { -7.0, -7.0, -7.0 };
    const double channels[16] = {};
    EXPECT_EQ(nChannel.apply(channels, out), ColorTranslationChain::notConvertible);
    EXPECT_EQ(out[0], -7.0);
}

// Type codes no space has, down to the ends of int, join nothing and never
// overflow while the chain looks for a direct step.
TEST(ColorTranslationChain, TypesOutsideEveryCodeConvertNothing)
{
    const double in[3] = { 50.0, 10.0, 10.0 };
    // INT_MAX / 100 + 1 is 21474837, the smallest positive value whose product with 100 no longer
    // fits an int. The odd code is tried on both sides, since either could enter such a product.
    for (const int odd : { INT_MAX, INT_MIN, INT_MAX / 100 + 1, 1000, -5 }) {
        for (const int known : { 3, 4, 26, 27 }) {
            for (const bool oddFirst : { true, false }) {
                ColorTranslationChain chain;
                chain.setSource(descriptorOf(oddFirst ? odd : known));
                chain.setDestination(descriptorOf(oddFirst ? known : odd));
                double out[3] = { -7.0, -7.0, -7.0 };
                EXPECT_NE(chain.apply(in, out), 0) << odd << " " << known << " " << oddFirst;
                EXPECT_EQ(out[0], -7.0);
            }
        }
    }
}

TEST(ColorTranslationChain, CompoundCodesNeedTheirOwnDescriptorClass)
{
    test::CheckCapture capture;
    // A plain descriptor lacks the data of the compound classes, so the chain must look at the
    // object's class and not just at its code. That holds for 93 too, which setType accepts on a
    // plain descriptor.
    for (int code : { 35, 44, 54, 93 }) {
        ColorSpaceStruct fake = descriptorOf(kSpaceLab);
        fake.m_type = code; // the public field bypasses setType's refusal
        ColorTranslationChain asSource;
        asSource.setSource(fake);
        EXPECT_EQ(
            asSource.setDestination(descriptorOf(kSpaceXYZ)), ColorTranslationChain::cannotJoin)
            << code;
        ColorTranslationChain asDestination;
        asDestination.setSource(descriptorOf(kSpaceXYZ));
        EXPECT_EQ(asDestination.setDestination(fake), ColorTranslationChain::cannotJoin) << code;
    }
}

TEST(ColorTranslationChain, SpectralPaths)
{
    ColorSpaceStruct spectral;
    initSpectralD50Descriptor380(spectral);
    ColorTranslationChain same;
    same.setSource(spectral);
    // The same descriptor on both ends is a successful build, recognised as one space.
    ASSERT_EQ(same.setDestination(spectral), 0);
    EXPECT_TRUE(same.isSameSpace());

    ColorSpaceStruct wide;
    initSpectralD50Descriptor360(wide);
    ColorTranslationChain resample;
    resample.setSource(spectral);
    ASSERT_EQ(resample.setDestination(wide), 0);
    ASSERT_EQ(resample.stepCount(), 1);
    // Mode 3 marks a step that produces a spectrum, here the same kind of data on a different
    // range of bands.
    EXPECT_EQ(resample.mode(0), 3);
    EXPECT_EQ(resample.postStep(), -1);

    ColorTranslationChain density;
    density.setSource(spectral);
    // Density is computed from the spectrum in one direct step, which is why the Lab source in the
    // earlier test could not reach it.
    ASSERT_EQ(density.setDestination(descriptorOf(kSpaceDensity)), 0);
    ASSERT_EQ(density.stepCount(), 1);
    EXPECT_NE(dynamic_cast<const cColorSpaceDensity*>(&density.step(0)), nullptr);
    EXPECT_EQ(density.mode(0), 0);
}

/// A Lab-PQR descriptor over the 36 bands of 380 to 730 nm whose matrices
/// carry the first three bands as the triple and the next two as residuals.
ColorSpaceStructLabPQR labPqrOverBands()
{
    ColorSpaceStructLabPQR d;
    d.setType(35);
    // The range gives (730 - 380) / 10 + 1 = 36 bands, which has to agree with the 36 in each
    // matrix below.
    d.spectStart = 380.0;
    d.spectEnd = 730.0;
    d.spectStep = 10.0;
    // The two pairs lie opposite ways: 36 x 3 leads from the triple to the bands, but 36 x 2 leads
    // from the bands to the residuals. Swapping the sizes of one pair would break the products.
    d.m_labToSpectral.resizeAndFill(36, 3, 0.0);
    d.m_spectralToLab.resizeAndFill(3, 36, 0.0);
    d.m_spectralToPQR.resizeAndFill(36, 2, 0.0);
    d.m_pqrToSpectral.resizeAndFill(2, 36, 0.0);
    for (int j = 0; j < 3; ++j) {
        d.m_labToSpectral.setElement(j, j, 1.0);
        d.m_spectralToLab.setElement(j, j, 1.0);
    }
    for (int j = 0; j < 2; ++j) {
        // Residual j sits on band 3 + j, clear of bands 0 to 2 that hold the triple. The way back
        // uses the transposed position, so a round trip returns the residuals unchanged.
        d.m_spectralToPQR.setElement(3 + j, j, 1.0);
        d.m_pqrToSpectral.setElement(j, 3 + j, 1.0);
    }
    return d;
}

TEST(ColorTranslationChain, CompoundChainsGoThroughTheBaseSpacesAndTheModel)
{
    ColorSpaceStruct spectral;
    initSpectralD50Descriptor380(spectral);
    const ColorSpaceStructLabPQR pqr = labPqrOverBands();
    // Three values of the triple and two residuals.
    ASSERT_EQ(pqr.getNumberOfDataElements(), 5);

    ColorTranslationChain toSpectrum;
    toSpectrum.setSource(pqr);
    ASSERT_EQ(toSpectrum.setDestination(spectral), 0);
    // The triple's base step, then the model; the residuals are no colour
    // triple and get no base step of their own.
    ASSERT_EQ(toSpectrum.stepCount(), 2);
    EXPECT_EQ(toSpectrum.mode(0), 1);
    EXPECT_EQ(toSpectrum.mode(1), 3);
    const double values[5] = { 50.0, 10.0, -10.0, 0.3, 0.2 };
    double spectrum[36];
    // Filling with -7.0 first makes the 0.0 expected in band 10 proof that the model also writes
    // the bands no matrix entry feeds.
    std::fill(spectrum, spectrum + 36, -7.0);
    ASSERT_EQ(toSpectrum.apply(values, spectrum), 0);
    // The residuals pass unconverted into bands 4 and 5.
    EXPECT_DOUBLE_EQ(spectrum[3], 0.3);
    EXPECT_DOUBLE_EQ(spectrum[4], 0.2);
    EXPECT_EQ(spectrum[10], 0.0);

    ColorTranslationChain fromSpectrum;
    fromSpectrum.setSource(spectral);
    ASSERT_EQ(fromSpectrum.setDestination(pqr), 0);
    ASSERT_EQ(fromSpectrum.stepCount(), 2);
    // The reverse order: mode 4 takes the spectrum apart through the model, and mode 2 then brings
    // the triple from XYZ to its base space. The residuals skip that second step.
    EXPECT_EQ(fromSpectrum.mode(0), 4);
    EXPECT_EQ(fromSpectrum.mode(1), 2);
    double back[5];
    ASSERT_EQ(fromSpectrum.apply(spectrum, back), 0);
    EXPECT_DOUBLE_EQ(back[3], 0.3);
    EXPECT_DOUBLE_EQ(back[4], 0.2);

    // A compound side needs a spectral or compound partner.
    test::CheckCapture capture;
    ColorTranslationChain fromLab;
    fromLab.setSource(descriptorOf(kSpaceLab));
    EXPECT_EQ(fromLab.setDestination(pqr), ColorTranslationChain::cannotJoin);
}

TEST(ColorTranslationChain, BradfordAdaptationMovesTheWhite)
{
    ColorSpaceStruct xyzD65 = descriptorOf(kSpaceXYZ);
    setWhite(xyzD65, 0.95047, 1.0, 1.08883);
    ColorTranslationChain chain;
    // Set before the descriptors, because setDestination builds the chain.
    chain.m_adaptationMethod = 2;
    chain.setSource(xyzD65);
    ASSERT_EQ(chain.setDestination(descriptorOf(kSpaceXYZ)), 0);
    // The source white itself is converted, so the result has to be the destination's white, the
    // default 0.96422, 1.0, 0.82521.
    const double white[3] = { 0.95047, 1.0, 1.08883 };
    double adapted[3];
    ASSERT_EQ(chain.apply(white, adapted), 0);
    EXPECT_NEAR(adapted[0], 0.96422, 1e-5);
    EXPECT_NEAR(adapted[1], 1.0, 1e-5);
    EXPECT_NEAR(adapted[2], 0.82521, 1e-5);
}

TEST(ColorTranslationChain, RangesMapOntoAndFromTheDefaults)
{
    ColorSpaceStruct xyz100;
    initXYZRangedDescriptor(xyz100);
    ColorSpaceStruct yxy100;
    initYxyDescriptor(yxy100);
    ColorTranslationChain chain;
    chain.setSource(xyz100);
    ASSERT_EQ(chain.setDestination(yxy100), 0);
    // The sum is 100, so x = 20 / 100 = 0.2 and y = 30 / 100 = 0.3, while Y keeps its 0 to 100
    // scale and stays 30.
    const double xyz[3] = { 20.0, 30.0, 50.0 };
    double yxy[3];
    ASSERT_EQ(chain.apply(xyz, yxy), 0);
    EXPECT_NEAR(yxy[0], 30.0, 1e-9);
    EXPECT_NEAR(yxy[1], 0.2, 1e-12);
    EXPECT_NEAR(yxy[2], 0.3, 1e-12);

    // Equal except for the ranges: a copy that still maps them.
    ColorTranslationChain copy;
    copy.setSource(xyz100);
    ASSERT_EQ(copy.setDestination(descriptorOf(kSpaceXYZ)), 0);
    // isSameSpace ignores the ranges, so apply cannot just copy the values: 20 of 100 has to
    // become 0.2 of 1.
    EXPECT_TRUE(copy.isSameSpace());
    double relative[3];
    ASSERT_EQ(copy.apply(xyz, relative), 0);
    EXPECT_NEAR(relative[0], 0.2, 1e-12);
    EXPECT_NEAR(relative[2], 0.5, 1e-12);
}

TEST(ColorTranslationChain, ApplyCollectionNeedsADescriptorSomewhere)
{
    ColorTranslationChain chain;
    const double values[3] = { 0.2, 0.3, 0.4 };
    cDataCollection in(1, 3, values);
    cDataCollection out(1, 3, values);
    // Neither the chain nor the collections have a descriptor, so nothing is converted and the
    // output keeps its item.
    EXPECT_EQ(chain.applyCollection(in, out), ColorTranslationChain::notConvertible);
    EXPECT_EQ(out.getNumItems(), 1);
    EXPECT_EQ(out.getItem(0)[0], 0.2);

    ColorSpaceStruct xyz = descriptorOf(kSpaceXYZ);
    ColorSpaceStruct lab = descriptorOf(kSpaceLab);
    // The chain still has no descriptors of its own, so it has to take both from the collections.
    in.setDescription(&xyz);
    // The output starts without items, and the call itself has to bring it to the item count of
    // the input.
    cDataCollection labOut(0, 3, nullptr);
    labOut.setDescription(&lab);
    ASSERT_EQ(chain.applyCollection(in, labOut), 0);
    ASSERT_EQ(labOut.getNumItems(), 1);
    double expected[3];
    cColorSpaceLab(lab).fromXYZ(values, expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(labOut.getItem(0)[i], expected[i], 1e-12);
}

TEST(ColorTranslationChain, ApplyAllocatesNothing)
{
    ColorSpaceStruct srgb;
    initSRGBDescriptor(srgb);
    // Both chains are built before counting starts, since only apply is required to do without
    // allocations.
    ColorTranslationChain chain;
    chain.setSource(srgb);
    ASSERT_EQ(chain.setDestination(descriptorOf(kSpaceLab)), 0);
    ColorSpaceStruct spectral;
    initSpectralD50Descriptor380(spectral);
    ColorTranslationChain spectralChain;
    spectralChain.setSource(spectral);
    ASSERT_EQ(spectralChain.setDestination(descriptorOf(kSpaceLab)), 0);
    double spectrum[36];
    for (int i = 0; i < 36; ++i)
        spectrum[i] = 0.2 + 0.01 * i;

    // The probe at the end leaves 1 behind, which would spoil the count if the test ran again in
    // the same process.
    allocationCount = 0;
    countingAllocations = true;
    double out[3];
    for (int i = 0; i < 256; ++i) {
        const double rgb[3] = { static_cast<double>(i), 128.0, 255.0 - i };
        chain.apply(rgb, out);
        spectralChain.apply(spectrum, out);
    }
    // Switched off before the expectation, so that allocations made by the test framework are not
    // charged to the chains.
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    // The counter itself works.
    countingAllocations = true;
    // One make_unique is one allocation, so a count of 1 shows that the replaced operator new is
    // in use and the 0 above means something.
    auto probe = std::make_unique<int>(3);
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 1);
}

} // namespace
} // namespace kelvane

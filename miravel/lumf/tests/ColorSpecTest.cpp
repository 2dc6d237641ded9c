/*
 * Tests colour specifications in memory, with no file involved: conversion between them, naming,
 * comparison, canonicalising and the format versions that can hold them. Trichromatic
 * specifications convert through matrices, and need a spectral reconstruction before they can
 * convert to spectra; `canonicalize` supplies it in a new object. The built-in specifications are
 * shared objects, so several tests compare pointers to tell a reused object from an equal one.
 */
#include <lumf/resource/ColorSpec.h>

#include <lumf/resource/SpectralColorSpec.h>
#include <lumf/resource/SpectralReconstructionSpec.h>

#include "ColorTransformTestTools.h"

#include <ov/color/ColorTransform.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/StridedRange.h>

#include <boost/make_shared.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumf::resource;

using lumf::test::applyTo;

namespace {

// The size check is an `ASSERT` so that the loop does not read past the shorter vector. It leaves
// only this helper; the calling test goes on.
void expectNear(
    const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

} // namespace

TEST(ColorSpec, BuiltInSpecsConvertWithThePublishedMatrix)
{
    const ColorSpecPtr srgb = ColorSpec::sRGB_E();
    EXPECT_EQ(srgb, ColorSpec::sRGB_E());
    EXPECT_EQ(srgb, ColorSpec::sharedSRGB_E());
    EXPECT_EQ(srgb->name, "sRGB,E");
    EXPECT_EQ(ColorSpec::XYZ_E(), ColorSpec::XYZ_E());
    EXPECT_EQ(ColorSpec::XYZ_E()->name, "XYZ,E");

    const ov::ColorTransformPtr toXyz = srgb->makeTransformTo(*ColorSpec::XYZ_E(), 1, true);
    ASSERT_NE(toXyz, nullptr);
    // A unit input picks out one column of the matrix: (1, 0, 0) gives the XYZ of red, (0, 0, 1)
    // that of blue.
    expectNear(applyTo(toXyz, { 1, 0, 0 }), { 0.4969210f, 0.2562249f, 0.0232932f }, 1e-5f);
    expectNear(applyTo(toXyz, { 0, 0, 1 }), { 0.1639893f, 0.0655957f, 0.8636769f }, 1e-5f);
    const ov::ColorTransformPtr back = ColorSpec::XYZ_E()->makeTransformTo(*srgb, 1, true);
    ASSERT_NE(back, nullptr);
    // Going there and back must restore the colour, which shows that the two transforms are
    // inverses within the tolerance.
    expectNear(applyTo(back, applyTo(toXyz, { 0.2f, 0.5f, 0.9f })), { 0.2f, 0.5f, 0.9f }, 1e-5f);

    // The same space and transform: an identity of the channel count.
    const ov::ColorTransformPtr same = srgb->makeTransformTo(
        *ColorSpec::fromTrichromaticSpace(TrichromaticSpace::sRGB_EqualEnergy(), false, "x"), 1,
        false);
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->isIdentityTransform());
    EXPECT_EQ(same->getNumberOfInputChannels(), 3u);
}

TEST(ColorSpec, SpacesWithANameOfTheirOwnKeepIt)
{
    // The name passed in is only a fallback: a known space keeps its own name and "mine" is
    // dropped. The element 0.1 below makes a matrix that is no known space, so there the fallback
    // is used.
    EXPECT_EQ(ColorSpec::fromTrichromaticSpace(TrichromaticSpace::sRGB_D65(), false, "mine")->name,
        "sRGB,D65");
    ov::ColorMatrix odd = ov::ColorMatrix::identity();
    odd(0, 1) = 0.1f;
    EXPECT_EQ(ColorSpec::fromTrichromaticMatrix(odd, true, "mine")->name, "mine");
    EXPECT_EQ(ColorSpec::fromTrichromaticMatrix(odd, false, "mine")->name, "mine");
}

TEST(ColorSpec, SpectralSpecsCompareTheirWavelengths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColorSpecPtr empty = ColorSpec::fromSpectralWavelengthList({}, "none");
    EXPECT_FALSE(empty->isValid());
    EXPECT_EQ(empty->getNumChannels(), 0u);
    // Two empty lists count as equivalent although neither specification is valid; comparison does
    // not depend on validity.
    EXPECT_TRUE(empty->isEquivalent(*ColorSpec::fromSpectralWavelengthList({}, "other")));

    struct Case {
        std::vector<float> a, b;
        bool identical, equivalent;
    };
    // Identical means equal floats, equivalent allows a small tolerance. Near 500 neighbouring
    // floats are about 0.00003 apart, so 500.0001f is a different number from 500 yet close enough
    // to be equivalent. NaN is unequal even to itself, so the last lists match in neither sense.
    const Case cases[] = {
        { { 400, 500 }, { 400, 500 }, true, true },
        { { 400, 500 }, { 400, 500.0001f }, false, true },
        { { 400, 500 }, { 400, 501 }, false, false },
        { { 400, 500 }, { 400, 500, 600 }, false, false },
        { { 400, nan }, { 400, nan }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.back());
        const ColorSpecPtr a = ColorSpec::fromSpectralWavelengthList(c.a, "a");
        const ColorSpecPtr b = ColorSpec::fromSpectralWavelengthList(c.b, "b");
        EXPECT_EQ(a->isIdentical(*b), c.identical);
        EXPECT_EQ(a->describesSame(*b), c.identical);
        EXPECT_EQ(a->isEquivalent(*b), c.equivalent);
        // Spectral and trichromatic specifications are never equivalent, and this has to hold
        // whichever side is asked.
        EXPECT_FALSE(a->isEquivalent(*ColorSpec::XYZ_E()));
        EXPECT_FALSE(ColorSpec::XYZ_E()->isEquivalent(*a));
    }
}

TEST(ColorSpec, CanonicalizingGivesTheDefaultReconstructionOnce)
{
    const NonSpectralColorSpecPtr& xyz = ColorSpec::sharedXYZ_E();
    EXPECT_FALSE(xyz->isCanonical(false));
    const auto canonical
        = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(xyz->canonicalize(1));
    ASSERT_NE(canonical, nullptr);
    EXPECT_NE(canonical, xyz);
    EXPECT_EQ(canonical->name, "XYZ,E");
    // Projection and name are carried over; only the reconstruction is replaced, by the shared
    // default one, which is marked as provisional.
    EXPECT_EQ(canonical->projection, xyz->projection);
    EXPECT_EQ(canonical->reconstruction, SpectralReconstructionSpec::getForDefaultProjection());
    EXPECT_TRUE(canonical->reconstruction->isProvisional);
    EXPECT_EQ(canonical->reconstruction->basisSpectra.values.rows(), 3);
    EXPECT_EQ(canonical->reconstruction->basisSpectra.wavelengths.size(), 71);
    // This provisional reconstruction satisfies the check with `false` but not the one with
    // `true`. Canonicalising with `false` therefore has nothing to do and returns the same object.
    EXPECT_TRUE(canonical->isCanonical(false));
    EXPECT_FALSE(canonical->isCanonical(true));
    EXPECT_EQ(canonical->canonicalize(nullptr, false), canonical);
    EXPECT_EQ(canonical->getFile(), nullptr);

    // Towards spectra the canonical colour specification is used as it is.
    const ColorSpecPtr spectral
        = ColorSpec::makeSpectral(ov::VectorXf::LinSpaced(31, 400.0f, 700.0f), "spectral");
    const ov::ColorTransformPtr toSpectra = canonical->makeTransformTo(*spectral, 1, true);
    const ov::ColorTransformPtr direct = canonical->makeTransformToSpectral(
        boost::static_pointer_cast<const SpectralColorSpec>(spectral)->wavelengths);
    ASSERT_NE(toSpectra, nullptr);
    ASSERT_NE(direct, nullptr);
    // The results are compared exactly, without a tolerance, because both transforms must come
    // from the same reconstruction by the same calculation.
    EXPECT_EQ(applyTo(toSpectra, { 0.3f, 0.4f, 0.5f }), applyTo(direct, { 0.3f, 0.4f, 0.5f }));
    // `xyz` itself is still not canonical, since `canonicalize` left it unchanged. With `false` as
    // the last argument it gets no transform to spectra, and the result is null.
    EXPECT_EQ(xyz->makeTransformTo(*spectral, 1, false), nullptr);
}

TEST(ColorSpec, NegativeValuesFollowTheSpaceAndTheResponses)
{
    // CIE XYZ responses are non-negative; sRGB's primaries lie inside the
    // spectral locus, so some monochromatic light needs negative sRGB.
    EXPECT_FALSE(ColorSpec::XYZ_E()->mayYieldNegativeValues());
    EXPECT_TRUE(ColorSpec::sRGB_E()->mayYieldNegativeValues());
    EXPECT_FALSE(ColorSpec::makeSpectral(ov::VectorXf::Ones(2), "s")->mayYieldNegativeValues());
}

TEST(ColorSpec, SpecsWithoutAnOwnerCannotHandThemselvesOut)
{
    // `canonicalize` returns a shared pointer to the object itself when nothing has to change. An
    // object on the stack has no shared owner to take part in, so the call throws; the same call
    // on `owned` succeeds.
    const SpectralColorSpec loose("loose", std::vector<float> { 500.0f });
    EXPECT_THROW(loose.canonicalize({}, 1, false), boost::bad_weak_ptr);
    const ColorSpecPtr owned = ColorSpec::makeSpectral(ov::VectorXf::Ones(1), "owned");
    EXPECT_EQ(owned->canonicalize({}, 1, false), owned);
}

TEST(ColorSpec, VersionsThatCanHoldASpec)
{
    const ColorSpecPtr spectral = ColorSpec::makeSpectral(ov::VectorXf::Ones(3), "s");
    std::wstring reason;
    EXPECT_FALSE(spectral->isSupportedByVersion({ 1, 6, 0 }, &reason));
    EXPECT_EQ(
        reason, L"Lumf 1.6.0 does not support spectral color specs (requires version 1.6.1).");
    // The reason is optional: a null pointer is accepted.
    EXPECT_TRUE(spectral->isSupportedByVersion({ 1, 6, 1 }, nullptr));
    lumf::LumfVersion minimum;
    EXPECT_TRUE(spectral->getMinimumVersion(minimum));
    EXPECT_EQ(minimum, (lumf::LumfVersion { 1, 6, 1 }));
    // The result is written to the argument, so this call has to replace the 1.6.1 left by the
    // previous one.
    EXPECT_TRUE(ColorSpec::sRGB_E()->getMinimumVersion(minimum));
    EXPECT_EQ(minimum, (lumf::LumfVersion { 1, 0, 0 }));
}

/*
 * Checks three measurement helpers: the gloss system response, the choice of wavelengths common to
 * a list of samples, and the split of a measurement in which one geometry occurs several times.
 * Small builders turn spectra and test geometries into samples, and the split tests gather these
 * into a measurement on a test device. The colour samples hold equal spectra, so the split tests
 * tell them apart by address, which also proves that the parts share the sample objects instead of
 * copying them.
 */
#include <ov/measurement/MeasurementUtilities.h>

#include <ov/color/CIEData.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ov::measurement;
using namespace ov::measurement::model_testing;

// An empty name is not passed on, so such a sample keeps the name state its constructor left.
SamplePtr spectralSampleOf(
    const SpotGeometryPtr& geometry, const ov::Spectrum& values, const std::wstring& name = L"")
{
    auto sample = ov::make_not_null_shared<ReflectanceSample>(values, geometry);
    if (!name.empty())
        sample->setName(name);
    return sample;
}

// Gives the same values at 400, 500 and 600 nm whatever the name, so a split cannot depend on
// spectral differences here.
SamplePtr colourAt(const SpotGeometryPtr& geometry, const std::wstring& name = L"")
{
    return spectralSampleOf(geometry, spectrum(400, 100, { 0.1f, 0.2f, 0.3f }), name);
}

SamplePtr glossSampleAt60()
{
    return GlossSample::fromGlossValue(80, glossGeometry(60), spectrum(400, 100, { 1, 1, 1 }));
}

// The pointers follow iteration order and own nothing, so the samples must stay alive while the
// result is compared.
std::vector<const Sample*> samplesOf(const Measurement& measurement)
{
    std::vector<const Sample*> result;
    for (const Sample& sample : measurement)
        result.push_back(&sample);
    return result;
}

TEST(GlossSystemResponse, IsYBarUnderD65OnTheIlluminantsWavelengths)
{
    const ov::Spectrum response = getASTM_D523SystemResponse();
    const ov::Spectrum d65 = ov::getCIEIlluminantSpectrum(ov::CIEIlluminant::D65);
    const ov::SpectrumArray observer = ov::getCIEXYZ_1931();

    ASSERT_EQ(response.wavelengths.size(), 81u);
    ASSERT_EQ(response.values.size(), 81u);
    EXPECT_EQ(response.wavelengths, ov::toFloatVector(ov::VectorXf::LinSpaced(81, 380, 780)));
    for (float wavelength : { 380.0f, 560.0f, 780.0f }) {
        // The two tables start at different wavelengths, 380 and 360 nm, and both advance by 5 nm.
        // So 560 nm is entry 36 of the illuminant but column 40 of the observer.
        const auto illuminantIndex = static_cast<std::size_t>((wavelength - 380) / 5);
        const auto observerIndex = static_cast<Eigen::Index>((wavelength - 360) / 5);
        ASSERT_EQ(observer.wavelengths[observerIndex], wavelength);
        EXPECT_NEAR(response.values[illuminantIndex],
            d65.values[illuminantIndex] * observer.values(1, observerIndex), 1e-6f)
            << wavelength << " nm";
    }
}

TEST(CommonWavelengths, OfTheSpectralSamplesOnly)
{
    const auto spot = spotGeometry(L"a");
    // The grids have steps of 10 nm and 25 nm and different ranges, so the mixed case below cannot
    // pass by returning either input by accident of equality.
    const ov::VectorXf fineWavelengths = ov::VectorXf::LinSpaced(31, 400, 700);
    const ov::VectorXf coarseWavelengths = ov::VectorXf::LinSpaced(17, 380, 780);
    const ov::Spectrum fine = ov::makeSpectrum(fineWavelengths, ov::VectorXf::Constant(31, 0.5f));
    const ov::Spectrum coarse
        = ov::makeSpectrum(coarseWavelengths, ov::VectorXf::Constant(17, 0.5f));

    EXPECT_FALSE(getCommonWavelengths({}).has_value());
    // Gloss samples hold a spectral response, yet they contribute no wavelengths: a list of gloss
    // samples alone gives no result, just like an empty list.
    EXPECT_FALSE(getCommonWavelengths({ glossSampleAt60(), glossSampleAt60() }).has_value());
    EXPECT_EQ(
        getCommonWavelengths({ glossSampleAt60(), spectralSampleOf(spot, fine) }), fineWavelengths);
    EXPECT_EQ(getCommonWavelengths({ spectralSampleOf(spot, fine), glossSampleAt60(),
                  spectralSampleOf(spot, coarse) }),
        ov::getCommonWavelengths(fineWavelengths, coarseWavelengths));
}

// Supplies three distinct geometries. Samples built from the same member count as repeats of one
// geometry, which is what triggers a split.
class DominantColourSplit : public ::testing::Test {
protected:
    SpotGeometryPtr ga = spotGeometry(L"GA", 45);
    SpotGeometryPtr gb = spotGeometry(L"GB", 25);
    SpotGeometryPtr gc = spotGeometry(L"GC", 15);

    MeasurementPtr measurementOf(const SampleList& samples)
    {
        auto measurement = ov::make_not_null_shared<Measurement>(
            ov::make_not_null_shared<TestDevice>(), L"id", L"M");
        measurement->addSamples(samples);
        return measurement;
    }
};

TEST_F(DominantColourSplit, OneMeasurementPerColourOfTheRepeatedGeometry)
{
    const SamplePtr red = colourAt(ga, L"red");
    const SamplePtr b = colourAt(gb);
    const SamplePtr blue = colourAt(ga, L"blue");
    const SamplePtr c = colourAt(gc);
    const SamplePtr unnamed = colourAt(ga);
    // GA occurs three times, interleaved with the single GB and GC samples, so the split has to
    // find the repeats even when they are not adjacent.
    const MeasurementPtr measurement = measurementOf({ red, b, blue, c, unnamed });

    const std::vector<MeasurementPtr> parts
        = splitMeasurementWithMultipleDominantColors(measurement);

    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->getName(), L"M red");
    // Every part starts with its own GA sample and then takes the samples of the other geometries
    // in their original order.
    EXPECT_EQ(samplesOf(*parts[0]), (std::vector<const Sample*> { &*red, &*b, &*c }));
    EXPECT_EQ(parts[1]->getName(), L"M blue");
    EXPECT_EQ(samplesOf(*parts[1]), (std::vector<const Sample*> { &*blue, &*b, &*c }));
    // With no sample name to append, the part keeps the plain measurement name, without a trailing
    // space.
    EXPECT_EQ(parts[2]->getName(), L"M");
    EXPECT_EQ(samplesOf(*parts[2]), (std::vector<const Sample*> { &*unnamed, &*b, &*c }));
    for (const MeasurementPtr& part : parts) {
        EXPECT_EQ(part->getIdentifier(), L"id");
        EXPECT_EQ(&part->getInstrument(), &measurement->getInstrument());
    }
    // The source measurement still has its five samples after the split.
    EXPECT_EQ(measurement->getNumSamples(), 5u);
}

TEST_F(DominantColourSplit, NothingToSplitGivesTheMeasurementItself)
{
    for (const MeasurementPtr& measurement : { measurementOf({}), measurementOf({ colourAt(ga) }),
             measurementOf({ colourAt(ga), colourAt(gb), colourAt(gc) }) }) {
        const auto parts = splitMeasurementWithMultipleDominantColors(measurement);
        ASSERT_EQ(parts.size(), 1u);
        // Comparing addresses shows that the same object comes back, not an equal copy. This holds
        // for an empty measurement too.
        EXPECT_EQ(&*parts.front(), &*measurement);
    }
}

TEST_F(DominantColourSplit, TwoRepeatedGeometriesAreAmbiguous)
{
    const MeasurementPtr measurement
        = measurementOf({ colourAt(ga), colourAt(gb), colourAt(ga), colourAt(gb) });
    try {
        splitMeasurementWithMultipleDominantColors(measurement);
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test,
        // so it does not end up in the handler below.
        FAIL() << "an ambiguous split was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
            "cannot split into multiple dominant colors: the sample geometry to split is "
            "ambiguous.");
    }
}

} // namespace

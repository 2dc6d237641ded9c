/*
 * Tests how gloss, reflectance and transmittance samples store their values and give them back.
 * Gloss and reflectance samples made by the named factories hold radiance and convert it back on
 * request, using their geometry; the transmittance preview shows the stored value unchanged.
 * Sources of known flux make the stored numbers predictable, for a single spot as well as for an
 * image with a different emitter at each pixel. A final group checks what a clone shares with its
 * original.
 */
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/serialization/UnarchivingKey.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace ov::measurement;
using namespace ov::measurement::model_testing;

// Covers 380, 580 and 780 nm. It is passed to the gloss samples as their system response and is
// expected back unchanged.
const ov::Spectrum glossResponse = spectrum(380, 200, { 0.1f, 1.0f, 0.1f });

TEST(GlossSample, GlossValuesRoundTripThroughRadiance)
{
    const auto geometry = glossGeometry(60);
    const auto sample = GlossSample::fromGlossValue(100, geometry, glossResponse);

    // At 60 degrees gloss 100 equals the reflectance of the black glass standard, 0.100056, and
    // that radiance is what the sample stores.
    EXPECT_NEAR(sample->getRadianceValue(), 0.100056f, 2e-6f);
    EXPECT_NEAR(sample->getGlossValue(), 100.0f, 1e-4f);
    EXPECT_EQ(&sample->getGeometry(), &*geometry);
    EXPECT_TRUE(sample->isIntegral());
    EXPECT_EQ(sample->getSystemResponse()->values, glossResponse.values);

    const ov::Image<float> preview = sample->getPreview();
    ASSERT_EQ(preview.getDimensions(), (ov::ImageDimensions { 1, 1, 1, 1 }));
    // The preview is scaled so that gloss 100 becomes 1.
    EXPECT_NEAR(preview.getData()[0], 1.0f, 1e-6f);

    // The constructor takes the radiance as it is.
    EXPECT_EQ(GlossSample(0.25f, geometry, glossResponse).getRadianceValue(), 0.25f);
}

TEST(GlossSample, GlossQueriesNeedAGlossGeometry)
{
    // A blank sample has neither a gloss geometry nor a value, and the two lacks show up as
    // different exceptions: bad_cast for the geometry and out_of_range for the value.
    const GlossSample blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_THROW(blank.getGeometry(), std::bad_cast);
    EXPECT_THROW(blank.getPreview(), std::bad_cast);
    EXPECT_THROW(blank.getRadianceValue(), std::out_of_range);
}

TEST(ReflectanceSample, SpotSampleStoresRadianceAndGivesReflectanceBack)
{
    const auto geometry = ov::make_not_null_shared<FluxSpotGeometry>(2.0, L"spot");
    const auto sample
        = ReflectanceSample::fromReflectanceFactor(spectrum(400, 10, { 0.5f, 0.25f }), geometry);

    // With flux 2 the reflectances 0.5 and 0.25 are stored as radiances 1.0 and 0.5; reading them
    // as reflectance factors divides by 2 again.
    EXPECT_EQ(sample->getValue(0, 0), (Eigen::RowVector2f { 1.0f, 0.5f }));
    EXPECT_EQ(sample->getValueAsReflectanceFactor(0, 0), (Eigen::RowVector2f { 0.5f, 0.25f }));
    const ov::Image<float> asReflectance = sample->getValueAsReflectanceFactor();
    const ov::Image<float> preview = sample->getPreview();
    for (const ov::Image<float>* image : { &asReflectance, &preview }) {
        ASSERT_EQ(image->getDimensions(), (ov::ImageDimensions { 1, 1, 1, 2 }));
        EXPECT_EQ(image->getData()[0], 0.5f);
        EXPECT_EQ(image->getData()[1], 0.25f);
    }
    // A spot sample has a single pixel, so row 1 is already out of range.
    EXPECT_THROW(sample->getValueAsReflectanceFactor(1, 0), std::out_of_range);
}

TEST(ReflectanceSample, ImageSampleConvertsUnderEachPixelsEmitter)
{
    // Two channels per pixel; the emitter's flux at (row, column) is
    // 1 + 10 row + column, and 4 for the geometry as a whole.
    const auto geometry = ov::make_not_null_shared<TestImageGeometry>(
        3, 2, ov::SizeT<double> { 3, 2 }, ov::PointT<double> { 0, 0 }, true);
    const auto reflectance = filledImage(3, 2, 2, [](std::uint64_t) { return 0.5f; });
    const auto sample = ReflectanceSample::fromReflectanceFactor(
        reflectance, ov::MatrixT<float, 3, 3>::identity(), geometry);

    const ov::Image<float> asReflectance = sample->getValueAsReflectanceFactor();
    const ov::Image<float> preview = sample->getPreview();
    for (std::size_t row = 0; row < 2; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            // Must match the formula in TestImageGeometry. Pixel (1, 2) has flux 13, so
            // reflectance 0.5 is stored as 6.5.
            const float flux = 1.0f + float(row * 10 + column);
            EXPECT_EQ(
                sample->getValue(row, column), (Eigen::RowVector2f { 0.5f * flux, 0.5f * flux }));
            EXPECT_NEAR(sample->getValueAsReflectanceFactor(row, column)[1], 0.5f, 1e-6f);
            // The image index takes column before row, the reverse of the sample's getValue. The
            // last argument picks the second channel.
            const auto element = asReflectance.getElementIndex(column, row, 0, 1);
            EXPECT_NEAR(asReflectance.getData()[element], 0.5f, 1e-6f);
            // The preview divides by the flux of the geometry as a whole and not by that of the
            // pixel, so emitter differences stay visible: pixel (1, 2) gives 6.5 / 4 = 1.625, not
            // 0.5.
            EXPECT_NEAR(preview.getData()[element], 0.5f * flux / 4.0f, 1e-6f);
        }
    }

    // Under one emitter everywhere, one factor serves the whole image.
    const auto uniform = ReflectanceSample::fromReflectanceFactor(reflectance,
        ov::MatrixT<float, 3, 3>::identity(),
        ov::make_not_null_shared<TestImageGeometry>(
            3, 2, ov::SizeT<double> { 3, 2 }, ov::PointT<double> { 0, 0 }));
    // The constant emitter has flux 2, so 0.5 is stored as 1.0 at this pixel.
    EXPECT_EQ(uniform->getValue(1, 2), (Eigen::RowVector2f { 1.0f, 1.0f }));
}

TEST(SampleKinds, CloneKeepsClassValueAndGeometry)
{
    // The list mixes the three sample classes behind the common pointer type, so the loop
    // exercises clone through the base class.
    const auto spot = spotGeometry(L"45as15");
    const std::vector<SamplePtr> samples = {
        ov::make_not_null_shared<TransmittanceSample>(spectrum(400, 10, { 0.1f, 0.2f }), spot),
        ReflectanceSample::fromReflectanceFactor(spectrum(400, 10, { 0.3f, 0.4f }), spot),
        GlossSample::fromGlossValue(50, glossGeometry(20), glossResponse),
    };
    for (const SamplePtr& sample : samples) {
        const auto copy = sample->clone();
        EXPECT_EQ(typeid(*copy), typeid(*sample));
        // A clone refers to the same geometry object as its original, while the value buffer is
        // its own. Changing the values of one therefore cannot affect the other.
        EXPECT_EQ(&copy->getGeometry(), &sample->getGeometry());
        EXPECT_EQ(copy->getValue(0, 0), sample->getValue(0, 0));
        EXPECT_NE(copy->getValue().getData(), sample->getValue().getData());
    }
}

TEST(TransmittanceSample, PreviewIsTheValue)
{
    const TransmittanceSample sample(spectrum(400, 10, { 0.1f, 0.2f }), spotGeometry(L"a"));
    const ov::Image<float> preview = sample.getPreview();
    EXPECT_EQ(preview.getDimensions(), sample.getValue().getDimensions());
    // No emitter flux enters here, unlike in the reflectance preview: 0.2 is returned exactly as
    // it was passed in.
    EXPECT_EQ(preview.getData()[1], 0.2f);
}

} // namespace

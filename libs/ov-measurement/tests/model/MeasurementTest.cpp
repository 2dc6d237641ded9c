/*
 * Checks measurements as ordered containers of shared samples tied to one instrument:
 * construction, access, copying, lookup by geometry or by name, and the choice of samples for a
 * preview. The helpers build spectral, image and gloss samples, and results are compared by object
 * address, which shows both order and sharing. The preview choice draws on the two lookups and on
 * the instrument's preview geometry, so its tests build on the lookup rules. At the end come
 * measurements that stand for unsupported data and carry only a name and a reason.
 */
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/UninitializedDeviceDescription.h>
#include <ov/measurement/UnsupportedMeasurement.h>
#include <ov/measurement/metadata/CorrectionMode.h>
#include <ov/serialization/UnarchivingKey.h>

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

namespace {

using namespace ov::measurement;
using namespace ov::measurement::model_testing;

DeviceDescriptionPtr device(std::vector<GeometryPtr> geometries = {})
{
    return ov::make_not_null_shared<TestDevice>(std::move(geometries));
}

// Expects a spot geometry: for another kind the cast gives null, which a not_null must not hold.
// The sample's own name is set only if one is given.
SamplePtr spectralSample(const GeometryPtr& geometry, const std::wstring& name = L"")
{
    auto sample
        = ov::make_not_null_shared<ReflectanceSample>(spectrum(400, 100, { 0.1f, 0.2f, 0.3f }),
            ov::not_null<std::shared_ptr<const SpotGeometry>>(
                std::dynamic_pointer_cast<const SpotGeometry>(geometry.get())));
    if (!name.empty())
        sample->setName(name);
    return sample;
}

SamplePtr imageSample(
    const std::shared_ptr<const TestImageGeometry>& geometry, ColorSpecification specification)
{
    // Must come before the specification is moved into the sample below. The channel count follows
    // from the kind of specification, and the 2 x 1 pixels fit the image geometry of the preview
    // tests.
    const auto channels = getNumberOfChannels(specification);
    return ov::make_not_null_shared<ReflectanceSample>(
        ov::Image<float>(2, 1, 1, channels), std::move(specification), ImageGeometryPtr(geometry));
}

SamplePtr glossSample(double angle)
{
    return GlossSample::fromGlossValue(80, glossGeometry(angle), spectrum(400, 100, { 1, 1, 1 }));
}

// Reduces samples to their addresses, so that equal lists mean the same objects in the same order.
// The pointers own nothing and are valid only while the samples live.
std::vector<const Sample*> identities(const SampleList& samples)
{
    std::vector<const Sample*> result;
    for (const SamplePtr& sample : samples)
        result.push_back(&*sample);
    return result;
}

TEST(Measurement, IdentifierNameAndDefaults)
{
    // Taken before construction, so that the time stamp can be bounded from both sides.
    const auto before = std::chrono::system_clock::now();
    const Measurement single(device(), L"T");
    const Measurement pair(device(), L"A", L"B");

    EXPECT_EQ(single.getIdentifier(), L"T");
    EXPECT_EQ(single.getName(), L"T");
    EXPECT_EQ(pair.getIdentifier(), L"A");
    EXPECT_EQ(pair.getName(), L"B");
    // The stored time may be coarser than the clock. With whole seconds, for example, 10.7 s would
    // be stored as 10 s and seem earlier than the start, so the start is cut to the same unit
    // first.
    EXPECT_GE(
        single.getDateTime(), std::chrono::time_point_cast<metadata::DateTime::duration>(before));
    EXPECT_LE(single.getDateTime(), std::chrono::system_clock::now());
    EXPECT_EQ(single.getCorrectionMode(), SpectralCorrectionMode::None);
    EXPECT_TRUE(single.getExtendedMetadata().empty());
    EXPECT_EQ(single.getNumSamples(), 0u);
}

TEST(Measurement, BlankMeasurementHoldsAPlaceholderInstrument)
{
    const Measurement blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getIdentifier(), L"");
    EXPECT_EQ(blank.getName(), L"");
    EXPECT_EQ(blank.getCorrectionMode(), SpectralCorrectionMode::None);
    // The instrument is returned by reference, so even a blank measurement needs an object to
    // refer to.
    EXPECT_NE(dynamic_cast<const serialization_detail::UninitializedDeviceDescription*>(
                  &blank.getInstrument()),
        nullptr);
    // The placeholder answers queries with empty results instead of failing.
    EXPECT_TRUE(blank.getInstrument().getGeometries(L"45as15").empty());
    EXPECT_EQ(blank.getInstrument().getGeometry(L"45as15"), nullptr);
    EXPECT_EQ(blank.getInstrument().getManufacturer(), L"");
}

TEST(Measurement, SamplesInInsertionOrder)
{
    Measurement measurement(device(), L"M");
    const SamplePtr a = spectralSample(spotGeometry(L"a"));
    const SamplePtr b = spectralSample(spotGeometry(L"b"));
    const SamplePtr c = glossSample(60);
    measurement.addSample(a);
    // Appends behind the sample already present instead of replacing it.
    measurement.addSamples({ b, c });

    EXPECT_EQ(measurement.getNumSamples(), 3u);
    // Equal addresses mean that the measurement holds the very sample that was added, not a copy.
    EXPECT_EQ(&measurement.getSample(2), &*c);
    std::vector<const Sample*> walked;
    for (const Sample& sample : measurement)
        walked.push_back(&sample);
    EXPECT_EQ(walked, identities({ a, b, c }));
    // Checked at compile time; the lines below use the distance, indexing and backward steps that
    // this concept promises.
    static_assert(std::random_access_iterator<Measurement::const_iterator>);
    EXPECT_EQ(measurement.end() - measurement.begin(), 3);
    EXPECT_EQ(&measurement.begin()[1], &*b);
    EXPECT_EQ(&*std::prev(measurement.end()), &*c);
    EXPECT_EQ(measurement.begin()->getName(), a->getName());

    // Written out instead of using EXPECT_THROW because the message is checked as well. With three
    // samples the valid indices are 0 to 2.
    try {
        measurement.getSample(3);
        FAIL() << "index 3 of 3 samples was accepted";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "sample index is out of range");
    }

    measurement.clearSamples();
    EXPECT_EQ(measurement.getNumSamples(), 0u);
    EXPECT_EQ(measurement.begin(), measurement.end());
}

TEST(Measurement, CopiesShareSamplesInstrumentAndMetadata)
{
    Measurement original(device(), L"M");
    original.addSample(spectralSample(spotGeometry(L"a")));
    original.getExtendedMetadata().append(
        metadata::CorrectionMode(SpectralCorrectionMode::Altair98));
    // Hands the measurement its own metadata. A setter that emptied its list before reading the
    // argument would lose the entry, so the size must still be 1.
    original.setExtendedMetadata(original.getExtendedMetadata());
    ASSERT_EQ(original.getExtendedMetadata().size(), 1u);

    const auto clone = original.clone();
    EXPECT_EQ(&clone->getInstrument(), &original.getInstrument());
    EXPECT_EQ(&clone->getSample(0), &original.getSample(0));
    // One dereference leads from the iterator to the stored pointer and the second to the entry
    // itself, so the addresses show that the entry is shared.
    EXPECT_EQ(&**clone->getExtendedMetadata().begin(), &**original.getExtendedMetadata().begin());

    // Setting metadata on an unrelated measurement shares the entries in the same way as cloning.
    Measurement target(device(), L"other");
    target.setExtendedMetadata(original.getExtendedMetadata());
    EXPECT_EQ(&**target.getExtendedMetadata().begin(), &**original.getExtendedMetadata().begin());

    const Measurement moved = std::move(original);
    EXPECT_EQ(&moved.getInstrument(), &clone->getInstrument());
    // The instrument pointer is copied, so the source still has one.
    EXPECT_EQ(&original.getInstrument(), &clone->getInstrument());
}

TEST(Measurement, LooksUpSamplesByGeometry)
{
    // The angle given here separates the geometries: 45 occurs again under another name in the
    // third sample, 25 only once.
    const auto g1 = spotGeometry(L"G1", 45);
    const auto g2 = spotGeometry(L"G2", 25);
    Measurement measurement(device(), L"M");
    const SamplePtr first = spectralSample(g1);
    const SamplePtr second = spectralSample(g2);
    const SamplePtr third = spectralSample(spotGeometry(L"another name", 45));
    measurement.addSamples({ first, second, third });

    // Directions decide whether two bidirectional geometries are the same.
    EXPECT_EQ(identities(measurement.getSamplesByGeometry(*g1)), identities({ first, third }));
    EXPECT_TRUE(measurement.containsGeometry(*spotGeometry(L"", 25)));
    // The name G1 is present, but no sample has light at 65 degrees.
    EXPECT_FALSE(measurement.containsGeometry(*spotGeometry(L"G1", 65)));
    // A geometry of another kind matches none of the spots.
    EXPECT_TRUE(measurement.getSamplesByGeometry(*glossGeometry(60)).empty());

    // Names decide for the lookup by name.
    EXPECT_EQ(identities(measurement.getSamplesByGeometryName(L"g2")), identities({ second }));
    // None of the geometries was given this name; the two with light at 45 degrees answer to it
    // through their directions, while the one at 25 does not.
    EXPECT_EQ(
        identities(measurement.getSamplesByGeometryName(L"45as15")), identities({ first, third }));
    EXPECT_TRUE(measurement.getSamplesByGeometryName(L"nothing").empty());
}

TEST(Measurement, AllGeometriesAreDistinctClonesInOrderOfAppearance)
{
    const auto g1 = spotGeometry(L"G1", 45);
    const auto g2 = spotGeometry(L"G2", 25);
    const auto g3 = spotGeometry(L"G3", 15);
    Measurement measurement(device(), L"M");
    // g1 is used by the first and the third sample but must be listed once, at its first place,
    // which leaves three entries for four samples.
    measurement.addSamples(
        { spectralSample(g1), spectralSample(g2), spectralSample(g1), spectralSample(g3) });

    const std::vector<GeometryPtr> geometries = measurement.getAllGeometries();
    ASSERT_EQ(geometries.size(), 3u);
    const std::shared_ptr<const Geometry> originals[] = { g1.get(), g2.get(), g3.get() };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(geometries[i]->getName(), originals[i]->getName());
        EXPECT_TRUE(geometries[i]->isSameGeometry(*originals[i]));
        // An equal geometry at another address: the caller gets copies, not the samples' own
        // objects.
        EXPECT_NE(&*geometries[i], originals[i].get()) << "entry " << i << " is not a clone";
    }
}

// Provides an image geometry of 2 x 1 pixels, matching the images that imageSample creates, and a
// spot geometry. GoogleTest builds a new fixture for each test, so nothing carries over.
class PreviewSelection : public ::testing::Test {
protected:
    std::shared_ptr<const TestImageGeometry> image = std::make_shared<TestImageGeometry>(
        2, 1, ov::SizeT<double> { 2, 1 }, ov::PointT<double> { 0, 0 });
    GeometryPtr spot = spotGeometry(L"45as15");
};

TEST_F(PreviewSelection, PrefersColouredImageSamples)
{
    const SamplePtr gloss = glossSample(60);
    const SamplePtr spectralSpot = spectralSample(spot);
    // Three evenly spaced wavelengths, 400, 500 and 600, make this a spectral image.
    const SamplePtr spectralImage = imageSample(image, ov::VectorXf::LinSpaced(3, 400, 600));
    const SamplePtr trichromaticImage = imageSample(image, ov::MatrixT<float, 3, 3>::identity());
    // A single weighting spectrum yields one integral value per pixel, so this image does not
    // count as coloured.
    const SamplePtr integralImage = imageSample(image, spectrum(400, 100, { 1, 1, 1 }));
    Measurement measurement(device(), L"M");
    measurement.addSamples(
        { gloss, spectralSpot, spectralImage, integralImage, trichromaticImage });

    // Spectral and trichromatic images are both taken, in the order they were added. The earlier
    // gloss and spot samples are passed over.
    EXPECT_EQ(identities(measurement.getPreviewSamples()),
        identities({ spectralImage, trichromaticImage }));
}

TEST_F(PreviewSelection, WithoutColourTakesTheFirstSamplesGeometry)
{
    const SamplePtr gloss60 = glossSample(60);
    const SamplePtr gloss20 = glossSample(20);
    const SamplePtr gloss60Again = glossSample(60);
    Measurement measurement(device(), L"M");
    measurement.addSamples({ gloss60, gloss20, gloss60Again });

    // There is no coloured image, so the first sample's geometry decides: the samples at 60
    // degrees are taken and the one at 20 is left out.
    EXPECT_EQ(identities(measurement.getPreviewSamples()), identities({ gloss60, gloss60Again }));
    // Without samples there is no first geometry, and the result is empty.
    EXPECT_TRUE(Measurement(device(), L"empty").getPreviewSamples().empty());
}

TEST_F(PreviewSelection, PrefersTheInstrumentsPreviewGeometry)
{
    const SamplePtr spectralImage = imageSample(image, ov::VectorXf::LinSpaced(3, 400, 600));
    const SamplePtr atSpot = spectralSample(spot);
    // Has no name, so it can only be found through its directions, which equal those of the
    // fixture's spot.
    const SamplePtr alsoAtSpot = spectralSample(spotGeometry(L"", 45));
    auto instrument = std::make_shared<TestDevice>();
    instrument->setPreviewGeometry(spotGeometry(L"", 45).get());
    Measurement measurement(DeviceDescriptionPtr(instrument), L"M");
    measurement.addSamples({ spectralImage, atSpot, alsoAtSpot });

    // A match with the instrument's preview geometry goes before the coloured image, although the
    // image was added first.
    EXPECT_EQ(identities(measurement.getPreviewSamples()), identities({ atSpot, alsoAtSpot }));
}

TEST_F(PreviewSelection, FallsBackToThePreviewGeometrysName)
{
    // The preview geometry is lit from another angle, so no sample has it,
    // but two samples' geometries answer to its name.
    const SamplePtr spectralImage = imageSample(image, ov::VectorXf::LinSpaced(3, 400, 600));
    const SamplePtr gloss = GlossSample::fromGlossValue(80,
        GlossGeometry::fromGlossAngle(20, discAperture(8), L"Preview", testIllumination),
        spectrum(400, 100, { 1, 1, 1 }));
    const SamplePtr named = spectralSample(spotGeometry(L"preview", 45));
    auto instrument = std::make_shared<TestDevice>();
    // The geometry's light is at 75 degrees and the named sample's at 45, so the lookup by
    // directions finds nothing and the name has to decide, regardless of case.
    instrument->setPreviewGeometry(spotGeometry(L"Preview", 75).get());
    Measurement measurement(DeviceDescriptionPtr(instrument), L"M");
    measurement.addSamples({ spectralImage, gloss, named });

    // The gloss sample also answers to the name and was added earlier, yet only the spectral
    // sample is chosen from the two.
    EXPECT_EQ(identities(measurement.getPreviewSamples()), identities({ named }));

    // Nothing by geometry or by name: the choice among all samples.
    instrument->setPreviewGeometry(spotGeometry(L"unknown", 75).get());
    // The measurement refers to the same instrument object, so the new preview geometry takes
    // effect without building the measurement again. The coloured image then wins over the gloss
    // and spot samples.
    EXPECT_EQ(identities(measurement.getPreviewSamples()), identities({ spectralImage }));
}

TEST(UnsupportedMeasurement, KeepsNameAndReason)
{
    // Both special characters lie below U+0100 and so belong to Latin-1, which the message keeps
    // unchanged.
    const UnsupportedMeasurement latin1(L"file 7", L"Gr\u00f6\u00dfe unbekannt");
    EXPECT_EQ(latin1.getIdentifier(), L"file 7");
    EXPECT_EQ(latin1.getName(), L"file 7");
    EXPECT_EQ(latin1.getNumSamples(), 0u);
    EXPECT_EQ(latin1.getErrorMessage(), L"Gr\u00f6\u00dfe unbekannt");

    // The sum sign and the capital delta are outside Latin-1, and each becomes one question mark;
    // the space and the E remain.
    EXPECT_EQ(UnsupportedMeasurement(L"x", L"\u2211 \u0394E").getErrorMessage(), L"? ?E");

    // For an exception derived from std::exception the reason is its what() text.
    const UnsupportedMeasurement standard(L"x",
        ov::not_null<std::exception_ptr>(
            std::make_exception_ptr(std::invalid_argument("bad geometry"))));
    EXPECT_EQ(standard.getErrorMessage(), L"bad geometry");
    // An int can be thrown as well but carries no text, so a general message takes its place.
    const UnsupportedMeasurement other(
        L"x", ov::not_null<std::exception_ptr>(std::make_exception_ptr(42)));
    EXPECT_EQ(other.getErrorMessage(), L"measurement unsupported");
}

} // namespace

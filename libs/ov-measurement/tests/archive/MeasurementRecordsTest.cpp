/*
 * Checks how samples and whole measurements are stored, read back and refused. Valid objects go
 * through a pointer to their base class and are compared field by field, which also pins down what
 * the archive leaves out. For the refusals, small helpers assemble a record from separately
 * encoded parts (geometry, image, colour specification), so that a test can spoil one part and
 * keep the others valid. The last test damages a complete measurement byte by byte.
 */
#include "archive/ArchiveFixtures.h"

#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/metadata/TargetingImage.h>
#include <ov/serialization/Exceptions.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace ov::measurement {
namespace {

using namespace archive::testing;
using ov::serialization::wrong_type;
using ov::serialization::wrong_version;

using SampleHandle = std::shared_ptr<const Sample>;
using MeasurementHandle = std::shared_ptr<const AnyMeasurement>;

ov::not_null<std::shared_ptr<GlossSample>> glossSample()
{
    return GlossSample::fromGlossValue(
        87.5f, GlossGeometryPtr(glossGeometry()), spectrumOf({ 400, 700 }, { 1, 1 }));
}

// Stores factor, factor / 2 and factor / 4 at the three wavelengths, so 0.8 gives 0.8, 0.4 and
// 0.2. The channels differ, which lets a comparison of values notice a changed channel order.
ov::not_null<std::shared_ptr<ReflectanceSample>> reflectanceSample(float factor)
{
    return ReflectanceSample::fromReflectanceFactor(
        spectrumOf({ 400, 550, 700 }, { factor, factor / 2, factor / 4 }),
        SpotGeometryPtr(archivedSpotGeometry()));
}

Bytes geometryBytes(const std::shared_ptr<const Geometry>& geometry)
{
    return writePointer(geometry);
}

/// A value image in its stored form (the declared-type marker, its size and
/// the image record).
Bytes imageBytes(const ov::Image<float>& image)
{
    return archived(
        nullptr, [&](ov::serialization::Archiver& out) { out.writeHeldByValue(image); });
}

Bytes wavelengthBytes(std::initializer_list<float> wavelengths)
{
    // The leading 0 is the index of the wavelength alternative in the colour specification. The
    // wavelengths are copied into a dynamic vector first, because that is the type whose stored
    // form follows the index.
    return concat({ u64(0), archived(nullptr, [&](ov::serialization::Archiver& out) {
                       out << ov::VectorXf(ov::asEigen(spectrumOf(wavelengths, {}).wavelengths));
                   }) });
}

/// A reflectance sample (type index 1) around a Sample record of `version`.
Bytes sampleBytes(
    std::int32_t version, const Bytes& geometry, const Bytes& image, const Bytes& specification)
{
    // Two records are nested: the outer one belongs to the sample class and stays at version 1,
    // while `version` applies only to the inner Sample part. The final 1 is the name flag and
    // means that no explicit name follows.
    return concat({ bytes({ 0 }), u64(1),
        record(1, record(version, concat({ geometry, image, specification, bytes({ 1 }) }))) });
}

ov::Image<float> imageOf(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    return ov::Image<float>(width, height, 1, channels);
}

TEST(MeasurementRecordsTest, GlossSampleReadsBackWithEverythingButItsAuxiliaryData)
{
    auto sample = glossSample();
    sample->setName(L"Gloss 60");
    // Gives the sample one auxiliary entry, so that the empty list expected after reading shows
    // that the entry was dropped, not that there was none to begin with.
    sample->getAuxiliaryDataList().push_back(
        ov::options::OptionPtr(std::make_shared<metadata::TargetingImage>(
            ov::Image<std::uint8_t>(), ov::SizeT<float> {})));

    const auto read
        = std::dynamic_pointer_cast<const GlossSample>(roundTrip(SampleHandle(sample.get())));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->getGeometry().isSameGeometry(sample->getGeometry()));
    EXPECT_EQ(read->getValue().getDimensions(), sample->getValue().getDimensions());
    EXPECT_EQ(read->getRadianceValue(), sample->getRadianceValue());
    // Has to hold before the system response is dereferenced in the next lines.
    ASSERT_TRUE(read->isIntegral());
    EXPECT_EQ(read->getSystemResponse()->values, sample->getSystemResponse()->values);
    EXPECT_EQ(read->getSystemResponse()->wavelengths, sample->getSystemResponse()->wavelengths);
    EXPECT_TRUE(read->hasExplicitName());
    EXPECT_EQ(read->getName(), L"Gloss 60");
    EXPECT_TRUE(read->getAuxiliaryDataList().empty());
}

TEST(MeasurementRecordsTest, SampleKindsAndSpecificationsReadBack)
{
    // A sample with three channels and a matrix to XYZ uses another alternative of the colour
    // specification than the spectral sample further down, so both forms pass through the archive
    // here.
    auto trichromatic
        = std::make_shared<TransmittanceSample>(ov::MatrixT<float, 3, 1> { 0.1f, 0.2f, 0.3f },
            ov::MatrixT<float, 3, 3>::identity(), SpotGeometryPtr(archivedSpotGeometry()));
    const auto read = roundTrip(SampleHandle(trichromatic));
    EXPECT_EQ(typeid(*read), typeid(TransmittanceSample));
    EXPECT_EQ(read->getConversionToXYZ(), trichromatic->getConversionToXYZ());
    EXPECT_EQ(read->getValue(0, 0), trichromatic->getValue(0, 0));

    const auto spectral = reflectanceSample(0.8f);
    const auto readSpectral = roundTrip(SampleHandle(spectral.get()));
    EXPECT_EQ(readSpectral->getWavelengths(), spectral->getWavelengths());
    EXPECT_EQ(readSpectral->getValue(0, 0), spectral->getValue(0, 0));
}

TEST(MeasurementRecordsTest, SampleWithoutExplicitNameWritesOneFlagByte)
{
    const Bytes data = writePointer(SampleHandle(reflectanceSample(0.5f).get()));
    // The name flag, then the byte counts of the Sample and class frames.
    EXPECT_EQ(data[data.size() - 9], 1);
    EXPECT_FALSE(readPointer<SampleHandle>(data)->hasExplicitName());
}

TEST(MeasurementRecordsTest, EarlierAndLaterSampleVersionsAreRefused)
{
    const Bytes geometry = geometryBytes(archivedSpotGeometry().get());
    const Bytes image = imageBytes(imageOf(1, 1, 2));
    const Bytes specification = wavelengthBytes({ 400, 500 });
    // Version 3 is the control: the hand-built bytes are accepted as they are, so the refusals
    // below can only come from the changed version number.
    EXPECT_EQ(
        readPointer<SampleHandle>(sampleBytes(3, geometry, image, specification))->getRows(), 1u);

    for (const std::int32_t version : { 2, 0, -1 }) {
        SCOPED_TRACE(version);
        expectArchiveError<std::runtime_error>(
            [&] {
                readPointer<SampleHandle>(sampleBytes(version, geometry, image, specification));
            },
            "Breaking change prevents deserialization of Sampel version 2 or below.");
    }
    // A version that is too new ends in wrong_version, whereas the older ones above are reported
    // as a std::runtime_error with a text of their own.
    expectThrowWithMessage<wrong_version>(
        [&] { readPointer<SampleHandle>(sampleBytes(4, geometry, image, specification)); },
        "Unknown version.");
}

TEST(MeasurementRecordsTest, SampleImageMustFitGeometryAndSpecification)
{
    const Bytes spot = geometryBytes(archivedSpotGeometry().get());
    // Every row is meant to fail for the reason in its message. The row with two pixels still has
    // two channels for its two wavelengths, and the rows with bad wavelengths have as many
    // channels as wavelengths. The empty image fits neither the geometry nor the specification,
    // and its message shows that the pixel check comes first. Wavelengths are counted from 0, so
    // 500, 500 is reported at wavelength 1, the first that does not exceed its predecessor.
    const struct {
        const char* what;
        Bytes data;
        std::string message;
    } cases[] = {
        { "two pixels on a spot",
            sampleBytes(3, spot, imageBytes(imageOf(2, 1, 2)), wavelengthBytes({ 400, 500 })),
            "Sample image of 2 x 1 pixels does not match its geometry of 1 x 1 pixels." },
        { "an empty image",
            sampleBytes(3, spot, imageBytes(ov::Image<float>()), wavelengthBytes({ 400, 500 })),
            "Sample image of 0 x 0 pixels does not match its geometry of 1 x 1 pixels." },
        { "three channels for two wavelengths",
            sampleBytes(3, spot, imageBytes(imageOf(1, 1, 3)), wavelengthBytes({ 400, 500 })),
            "Sample image of depth 1 with 3 channels does not match its colour specification of "
            "depth 1 with 2 "
            "channels." },
        { "a deep image",
            sampleBytes(
                3, spot, imageBytes(ov::Image<float>(1, 1, 2, 2)), wavelengthBytes({ 400, 500 })),
            "Sample image of depth 2 with 2 channels does not match its colour specification of "
            "depth 1 with 2 "
            "channels." },
        // Spectra are interpolated between neighbouring wavelengths.
        { "a repeated wavelength",
            sampleBytes(3, spot, imageBytes(imageOf(1, 1, 2)), wavelengthBytes({ 500, 500 })),
            "Sample wavelengths do not strictly ascend with finite values (wavelength 1 of 2)." },
        { "descending wavelengths",
            sampleBytes(3, spot, imageBytes(imageOf(1, 1, 3)), wavelengthBytes({ 600, 500, 400 })),
            "Sample wavelengths do not strictly ascend with finite values (wavelength 1 of 3)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectArchiveError<std::invalid_argument>(
            [&] { readPointer<SampleHandle>(c.data); }, c.message);
    }
}

TEST(MeasurementRecordsTest, MalformedSampleRecordsAreRefused)
{
    const Bytes spot = geometryBytes(archivedSpotGeometry().get());
    const Bytes image = imageBytes(imageOf(1, 1, 2));
    // Index 3 lies beyond the alternatives of the colour specification. The record behind it is
    // only filler, since no type is known to read it with.
    expectArchiveError<std::invalid_argument>(
        [&] {
            readPointer<SampleHandle>(
                sampleBytes(3, spot, image, concat({ u64(3), record(1, {}) })));
        },
        "Unexpected data type index 3 for '" + ov::typeName<ColorSpecification>() + "'");
    // The value image stored as a null object.
    expectArchiveError<std::invalid_argument>([&] {
        readPointer<SampleHandle>(sampleBytes(3, spot, u64(0), wavelengthBytes({ 400, 500 })));
    });
    // A stored reflectance sample read where a gloss sample is expected.
    expectThrowWithMessage<wrong_type>(
        [&] {
            // The archive itself is intact here, and only the requested pointer type does not fit
            // the stored class. The error is therefore expected as wrong_type directly and not
            // through expectArchiveError.
            readPointer<std::shared_ptr<const GlossSample>>(
                writePointer(SampleHandle(reflectanceSample(1).get())));
        },
        "Type mismatch: expected 'ov::measurement::GlossSample', got "
        "'ov::measurement::ReflectanceSample'.");
}

/// A measurement of a gloss, a reflectance and a transmittance sample.
ov::not_null<std::shared_ptr<Measurement>> measurement()
{
    auto device = std::make_shared<SingleAngleDeviceDescription>(L"Maker", L"Model", L"42");
    auto result
        = ov::make_not_null_shared<Measurement>(DeviceDescriptionPtr(device), L"M-7", L"Panel");
    result->setDateTime(metadata::DateTime(metadata::DateTime::duration(16'725'225'600'000'000)));
    result->setCorrectionMode(SpectralCorrectionMode::Altair98);
    // The order is reflectance, gloss, reflectance, and the two reflectance samples have different
    // factors. A reader that reorders samples or repeats one of them is caught by the comparison
    // of types and values.
    result->addSample(SamplePtr(reflectanceSample(0.25f).get()));
    result->addSample(SamplePtr(glossSample().get()));
    result->addSample(SamplePtr(reflectanceSample(0.75f).get()));
    // This entry is here to be lost: the round trip test expects the extended metadata to be empty
    // after reading.
    result->getExtendedMetadata().append(
        metadata::TargetingImage(ov::Image<std::uint8_t>(1, 1, 1, 1), { 1, 1 }));
    return result;
}

TEST(MeasurementRecordsTest, MeasurementReadsBackWithoutItsExtendedMetadata)
{
    const auto original = measurement();
    const Bytes data = writePointer(MeasurementHandle(original.get()));
    // The AnyMeasurement part follows the measurement's version.
    EXPECT_EQ(Bytes(data.begin() + 13, data.begin() + 21), bytes({ 1, 0, 0, 0, 0, 0, 0, 0 }));

    const auto read
        = std::dynamic_pointer_cast<const Measurement>(readPointer<MeasurementHandle>(data));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getIdentifier(), L"M-7");
    EXPECT_EQ(read->getName(), L"Panel");
    EXPECT_EQ(read->getDateTime(), original->getDateTime());
    EXPECT_EQ(read->getCorrectionMode(), SpectralCorrectionMode::Altair98);
    EXPECT_TRUE(read->getExtendedMetadata().empty());
    EXPECT_TRUE(read->getInstrument().isSameDevice(original->getInstrument()));
    ASSERT_EQ(read->getNumSamples(), 3u);
    // getSample returns a reference to the base class, so typeid compares the concrete classes.
    // Only the value at (0, 0) is compared, as the full content of samples is covered by the tests
    // above.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(typeid(read->getSample(i)), typeid(original->getSample(i)));
        EXPECT_EQ(read->getSample(i).getValue(0, 0), original->getSample(i).getValue(0, 0));
    }
}

/// A measurement record around the given metadata bytes (version 2) or
/// date and time (version 1), without samples.
Bytes measurementBytes(std::int32_t version, const Bytes& metadataOrTime)
{
    const Bytes instrument = writePointer(std::shared_ptr<const DeviceDescription>(
        std::make_shared<SingleAngleDeviceDescription>(L"M", L"X", L"")));
    // Index 37 stands for Measurement. The empty record is the AnyMeasurement part, and the
    // closing zero is the number of samples. Both versions share this frame: version 1 has the
    // bare time after the instrument, where version 2 has a metadata record with name, time and
    // correction mode.
    return concat({ bytes({ 0 }), u64(37),
        record(version,
            concat({ record(1, {}), wideText("ID-1"), instrument, metadataOrTime, u64(0) })) });
}

TEST(MeasurementRecordsTest, OlderLayoutsReadWithTheirDefaults)
{
    const Bytes time = record(0, le(std::int64_t { 123456789 }));
    const auto first = std::dynamic_pointer_cast<const Measurement>(
        readPointer<MeasurementHandle>(measurementBytes(1, time)));
    ASSERT_NE(first, nullptr);
    // Version 1 stores no name, so the identifier takes its place, and the correction mode falls
    // back to None.
    EXPECT_EQ(first->getName(), L"ID-1");
    EXPECT_EQ(first->getCorrectionMode(), SpectralCorrectionMode::None);
    EXPECT_EQ(first->getDateTime().time_since_epoch().count(), 123456789);

    // A correction-mode marker other than 0 stands for mode 0 and no word.
    const Bytes metadata = record(1, concat({ wideText("Named"), time, u32(1) }));
    // The metadata record ends right after the marker 1. If the reader expected a mode word after
    // it, it would run into the bytes that follow.
    const auto marked = std::dynamic_pointer_cast<const Measurement>(
        readPointer<MeasurementHandle>(measurementBytes(2, metadata)));
    EXPECT_EQ(marked->getName(), L"Named");
    EXPECT_EQ(marked->getCorrectionMode(), SpectralCorrectionMode::None);
}

/// Damaged archives of a measurement end in an archive error, never in
/// another exception, a crash, a hang or a read outside the data.
TEST(MeasurementRecordsTest, DamagedArchivesFailCleanly)
{
    const Bytes data = writePointer(MeasurementHandle(measurement().get()));
    // Tries every proper prefix, from no bytes at all to all but the last one. Each must be
    // refused, including the longest, which lacks only part of the closing byte count.
    for (std::size_t length = 0; length < data.size(); ++length) {
        const Bytes truncated(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
        ov::serialization::Unarchiver in = readerOf(strategy(), truncated);
        MeasurementHandle read;
        EXPECT_TRUE(failsOnlyAsArchiveError([&] { in >> read; })) << "truncated to " << length;
    }
    std::size_t refused = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        Bytes flipped = data;
        // Flips one bit per byte and moves on to the next bit each time: bit 0 in byte 0, bit 1 in
        // byte 1, and bit 0 again in byte 8. This reaches all bit positions with one read per byte
        // instead of eight.
        flipped[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
        ov::serialization::Unarchiver in = readerOf(strategy(), flipped);
        MeasurementHandle read;
        // A flip need not be refused, because one inside a plain number may just give another
        // valid value. Refusals are therefore counted here, unlike in the truncation loop, where
        // each one is required.
        if (failsOnlyAsArchiveError([&] { in >> read; }))
            ++refused;
    }
    // Guards against a reader that accepts nearly anything. For an archive of 1000 bytes, at least
    // 251 flips would have to be refused.
    EXPECT_GT(refused, data.size() / 4) << "most flips break the structure";
}

} // namespace
} // namespace ov::measurement

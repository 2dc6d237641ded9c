/*
 * Archives the samples, the measurement that holds them and its principal metadata. An operator
 * for a concrete sample goes through a version 1 frame to the shared Sample record, which stores
 * the geometry, the image, the colour specification and the name. A measurement writes an empty
 * part, its identifier and instrument, the metadata record and then the samples. Reading follows
 * the same order, but it also refuses old sample layouts, converts version 1 measurements, and
 * checks that image, geometry and colour specification agree before a sample is accepted.
 */
#include "archive/AscendingWavelengths.h"
#include "archive/PartRecords.h"
#include "archive/RecordOperators.h"

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/TransmittanceSample.h>
#include <ov/measurement/archive/DeclaredTypes.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/NotNullPointers.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace ov::measurement::archive {

using ov::serialization::ArchiveErrorOf;
using ov::serialization::Archiver;
using ov::serialization::Unarchiver;

namespace {

// Formats sizes for the error messages below, width first: 640 and 480 give "640 x 480". The
// 64-bit parameters let image and geometry sizes share one helper.
std::string sizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

/// Version 3: the geometry, the value image (held by value, in the
/// declared-type form), the colour specification, the explicit name. The
/// auxiliary list is not archived. Versions 2 and below had other layouts
/// that nothing converts.
template <> struct Record<Sample> {
    static constexpr std::int32_t version = 3;

    static void write(Archiver& out, const Sample& sample)
    {
        out.writeRecord(version, [&] {
            out << sample.m_geometry;
            // The image goes out through writeHeldByValue and must come back through
            // readHeldByValue, at the same place between geometry and specification.
            out.writeHeldByValue(sample.m_value);
            // The specification is dereferenced and written as a plain value, so the pointer must
            // be set before a sample is archived.
            out << *sample.m_colorSpecification << sample.m_name;
        });
    }

    static void read(Unarchiver& in, Sample& sample)
    {
        // The version is tested before any field is extracted: a stored 2 throws here, while a
        // stored 3 goes on to the fields.
        in.readRecord(version, [&](std::int32_t storedVersion) {
            if (storedVersion < version)
                throw ArchiveErrorOf<std::runtime_error>(
                    "Breaking change prevents deserialization of Sampel version 2 or below.");
            in >> sample.m_geometry;
            in.readHeldByValue(sample.m_value);
            // Read into a local because the sample holds a pointer to a const specification, which
            // cannot be filled in place.
            ColorSpecification specification;
            in >> specification >> sample.m_name;
            // get_if yields null unless the specification holds its first alternative, so the
            // ascending order is required of wavelengths only. The pointer refers into the local
            // and must not be used after the move below.
            if (const auto* wavelengths = std::get_if<0>(&specification))
                requireAscendingWavelengths(
                    wavelengths->data(), static_cast<std::size_t>(wavelengths->size()), "Sample");
            // Installs a new object rather than changing the old one, so any other holder of the
            // previous specification keeps it unchanged.
            sample.m_colorSpecification
                = std::make_shared<const ColorSpecification>(std::move(specification));
        });
        // Runs once the whole record is read, since it compares three fields with each other. If
        // it throws, the sample already holds the values read and must be discarded.
        requireConsistentValue(sample);
    }

    /// The pixel access of samples trusts the image to fit the geometry and
    /// the colour specification; a stream is not trusted to.
    static void requireConsistentValue(const Sample& sample)
    {
        const ov::Image<float>& value = sample.m_value;
        // Geometry and specification are both dereferenced in this function, so it may be called
        // only when both pointers are set.
        const Geometry& geometry = *sample.m_geometry;
        // Columns go with width and rows with height: a geometry of 4 columns and 3 rows accepts a
        // 4 x 3 image and refuses a 3 x 4 one, although the pixel counts are equal.
        if (geometry.getColumns() != value.getWidth() || geometry.getRows() != value.getHeight())
            throw ArchiveErrorOf<std::invalid_argument>("Sample image of "
                + sizeText(value.getWidth(), value.getHeight())
                + " pixels does not match its geometry of "
                + sizeText(geometry.getColumns(), geometry.getRows()) + " pixels.");
        // The specification decides the channel count: if it gives 31, an image of 31 channels and
        // depth 1 passes, while 1 channel and depth 31 is refused.
        const std::size_t channels = getNumberOfChannels(*sample.m_colorSpecification);
        if (value.getChannels() != channels || value.getDepth() != 1)
            throw ArchiveErrorOf<std::invalid_argument>("Sample image of depth "
                + std::to_string(value.getDepth()) + " with " + std::to_string(value.getChannels())
                + " channels does not match its colour specification of depth 1 with "
                + std::to_string(channels) + " channels.");
    }
};

// The sample classes add no field to the Sample record.
template <> struct Record<ReflectanceSample> : FrameAroundBase<ReflectanceSample, Sample> {
};
// Nested like the reflectance record: a version 1 frame whose body is the Sample record with its
// own version 3. A new Sample layout thus raises the inner number only.
template <> struct Record<TransmittanceSample> : FrameAroundBase<TransmittanceSample, Sample> {
};
template <> struct Record<GlossSample> : FrameAroundBase<GlossSample, Sample> {
};

/// Version 1: the name, the date and time, the correction mode (a marker
/// word 0, then the mode; a reader that finds another marker takes mode 0).
template <> struct Record<metadata::PrincipalMetadata> {
    static constexpr std::int32_t version = 1;

    static void write(Archiver& out, const metadata::PrincipalMetadata& metadata)
    {
        out.writeRecord(version, [&] {
            out << metadata.getName() << metadata.getDateTime() << metadata.getCorrectionMode();
        });
    }
    static void read(Unarchiver& in, metadata::PrincipalMetadata& metadata)
    {
        in.readRecord(version, [&](std::int32_t) {
            std::wstring name;
            metadata::DateTime dateTime;
            // The three locals are filled before any setter runs, so an extraction that throws
            // leaves the metadata as it was.
            SpectralCorrectionMode mode = SpectralCorrectionMode::None;
            in >> name >> dateTime >> mode;
            metadata.setName(name);
            metadata.setDateTime(dateTime);
            metadata.setCorrectionMode(mode);
        });
    }
};

/// Version 2: the empty AnyMeasurement part, the identifier, the
/// instrument, the principal metadata, the samples in order. Version 1 held
/// the date and time alone where the metadata is now; the name was the
/// identifier. The extended metadata is not archived.
template <> struct Record<Measurement> {
    static constexpr std::int32_t version = 2;
    // Kept apart from the current version so that raising that one does not move the threshold: a
    // stored 2 must still take the metadata branch in read.
    static constexpr std::int32_t versionWithPrincipalMetadata = 2;

    static void write(Archiver& out, const Measurement& measurement)
    {
        out.writeRecord(version, [&] {
            writeEmptyPart(out);
            out << measurement.m_identifier << measurement.m_instrument;
            // The metadata goes out as a complete record with its own version, independent of the
            // measurement's.
            writeRecordOf(out, measurement.m_principalMetadata);
            out << measurement.m_samples;
        });
    }

    static void read(Unarchiver& in, Measurement& measurement)
    {
        in.readRecord(version, [&](std::int32_t storedVersion) {
            readEmptyPart(in);
            in >> measurement.m_identifier >> measurement.m_instrument;
            // A stored 2 reads the full metadata record; a stored 1 finds only a date and time at
            // this place. Both branches must end exactly where the samples begin.
            if (storedVersion >= versionWithPrincipalMetadata) {
                readRecordOf(in, measurement.m_principalMetadata);
            } else {
                metadata::DateTime dateTime;
                in >> dateTime;
                // Relies on the identifier having been read above. The correction mode is not set
                // in this branch and stays as the object had it.
                measurement.m_principalMetadata.setName(measurement.m_identifier);
                measurement.m_principalMetadata.setDateTime(dateTime);
            }
            in >> measurement.m_samples;
        });
    }
};

} // namespace ov::measurement::archive

namespace ov::serialization {

using ov::measurement::GlossSample;
using ov::measurement::Measurement;
using ov::measurement::ReflectanceSample;
using ov::measurement::TransmittanceSample;
using ov::measurement::archive::readRecordOf;
using ov::measurement::archive::writeRecordOf;

Archiver& operator<<(Archiver& out, const ReflectanceSample& sample)
{
    return writeRecordOf(out, sample);
}
Unarchiver& operator>>(Unarchiver& in, ReflectanceSample& sample)
{
    return readRecordOf(in, sample);
}
Archiver& operator<<(Archiver& out, const TransmittanceSample& sample)
{
    return writeRecordOf(out, sample);
}
Unarchiver& operator>>(Unarchiver& in, TransmittanceSample& sample)
{
    return readRecordOf(in, sample);
}
Archiver& operator<<(Archiver& out, const GlossSample& sample)
{
    return writeRecordOf(out, sample);
}
Unarchiver& operator>>(Unarchiver& in, GlossSample& sample)
{
    return readRecordOf(in, sample);
}
Archiver& operator<<(Archiver& out, const Measurement& measurement)
{
    return writeRecordOf(out, measurement);
}
Unarchiver& operator>>(Unarchiver& in, Measurement& measurement)
{
    return readRecordOf(in, measurement);
}

} // namespace ov::serialization

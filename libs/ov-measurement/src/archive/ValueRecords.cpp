/*
 * Writes and reads float vectors, spectra, time points and float images as versioned records. Each
 * writer nests its records and orders its fields exactly as the matching reader takes them back,
 * so a change on one side must be mirrored on the other. Vectors and spectra share one float
 * vector record. The readers check stored sizes for overflow before asking for the raw elements,
 * and report bad input by throwing.
 */
#include <ov/measurement/archive/ValueRecords.h>

#include "archive/AscendingWavelengths.h"
#include "archive/CheckedProduct.h"

#include <ov/color/SpectrumMaps.h>
#include <ov/image/Image.h>
#include <ov/serialization/Exceptions.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ov::serialization {

using ov::measurement::archive::checkedProduct;

namespace {

// The float vector record, shared by Eigen vectors and the plain storage of
// spectra.
void writeFloatVector(Archiver& out, const float* elements, std::uint64_t count)
{
    // The column count is fixed at 1, because the record stores a matrix shape; the reader
    // multiplies both numbers to learn how many elements follow.
    out.writeRecord(recordVersion::floatVector, [&] {
        out << count << std::uint64_t { 1 };
        out.writeRawBuffer(elements, count);
    });
}

std::vector<float> readFloatVector(Unarchiver& in)
{
    // Filled inside the record callback, which returns nothing itself, and handed out once the
    // record has been read to its end.
    std::vector<float> vector;
    in.readRecord(recordVersion::floatVector, [&](std::int32_t) {
        std::uint64_t rows = 0;
        std::uint64_t columns = 0;
        in >> rows >> columns;
        const auto count = checkedProduct({ rows, columns });
        // The rows need a test of their own because zero columns make the product 0 however large
        // the rows are. Without it such a count would pass the product test.
        if (!count || *count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            || rows > static_cast<std::uint64_t>(std::numeric_limits<Eigen::Index>::max()))
            throw ArchiveSizeOverflow("Vector dimensions " + std::to_string(rows) + " x "
                + std::to_string(columns) + " exceed the largest element count.");
        std::vector<float> buffer;
        in.readRawBuffer(buffer, *count);
        // Only the first column is kept. A stream without enough elements
        // for it (no storage, or no columns) has no vector to give.
        if (buffer.size() < rows)
            throw ArchiveErrorOf<std::invalid_argument>("Unexpected data size "
                + std::to_string(buffer.size()) + " for raw buffer of float'. Expected "
                + std::to_string(rows) + ".");
        // A stored 3 x 2 matrix has 6 elements, of which the first 3 stay. A 0 x 0 one passes the
        // size test above and gives an empty vector, while 5 x 0 is refused there.
        buffer.resize(rows);
        vector = std::move(buffer);
    });
    return vector;
}

} // namespace

Archiver& operator<<(Archiver& out, const ov::VectorXf& vector)
{
    writeFloatVector(out, vector.data(), static_cast<std::uint64_t>(vector.size()));
    return out;
}

Unarchiver& operator>>(Unarchiver& in, ov::VectorXf& vector)
{
    const std::vector<float> elements = readFloatVector(in);
    // The target is assigned only after the whole record was read, so an exception leaves the
    // caller's vector as it was.
    vector = ov::asEigen(elements);
    return in;
}

Archiver& operator<<(Archiver& out, const ov::Spectrum& spectrum)
{
    return out.writeRecord(recordVersion::spectrum, [&] {
        // Two complete float vector records lie inside the spectrum record, wavelengths first.
        // Each carries its own count.
        writeFloatVector(out, spectrum.wavelengths.data(), spectrum.wavelengths.size());
        writeFloatVector(out, spectrum.values.data(), spectrum.values.size());
    });
}

Unarchiver& operator>>(Unarchiver& in, ov::Spectrum& spectrum)
{
    return in.readRecord(recordVersion::spectrum, [&](std::int32_t) {
        spectrum.wavelengths = readFloatVector(in);
        // The order is checked before the values are read, so unordered wavelengths end the
        // reading here. Both members are filled in place, not through a temporary spectrum.
        ov::measurement::archive::requireAscendingWavelengths(
            spectrum.wavelengths.data(), spectrum.wavelengths.size(), "Spectrum");
        spectrum.values = readFloatVector(in);
    });
}

Archiver& operator<<(Archiver& out, const TimePoint& time)
{
    // The count is in the clock's own tick unit, which is not stored. The cast fixes the width to
    // 64 bits on every platform.
    return out.writeRecord(recordVersion::timePoint,
        [&] { out << static_cast<std::int64_t>(time.time_since_epoch().count()); });
}

Unarchiver& operator>>(Unarchiver& in, TimePoint& time)
{
    return in.readRecord(recordVersion::timePoint, [&](std::int32_t) {
        std::int64_t ticks = 0;
        in >> ticks;
        time = TimePoint(TimePoint::duration(ticks));
    });
}

Archiver& operator<<(Archiver& out, const ov::Image<float>& image)
{
    const ov::ImageDimensions& dimensions = image.getDimensions();
    return out.writeRecord(recordVersion::image, [&] {
        out.writeRecord(recordVersion::imageBase, [&] {
            out.writeRecord(recordVersion::imageDimensions, [&] {
                // Width and height go out as one 64-bit pair, depth and channels as separate
                // numbers after it. The reader extracts the same types in the same order.
                out << ov::SizeT<std::uint64_t> { dimensions.width, dimensions.height };
                out << dimensions.depth << dimensions.channels;
            });
        });
        out.writeRawBuffer(image.getData(), image.getElementCount());
    });
}

Unarchiver& operator>>(Unarchiver& in, ov::Image<float>& image)
{
    return in.readRecord(recordVersion::image, [&](std::int32_t) {
        ov::SizeT<std::uint64_t> size;
        ov::ImageDimensions dimensions;
        in.readRecord(recordVersion::imageBase, [&](std::int32_t) {
            in.readRecord(recordVersion::imageDimensions,
                [&](std::int32_t) { in >> size >> dimensions.depth >> dimensions.channels; });
        });
        dimensions.width = size.width;
        dimensions.height = size.height;
        // All four factors count: 400 x 320 with depth 1 and 3 channels means 384000 floats. An
        // overflowing product gives no count and is refused before the image is touched.
        const auto count = checkedProduct(
            { dimensions.width, dimensions.height, dimensions.depth, dimensions.channels });
        if (!count)
            throw ArchiveErrorOf<std::invalid_argument>("Image dimensions "
                + std::to_string(dimensions.width) + " x " + std::to_string(dimensions.height)
                + " x " + std::to_string(dimensions.depth) + " x "
                + std::to_string(dimensions.channels) + " exceed the largest element count.");
        // The callback resizes the image and hands out its storage as the destination, so no
        // intermediate vector is needed.
        const bool hasData = in.readRawBuffer<float>(*count, [&](std::size_t) {
            image.resizeForOverwrite(dimensions);
            return image.getData();
        });
        // Without stored elements the image is emptied, so that its earlier pixels do not pass for
        // the archived ones.
        if (!hasData)
            image.clear();
    });
}

} // namespace ov::serialization

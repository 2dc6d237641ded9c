#include <ov/measurement/archive/ValueRecords.h>

#include "archive/CheckedProduct.h"

#include <ov/image/Image.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov::serialization {

using ov::measurement::archive::checkedProduct;

Archiver& operator<<(Archiver& out, const ov::VectorXf& vector)
{
    return out.writeRecord(1, [&] {
        out << static_cast<std::uint64_t>(vector.size()) << std::uint64_t { 1 };
        out.writeRawBuffer(vector.data(), static_cast<std::uint64_t>(vector.size()));
    });
}

Unarchiver& operator>>(Unarchiver& in, ov::VectorXf& vector)
{
    return in.readRecord(1, [&](std::int32_t) {
        std::uint64_t rows = 0;
        std::uint64_t columns = 0;
        in >> rows >> columns;
        const auto count = checkedProduct({ rows, columns });
        if (!count || *count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            || rows > static_cast<std::uint64_t>(std::numeric_limits<Eigen::Index>::max()))
            throw std::bad_alloc();
        std::vector<float> buffer;
        in.readRawBuffer(buffer, *count);
        // Only the first column is kept. A stream without enough elements
        // for it (no storage, or no columns) has no vector to give.
        if (buffer.size() < rows)
            throw std::invalid_argument("Unexpected data size " + std::to_string(buffer.size())
                + " for raw buffer of float'. Expected " + std::to_string(rows) + ".");
        vector.resize(static_cast<Eigen::Index>(rows));
        std::copy_n(buffer.begin(), rows, vector.data());
    });
}

Archiver& operator<<(Archiver& out, const ov::Spectrum& spectrum)
{
    return out.writeRecord(1, [&] { out << spectrum.wavelengths << spectrum.values; });
}

Unarchiver& operator>>(Unarchiver& in, ov::Spectrum& spectrum)
{
    return in.readRecord(1, [&](std::int32_t) { in >> spectrum.wavelengths >> spectrum.values; });
}

Archiver& operator<<(Archiver& out, const TimePoint& time)
{
    return out.writeRecord(
        0, [&] { out << static_cast<std::int64_t>(time.time_since_epoch().count()); });
}

Unarchiver& operator>>(Unarchiver& in, TimePoint& time)
{
    return in.readRecord(0, [&](std::int32_t) {
        std::int64_t ticks = 0;
        in >> ticks;
        time = TimePoint(TimePoint::duration(ticks));
    });
}

Archiver& operator<<(Archiver& out, const ov::Image<float>& image)
{
    const ov::ImageDimensions& dimensions = image.getDimensions();
    return out.writeRecord(1, [&] {
        out.writeRecord(1, [&] {
            out.writeRecord(1, [&] {
                out << ov::SizeT<std::uint64_t> { dimensions.width, dimensions.height };
                out << dimensions.depth << dimensions.channels;
            });
        });
        out.writeRawBuffer(image.getData(), image.getElementCount());
    });
}

Unarchiver& operator>>(Unarchiver& in, ov::Image<float>& image)
{
    return in.readRecord(1, [&](std::int32_t) {
        ov::SizeT<std::uint64_t> size;
        ov::ImageDimensions dimensions;
        in.readRecord(1, [&](std::int32_t) {
            in.readRecord(
                1, [&](std::int32_t) { in >> size >> dimensions.depth >> dimensions.channels; });
        });
        dimensions.width = size.width;
        dimensions.height = size.height;
        const auto count = checkedProduct(
            { dimensions.width, dimensions.height, dimensions.depth, dimensions.channels });
        if (!count)
            throw std::invalid_argument("Image dimensions " + std::to_string(dimensions.width)
                + " x " + std::to_string(dimensions.height) + " x "
                + std::to_string(dimensions.depth) + " x " + std::to_string(dimensions.channels)
                + " exceed the largest element count.");
        const bool hasData = in.readRawBuffer<float>(*count, [&](std::size_t) {
            image.resizeForOverwrite(dimensions);
            return image.getData();
        });
        if (!hasData)
            image.clear();
    });
}

} // namespace ov::serialization

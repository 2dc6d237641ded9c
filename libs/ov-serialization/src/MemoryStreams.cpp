/*
 * Connects the archive classes to memory: a sink appends to a vector, a source consumes a span
 * from the front. Both only refer to the caller's bytes, which must outlive them.
 */
#include <ov/serialization/MemoryStreams.h>

#include <ov/serialization/Exceptions.h>

#include "StreamingCopy.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace ov::serialization {

Archiver::Sink appendingTo(std::vector<std::uint8_t>& bytes)
{
    return [&bytes](const void* data, std::size_t byteCount) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + byteCount);
    };
}

Unarchiver::Source readingFrom(std::span<const std::uint8_t> bytes)
{
    // The position lives on the heap so copies of the source share it.
    auto position = std::make_shared<std::size_t>(0);
    return [bytes, position](void* destination, std::size_t byteCount) {
        // Cannot wrap, as the position advances only by requests that fit. At 8 of 10 bytes,
        // asking for 3 throws and leaves it at 8.
        const std::size_t left = bytes.size() - *position;
        if (byteCount > left)
            throw ArchiveErrorOf<std::underflow_error>(
                "Unexpected end of the byte stream: " + std::to_string(byteCount)
                + " bytes requested, " + std::to_string(left) + " left.");
        // The destination of an empty request may be null, as with an empty container.
        if (byteCount == 0)
            return;
        copyBytes(destination, bytes.data() + *position, byteCount);
        *position += byteCount;
    };
}

} // namespace ov::serialization

#pragma once

#include <ov/serialization/MemoryStreams.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ov::serialization::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::initializer_list<int> values)
{
    Bytes result;
    for (const int value : values)
        result.push_back(static_cast<std::uint8_t>(value));
    return result;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes result;
    for (const Bytes& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

/// The little-endian bytes of a u64, as the stream stores counts.
inline Bytes u64(std::uint64_t value)
{
    Bytes result;
    for (int i = 0; i < 8; ++i)
        result.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return result;
}

inline Bytes u32(std::uint32_t value)
{
    Bytes result;
    for (int i = 0; i < 4; ++i)
        result.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return result;
}

/// The bytes of a double, built from its IEEE 754 bit pattern.
inline Bytes f64(double value)
{
    return u64(std::bit_cast<std::uint64_t>(value));
}

/// The bytes that `write(archiver)` produces.
template <typename Write>
Bytes archived(Write&& write)
{
    Bytes result;
    Archiver archiver(nullptr, appendingTo(result));
    write(archiver);
    EXPECT_EQ(archiver.getBytesWritten(), result.size());
    return result;
}

/// A reader over `data`, limited to its size unless told otherwise.
inline Unarchiver readerOf(const Bytes& data, std::int64_t byteLimit)
{
    return Unarchiver(nullptr, readingFrom(data), byteLimit);
}

inline Unarchiver readerOf(const Bytes& data)
{
    return readerOf(data, static_cast<std::int64_t>(data.size()));
}

// The reader only refers to the bytes: they must outlive it.
Unarchiver readerOf(const Bytes&& data, std::int64_t byteLimit) = delete;
Unarchiver readerOf(const Bytes&& data) = delete;

/// Writes `value`, reads it back from exactly those bytes, and checks that
/// the reader consumed all of them.
template <typename T>
T roundTrip(const T& value)
{
    const Bytes data = archived([&](Archiver& out) { out << value; });
    Unarchiver in = readerOf(data);
    T result{};
    in >> result;
    EXPECT_EQ(in.getBytesRead(), data.size());
    EXPECT_EQ(in.getByteLimit(), 0);
    return result;
}

/// Runs `action`, expecting an exception of type E with exactly `message`.
template <typename E, typename Action>
void expectThrowWithMessage(Action&& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "expected an exception: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

} // namespace ov::serialization::testing

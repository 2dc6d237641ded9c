/*
 * Builds expected byte sequences by hand and runs archivers and unarchivers over memory, so that
 * tests can compare stored data byte for byte. The small builders return separate vectors that
 * concat joins into larger layouts, while archived and readerOf connect a strategy to such a
 * vector for writing and reading.
 */
#pragma once

#include <ov/serialization/Archiver.h>
#include <ov/serialization/ArchivingStrategy.h>
#include <ov/serialization/MemoryStreams.h>
#include <ov/serialization/Unarchiver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ov::measurement::archive::testing {

using Bytes = std::vector<std::uint8_t>;

// Takes int so that callers can list plain literals; a value above 255 would keep its low eight
// bits.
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

/// Little-endian bytes of the value, as the stream stores it.
template <typename T>
Bytes le(T value)
{
    Bytes result(sizeof(T));
    // Copies the value as it lies in memory, so the order is little-endian on a little-endian
    // machine.
    const auto bits = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
    std::copy(bits.begin(), bits.end(), result.begin());
    return result;
}
inline Bytes u64(std::uint64_t value) { return le(value); }
inline Bytes u32(std::uint32_t value) { return le(value); }
inline Bytes f64(double value) { return le(value); }
inline Bytes f32(float value) { return le(value); }

/// A record frame around `body`.
inline Bytes record(std::int32_t version, const Bytes& body)
{
    // The count comes last and covers the body alone. An eight-byte body thus gives 4 + 8 + 4 = 16
    // bytes.
    return concat({le(version), body, u32(static_cast<std::uint32_t>(body.size()))});
}

/// A wide string of ASCII text: its length, then UTF-16LE units.
inline Bytes wideText(const std::string& text)
{
    // One char becomes one unit, so "ab" is the length 2 in eight bytes, then 61 00 62 00.
    Bytes result = u64(text.size());
    for (const char c : text)
        result.insert(result.end(), {static_cast<std::uint8_t>(c), 0});
    return result;
}

/// The bytes that `write(archiver)` produces with `strategy`.
template <typename Write>
Bytes archived(const std::shared_ptr<const ov::serialization::ArchivingStrategy>& strategy, Write&& write)
{
    Bytes result;
    ov::serialization::Archiver archiver(strategy, ov::serialization::appendingTo(result));
    write(archiver);
    return result;
}

/// A reader limited to exactly `data`, which must outlive it.
inline ov::serialization::Unarchiver readerOf(const std::shared_ptr<const ov::serialization::ArchivingStrategy>& strategy,
                                              const Bytes& data)
{
    return ov::serialization::Unarchiver(strategy, ov::serialization::readingFrom(data),
                                         static_cast<std::int64_t>(data.size()));
}
// Deleted so that passing a temporary does not compile; the reader would otherwise refer to bytes
// already destroyed.
ov::serialization::Unarchiver readerOf(const std::shared_ptr<const ov::serialization::ArchivingStrategy>&,
                                       const Bytes&&) = delete;

/// Runs `action`, expecting an exception of type E with exactly `message`.
template <typename E, typename Action>
void expectThrowWithMessage(Action&& action, const std::string& message)
{
    try {
        action();
        // Reached when the action returns normally. An exception of a type other than E is not
        // caught here and passes on to the caller.
        ADD_FAILURE() << "expected an exception: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

} // namespace ov::measurement::archive::testing

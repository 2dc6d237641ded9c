#pragma once

#include <ov/base/Demangle.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/ArchivingStrategy.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/MemoryStreams.h>
#include <ov/serialization/Unarchiver.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

/// Byte builders and stream helpers for tests of archived data: the tests of
/// the stream itself and of every library that stores records in it.
namespace ov::serialization::testing {

using Bytes = std::vector<std::uint8_t>;
using StrategyPtr = std::shared_ptr<const ArchivingStrategy>;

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

/// Little-endian bytes of the value, as the stream stores it; floating-point
/// values by their IEEE 754 bit pattern.
template <typename T> Bytes le(T value)
{
    static_assert(sizeof(T) <= sizeof(std::uint64_t) && std::has_single_bit(sizeof(T)));
    using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
            std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    const auto bits = static_cast<std::uint64_t>(std::bit_cast<Bits>(value));
    Bytes result;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        result.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return result;
}
inline Bytes u64(std::uint64_t value)
{
    return le(value);
}
inline Bytes u32(std::uint32_t value)
{
    return le(value);
}
inline Bytes f64(double value)
{
    return le(value);
}
inline Bytes f32(float value)
{
    return le(value);
}

/// A record frame around `body`.
inline Bytes record(std::int32_t version, const Bytes& body)
{
    return concat({ le(version), body, u32(static_cast<std::uint32_t>(body.size())) });
}

/// A wide string of ASCII text: its length, then UTF-16LE units.
inline Bytes wideText(const std::string& text)
{
    Bytes result = u64(text.size());
    for (const char c : text)
        result.insert(result.end(), { static_cast<std::uint8_t>(c), 0 });
    return result;
}

/// The bytes that `write(archiver)` produces with `strategy`.
template <typename Write> Bytes archived(const StrategyPtr& strategy, Write&& write)
{
    Bytes result;
    Archiver archiver(strategy, appendingTo(result));
    write(archiver);
    EXPECT_EQ(archiver.getBytesWritten(), result.size());
    return result;
}

/// The bytes that `write(archiver)` produces without a strategy.
template <typename Write> Bytes archived(Write&& write)
{
    return archived(nullptr, std::forward<Write>(write));
}

/// A reader over `data`, limited to `byteLimit`; `data` must outlive it.
inline Unarchiver readerOf(const StrategyPtr& strategy, const Bytes& data, std::int64_t byteLimit)
{
    return Unarchiver(strategy, readingFrom(data), byteLimit);
}

/// A reader limited to exactly `data`.
inline Unarchiver readerOf(const StrategyPtr& strategy, const Bytes& data)
{
    return readerOf(strategy, data, static_cast<std::int64_t>(data.size()));
}

inline Unarchiver readerOf(const Bytes& data, std::int64_t byteLimit)
{
    return readerOf(nullptr, data, byteLimit);
}

inline Unarchiver readerOf(const Bytes& data)
{
    return readerOf(nullptr, data);
}

// The reader only refers to the bytes: they must outlive it.
Unarchiver readerOf(const StrategyPtr&, const Bytes&&, std::int64_t) = delete;
Unarchiver readerOf(const StrategyPtr&, const Bytes&&) = delete;
Unarchiver readerOf(const Bytes&&, std::int64_t) = delete;
Unarchiver readerOf(const Bytes&&) = delete;

/// Writes `value` without a strategy, reads it back from exactly those bytes,
/// and checks that the reader consumed all of them.
template <typename T> T roundTrip(const T& value)
{
    const Bytes data = archived([&](Archiver& out) { out << value; });
    Unarchiver in = readerOf(data);
    T result {};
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

/// Runs `action`, expecting an archive error that is also a `Std`, with
/// exactly `message` unless it is empty. Any other exception fails the test
/// and names its type.
template <typename Std, typename Action>
void expectArchiveError(Action&& action, const std::string& message = {})
{
    try {
        action();
        ADD_FAILURE() << "expected an archive error: " << message;
    } catch (const ArchiveError& e) {
        EXPECT_NE(dynamic_cast<const Std*>(&e), nullptr)
            << ov::demangle(typeid(e)) << " is no " << ov::typeName<Std>() << ": " << e.what();
        if (!message.empty()) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an archive error: " << ov::demangle(typeid(e)) << ": " << e.what();
    }
}

/// Runs `action`, which reads damaged data: it may succeed, and when it
/// fails it must fail with an archive error. Returns whether it failed.
template <typename Action> bool failsOnlyAsArchiveError(Action&& action)
{
    try {
        action();
        return false;
    } catch (const ArchiveError&) {
        return true;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an archive error: " << ov::demangle(typeid(e)) << ": " << e.what();
        return true;
    }
}

} // namespace ov::serialization::testing

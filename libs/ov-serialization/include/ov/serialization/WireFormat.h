#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

/// Sizes of the values in the archive byte stream. The stream stores values
/// as their little-endian in-memory bytes, so the byte copies below are only
/// valid on a little-endian machine.
namespace ov::serialization::wire {

static_assert(std::endian::native == std::endian::little,
    "the archive stream copies values as little-endian memory");

template <typename T>
inline constexpr bool isCharacter
    = std::is_same_v<T,
          char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

/// Bytes of one value of T in the stream; 0 for types the stream has no
/// primitive encoding for.
template <typename T> consteval std::size_t sizeOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (std::is_same_v<T, char16_t>)
        return 2; // a UTF-16 code unit of a wide string
    else if constexpr (std::is_same_v<T, float>)
        return 4;
    else if constexpr (std::is_same_v<T, double>)
        return 8;
    else if constexpr (
        std::is_integral_v<
            T> && !isCharacter<T> && std::numeric_limits<T>::digits + std::is_signed_v<T> == 32)
        return 4;
    else if constexpr (
        std::is_integral_v<
            T> && !isCharacter<T> && std::numeric_limits<T>::digits + std::is_signed_v<T> == 64)
        return 8;
    else
        return 0;
}

/// bool, 32- and 64-bit integers (signed or not, size_t included), float and
/// double: the values written as their own bytes.
template <typename T>
concept Primitive = (sizeOf<T>() != 0 && !std::is_same_v<T, char16_t>);

/// Element types of bulk payloads copied as memory (raw buffers, UTF-16).
template <typename T>
concept BulkElement = (sizeOf<T>() != 0 && !std::is_same_v<T, bool> && sizeof(T) == sizeOf<T>());

/// Record frame fields and container headers.
using Count = std::uint64_t; ///< counts, lengths, variant and type indices
using RecordVersion = std::int32_t; ///< first field of a record
using RecordByteCount = std::uint32_t; ///< last field of a record

/// count x elementSize, or the largest value when that overflows (no stream
/// can hold so many bytes, so the byte limit refuses it).
constexpr std::uint64_t saturatingByteCount(std::uint64_t count, std::size_t elementSize)
{
    if (elementSize != 0 && count > std::numeric_limits<std::uint64_t>::max() / elementSize)
        return std::numeric_limits<std::uint64_t>::max();
    return count * elementSize;
}

} // namespace ov::serialization::wire

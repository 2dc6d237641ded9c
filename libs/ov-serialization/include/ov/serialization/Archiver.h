#pragma once

#include <ov/serialization/Export.h>
#include <ov/serialization/WireFormat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ov::serialization {

class ArchivingStrategy;

/// Writes values to an archive byte stream: no header, no padding, every
/// value in its fixed little-endian encoding, in exactly the order of the
/// calls. Archived classes add `operator<<(Archiver&, const T&)` in their own
/// namespace or in ov::serialization; containers find them by lookup.
///
/// One stream, one thread. Nothing is buffered: every byte goes straight to
/// the sink, and exceptions of the sink pass through unchanged.
class OV_SERIALIZATION_EXPORT Archiver {
public:
    /// Receives every byte of the stream in order; accepts all of it or
    /// throws. Also called with a byte count of 0.
    using Sink = std::function<void(const void* data, std::size_t byteCount)>;

    Archiver(std::shared_ptr<const ArchivingStrategy> strategy, Sink sink)
        : m_strategy(std::move(strategy))
        , m_sink(std::move(sink))
    {
    }

    /// The strategy consulted for every object held through a pointer.
    const std::shared_ptr<const ArchivingStrategy>& getStrategy() const noexcept
    {
        return m_strategy;
    }
    /// Bytes handed to the sink so far.
    std::uint64_t getBytesWritten() const noexcept { return m_bytesWritten; }

    /// Hands `byteCount` bytes to the sink. Throws std::bad_function_call
    /// without a sink.
    void writeBytes(const void* data, std::size_t byteCount)
    {
        m_sink(data, byteCount);
        m_bytesWritten += byteCount;
    }

    // --- versioned records: version | body | byte count of the body ---------

    /// Writes the version; returns the stream position where the body starts.
    std::uint64_t writeRecordVersion(std::int32_t version)
    {
        *this << static_cast<wire::RecordVersion>(version);
        return m_bytesWritten;
    }
    /// Writes the body's byte count (modulo 2^32) for a body begun at `start`.
    void writeRecordEnd(std::uint64_t start)
    {
        *this << static_cast<wire::RecordByteCount>(m_bytesWritten - start);
    }
    /// A whole record: the version, whatever `body()` writes, the byte count.
    template <typename Body> Archiver& writeRecord(std::int32_t version, Body&& body)
    {
        const std::uint64_t start = writeRecordVersion(version);
        std::forward<Body>(body)();
        writeRecordEnd(start);
        return *this;
    }

    // --- values ----------------------------------------------------------------

    /// bool as one byte 0/1; 32- and 64-bit integers, float and double as
    /// their 4 or 8 bytes.
    template <wire::Primitive T> Archiver& operator<<(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            const std::uint8_t flag = value ? 1 : 0;
            writeBytes(&flag, wire::sizeOf<bool>());
        } else {
            writeBytes(&value, wire::sizeOf<T>());
        }
        return *this;
    }

    /// u64 length in UTF-16 code units, then the units (UTF-16LE). Characters
    /// above U+FFFF take two units. Throws std::range_error for a character
    /// beyond U+10FFFF.
    Archiver& operator<<(const std::wstring& text);

    /// A plain enumeration: u32 0, then the value as a 32-bit integer.
    template <typename E>
    requires(std::is_enum_v<E> && !std::is_same_v<E, std::byte>) Archiver& operator<<(E value)
    {
        return *this << std::uint32_t { 0 }
                     << static_cast<std::int32_t>(static_cast<std::underlying_type_t<E>>(value));
    }

    /// One byte isEmpty (1 = no value), then the value when there is one.
    template <typename T> Archiver& operator<<(const std::optional<T>& value)
    {
        *this << !value.has_value();
        if (value)
            *this << *value;
        return *this;
    }

    /// u64 count, then each element.
    template <typename T, typename Allocator>
    Archiver& operator<<(const std::vector<T, Allocator>& elements)
    {
        *this << static_cast<wire::Count>(elements.size());
        for (const auto& element : elements)
            *this << static_cast<const T&>(element);
        return *this;
    }

    /// u64 index of the active alternative, then that alternative. Throws
    /// std::bad_variant_access for a valueless variant.
    template <typename... Ts> Archiver& operator<<(const std::variant<Ts...>& value)
    {
        if (value.valueless_by_exception())
            throw std::bad_variant_access();
        *this << static_cast<wire::Count>(value.index());
        std::visit([this](const auto& alternative) { *this << alternative; }, value);
        return *this;
    }

    /// The first member, then the second.
    template <typename A, typename B> Archiver& operator<<(const std::pair<A, B>& value)
    {
        return *this << value.first << value.second;
    }

    /// Nullable owning pointers: see writePointer.
    template <typename S> Archiver& operator<<(const std::shared_ptr<S>& pointer)
    {
        writePointer(pointer.get());
        return *this;
    }
    template <typename S, typename Deleter>
    Archiver& operator<<(const std::unique_ptr<S, Deleter>& pointer)
    {
        writePointer(pointer.get());
        return *this;
    }

    /// A raw element buffer: one byte hasData (1 when `data` is not null);
    /// with data, the u64 element count and, when it is not 0, the elements
    /// as one block.
    template <wire::BulkElement T> void writeRawBuffer(const T* data, std::uint64_t count)
    {
        *this << (data != nullptr);
        if (!data)
            return;
        *this << static_cast<wire::Count>(count);
        if (count != 0)
            writeBytes(data, static_cast<std::size_t>(count) * wire::sizeOf<T>());
    }

    // --- pointers ------------------------------------------------------------

    /// One byte isNull, then the object in pointer form. A pointer that is
    /// never null is written the same way, with isNull always 0.
    template <typename S> void writePointer(const S* object)
    {
        *this << (object == nullptr);
        if (object)
            writePolymorphic(*object);
    }

    /// The object in pointer form: its type index from the strategy, then its
    /// record; an object of exactly its declared type S that no strategy
    /// knows is written in the declared-type form. Throws unknown_type when
    /// neither applies. Defined in PolymorphicPointers.h.
    template <typename S> void writePolymorphic(const S& object);

    /// A member held by value, in pointer form (without isNull flag). Throws
    /// wrong_type when the object is not exactly an S. Defined in
    /// PolymorphicPointers.h.
    template <typename S> void writeHeldByValue(const S& member);

private:
    const ArchivingStrategy& strategyOrNone() const noexcept;

    std::shared_ptr<const ArchivingStrategy> m_strategy;
    Sink m_sink;
    std::uint64_t m_bytesWritten = 0;
};

} // namespace ov::serialization

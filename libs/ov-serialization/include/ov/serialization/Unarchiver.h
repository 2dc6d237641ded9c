#pragma once

#include <ov/base/Demangle.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/Export.h>
#include <ov/serialization/UnarchivingKey.h>
#include <ov/serialization/WireFormat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ov::serialization {

class ArchivingStrategy;
class Unarchiver;

/// How a reader gets a fresh T out of the stream (for vector elements,
/// optional values and variant alternatives): a blank T, built with its
/// UnarchivingKey constructor when it has one, then read in place.
/// Specialise it for types that have no blank state.
template <typename T> struct ValueReader {
    static T read(Unarchiver& in);
};

/// Reads an archive byte stream written by Archiver, value by value in the
/// writer's order. Archived classes add `operator>>(Unarchiver&, T&)` next
/// to their `operator<<`.
///
/// An optional byte limit bounds the stream: no read passes it, and sizes
/// read from the stream are checked against it before anything is
/// allocated. Without a limit, large payloads are read in bounded chunks, so
/// a corrupt size cannot allocate far ahead of the data the source delivers.
///
/// One stream, one thread. Nothing is rolled back after a failure: the
/// counters keep the bytes consumed, a value read in place may be partly
/// read. Exceptions of the source pass through unchanged; every error this
/// reader raises for bad bytes is an ArchiveError (Exceptions.h).
class OV_SERIALIZATION_EXPORT Unarchiver {
public:
    /// Delivers exactly byteCount bytes into destination or throws. Also
    /// called with a byte count of 0.
    using Source = std::function<void(void* destination, std::size_t byteCount)>;

    /// The byte limit meaning "no limit".
    static constexpr std::int64_t noByteLimit = -1;

    /// `byteLimit` is the number of bytes that may be read, or noByteLimit.
    /// Throws std::invalid_argument for other negative limits.
    Unarchiver(std::shared_ptr<const ArchivingStrategy> strategy, Source source,
        std::int64_t byteLimit = noByteLimit);

    /// The strategy consulted for every object held through a pointer.
    const std::shared_ptr<const ArchivingStrategy>& getStrategy() const noexcept
    {
        return m_strategy;
    }
    /// Bytes taken from the source so far.
    std::uint64_t getBytesRead() const noexcept { return m_bytesRead; }
    /// The pass key for the records that fill a blank object through
    /// setters that take one.
    UnarchivingKey getUnarchivingKey() const noexcept { return UnarchivingKey {}; }
    /// Bytes that may still be read, or noByteLimit.
    std::int64_t getByteLimit() const noexcept { return m_byteLimit; }
    bool hasByteLimit() const noexcept { return m_byteLimit != noByteLimit; }

    /// Throws ArchiveErrorOf<std::underflow_error> when reading `byteCount`
    /// bytes would pass the byte limit. Changes nothing.
    void checkReadLimit(std::size_t byteCount) const;
    /// Reads exactly `byteCount` bytes from the source, within the byte limit
    /// (checked before any byte is requested). Throws std::bad_function_call
    /// without a source.
    void readBytes(void* destination, std::size_t byteCount);

    // --- versioned records -------------------------------------------------------

    /// Reads a record's version. Throws wrong_version "Unknown version." when
    /// it is greater than `maxVersion`.
    std::int32_t readRecordVersion(std::int32_t maxVersion)
    {
        wire::RecordVersion version = 0;
        *this >> version;
        if (version > maxVersion)
            throw wrong_version("Unknown version.");
        return version;
    }
    /// Reads a record's byte count and checks it against the bytes consumed
    /// since `start` (the position after the version). Throws wrong_version
    /// when they differ.
    void readRecordEnd(std::uint64_t start)
    {
        const std::uint64_t end = m_bytesRead;
        wire::RecordByteCount byteCount = 0;
        *this >> byteCount;
        if (byteCount != static_cast<wire::RecordByteCount>(end - start))
            throw wrong_version("Serialization failed; errornous version handling?");
    }
    /// A whole record: the version, whatever `body(version)` reads, and the
    /// check of the byte count.
    template <typename Body> Unarchiver& readRecord(std::int32_t maxVersion, Body&& body)
    {
        const std::int32_t version = readRecordVersion(maxVersion);
        const std::uint64_t start = m_bytesRead;
        std::forward<Body>(body)(version);
        readRecordEnd(start);
        return *this;
    }

    // --- values ------------------------------------------------------------------

    /// bool from one byte (any byte but 0 is true); 32- and 64-bit integers,
    /// float and double from their 4 or 8 bytes.
    template <wire::Primitive T> Unarchiver& operator>>(T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            std::uint8_t flag = 0;
            readBytes(&flag, wire::sizeOf<bool>());
            value = flag != 0;
        } else {
            T read {};
            readBytes(&read, wire::sizeOf<T>());
            value = read;
        }
        return *this;
    }

    /// A wide string in UTF-16 code units. Surrogate pairs become one
    /// character; a surrogate without its partner is kept as it is.
    Unarchiver& operator>>(std::wstring& text);

    /// A plain enumeration: a first word other than 0 gives the value 0 and
    /// no second word is read.
    template <typename E>
    requires(std::is_enum_v<E> && !std::is_same_v<E, std::byte>) Unarchiver& operator>>(E& value)
    {
        std::uint32_t form = 0;
        *this >> form;
        if (form != 0) {
            value = E {};
            return *this;
        }
        std::int32_t number = 0;
        *this >> number;
        value = static_cast<E>(static_cast<std::underlying_type_t<E>>(number));
        return *this;
    }

    template <typename T> Unarchiver& operator>>(std::optional<T>& value)
    {
        bool isEmpty = true;
        *this >> isEmpty;
        if (isEmpty)
            value.reset();
        else
            value = ValueReader<T>::read(*this);
        return *this;
    }

    /// No storage is reserved from the stream's count: a corrupt count only
    /// leads to further reads, which end at the byte limit or the source's
    /// end. The target changes once all elements are read.
    template <typename T, typename Allocator>
    Unarchiver& operator>>(std::vector<T, Allocator>& elements)
    {
        wire::Count count = 0;
        *this >> count;
        std::vector<T, Allocator> result;
        for (wire::Count i = 0; i < count; ++i)
            result.push_back(ValueReader<T>::read(*this));
        elements = std::move(result);
        return *this;
    }

    /// Throws ArchiveErrorOf<std::invalid_argument> for an index that names
    /// no alternative.
    template <typename... Ts> Unarchiver& operator>>(std::variant<Ts...>& value)
    {
        wire::Count index = 0;
        *this >> index;
        if (index >= sizeof...(Ts))
            throw ArchiveErrorOf<std::invalid_argument>("Unexpected data type index "
                + std::to_string(index) + " for '" + ov::typeName<std::variant<Ts...>>() + "'");
        readAlternative(value, static_cast<std::size_t>(index), std::index_sequence_for<Ts...> {});
        return *this;
    }

    template <typename A, typename B> Unarchiver& operator>>(std::pair<A, B>& value)
    {
        return *this >> value.first >> value.second;
    }

    /// Nullable owning pointers: see readPointer.
    template <typename S> Unarchiver& operator>>(std::shared_ptr<S>& pointer)
    {
        readPointer(pointer);
        return *this;
    }
    template <typename S, typename Deleter>
    Unarchiver& operator>>(std::unique_ptr<S, Deleter>& pointer)
    {
        readPointer(pointer);
        return *this;
    }

    /// Reads a raw element buffer whose element count the caller already
    /// knows. Returns false when the stream says there is no storage (the
    /// caller then leaves its array empty, whatever it expected). Otherwise
    /// checks the count against the byte limit and `expectedCount`, then
    /// calls `allocate(count)`, which returns storage for count elements of
    /// T, and fills it. Throws ArchiveErrorOf<std::invalid_argument> when the
    /// count differs from `expectedCount`.
    template <wire::BulkElement T, typename Allocate>
    bool readRawBuffer(std::uint64_t expectedCount, Allocate&& allocate)
    {
        bool hasData = false;
        *this >> hasData;
        if (!hasData)
            return false;
        wire::Count count = 0;
        *this >> count;
        const std::uint64_t byteCount = wire::saturatingByteCount(count, wire::sizeOf<T>());
        checkReadLimit(byteCount);
        if (count != expectedCount)
            throw ArchiveErrorOf<std::invalid_argument>("Unexpected data size "
                + std::to_string(count) + " for raw buffer of " + ov::typeName<T>() + "'. Expected "
                + std::to_string(expectedCount) + ".");
        const auto elementCount = static_cast<std::size_t>(count);
        if (count == 0) {
            allocate(elementCount);
        } else if (hasByteLimit() || byteCount <= unlimitedChunkBytes) {
            T* storage = allocate(elementCount);
            readBytes(storage, static_cast<std::size_t>(byteCount));
        } else {
            std::vector<T> staged;
            readBulk(staged, count);
            std::copy_n(staged.data(), elementCount, allocate(elementCount));
        }
        return true;
    }

    /// readRawBuffer into a vector; without storage the vector is released.
    template <wire::BulkElement T>
    bool readRawBuffer(std::vector<T>& buffer, std::uint64_t expectedCount)
    {
        const bool hasData = readRawBuffer<T>(expectedCount, [&buffer](std::size_t count) {
            buffer.assign(count, T(0));
            return buffer.data();
        });
        if (!hasData)
            std::vector<T>().swap(buffer);
        return hasData;
    }

    /// Reads `count` elements of a bulk payload into `target`, replacing its
    /// content. The byte limit is checked for the whole payload first.
    template <typename Container> void readBulk(Container& target, std::uint64_t count)
    {
        using T = typename Container::value_type;
        static_assert(wire::BulkElement<T>);
        constexpr std::size_t elementSize = wire::sizeOf<T>();
        checkReadLimit(wire::saturatingByteCount(count, elementSize));
        // Within a limit the payload is known to be readable; without one the
        // container grows only as fast as the source delivers.
        const std::uint64_t step = hasByteLimit() ? count : unlimitedChunkBytes / elementSize;
        Container result;
        do {
            const std::size_t done = result.size();
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, step));
            result.resize(done + n);
            readBytes(result.data() + done, n * elementSize);
        } while (result.size() < count);
        target = std::move(result);
    }

    // --- pointers ----------------------------------------------------------------

    /// One byte isNull: 1 empties the target, 0 reads the object in pointer
    /// form into it.
    template <typename Pointer> void readPointer(Pointer& target)
    {
        bool isNull = true;
        *this >> isNull;
        if (isNull)
            target = nullptr;
        else
            readPolymorphic(target);
    }

    /// As readPointer, for a target that must never be null. Throws
    /// ArchiveErrorOf<std::invalid_argument> when the stream holds a null
    /// pointer.
    template <typename Pointer> void readNotNullPointer(Pointer& target)
    {
        bool isNull = true;
        *this >> isNull;
        Pointer read {};
        if (!isNull)
            readPolymorphic(read);
        if (!read)
            throw ArchiveErrorOf<std::invalid_argument>(
                "Stream contained nullptr for not_null pointer type");
        target = std::move(read);
    }

    /// The object in pointer form (type index, then its record) for a shared
    /// or unique pointer target: a class registered with the strategy, or
    /// the declared type itself behind the declared-type marker. Throws
    /// unknown_type for an index the strategy does not know and for a
    /// declared-type form that does not fit the declared type (the target is
    /// then null); otherwise the target changes only when the object has been
    /// read completely. Defined in PolymorphicPointers.h.
    template <typename S> void readPolymorphic(std::shared_ptr<S>& target);
    template <typename S, typename Deleter>
    void readPolymorphic(std::unique_ptr<S, Deleter>& target);

    /// A member held by value, stored in pointer form (without isNull flag):
    /// the object read must be exactly an S, and `member` takes over its
    /// content. Throws wrong_type for another class and
    /// ArchiveErrorOf<std::invalid_argument> for a null object. Defined in
    /// PolymorphicPointers.h.
    template <typename S> void readHeldByValue(S& member);

    /// Payloads above this many bytes are read in chunks of this size when
    /// the stream has no byte limit.
    static constexpr std::size_t unlimitedChunkBytes = std::size_t { 1 } << 20;

private:
    template <typename T> friend struct ValueReader;

    const ArchivingStrategy& strategyOrNone() const noexcept;
    template <typename Pointer> void readPointerForm(Pointer& target);

    /// A blank T for the reader to fill.
    template <typename T> static T makeBlank()
    {
        if constexpr (std::is_constructible_v<T, const UnarchivingKey&>)
            return T(UnarchivingKey {});
        else
            return T {};
    }

    template <typename... Ts, std::size_t... Is>
    void readAlternative(std::variant<Ts...>& value, std::size_t index, std::index_sequence<Is...>)
    {
        using Variant = std::variant<Ts...>;
        using Reader = void (*)(Unarchiver&, Variant&);
        static constexpr Reader readers[] = { +[](Unarchiver& in, Variant& target) {
            using Alternative = std::variant_alternative_t<Is, Variant>;
            target.template emplace<Is>(ValueReader<Alternative>::read(in));
        }... };
        readers[index](*this, value);
    }

    std::shared_ptr<const ArchivingStrategy> m_strategy;
    Source m_source;
    std::int64_t m_byteLimit = noByteLimit;
    std::uint64_t m_bytesRead = 0;
};

template <typename T> T ValueReader<T>::read(Unarchiver& in)
{
    T value = Unarchiver::makeBlank<T>();
    in >> value;
    return value;
}

} // namespace ov::serialization

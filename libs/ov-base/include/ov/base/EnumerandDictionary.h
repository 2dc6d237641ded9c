#pragma once

#include <ov/base/Export.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ov {

/// One entry of an enumeration's dictionary. Known entries carry their
/// value 0 ... N-1; an entry made for a text outside the list carries N.
/// Entries never move and are never removed, so pointers to them stay valid
/// for the life of the process.
struct Enumerand {
    std::wstring text;
    std::int32_t value;
};

/// The non-template part of every enumeration dictionary: the text map (which
/// owns every entry), the table of known entries and the reader-writer lock
/// of the map. Lookups by text share the lock and take it exclusively only to
/// insert; the table of known entries never changes after construction and
/// is read without a lock.
class OV_BASE_EXPORT EnumerandDictionaryCore {
public:
    /// Widens the `count` Latin-1 texts and makes them the known entries
    /// 0 ... count-1.
    EnumerandDictionaryCore(const char* const* latin1Texts, std::int32_t count);
    ~EnumerandDictionaryCore();
    EnumerandDictionaryCore(const EnumerandDictionaryCore&) = delete;
    EnumerandDictionaryCore& operator=(const EnumerandDictionaryCore&) = delete;

    /// The entry of exactly this text; a missing text is added as an unknown
    /// entry (value = number of known entries).
    const Enumerand* lookupOrInsert(const std::wstring& text);

    /// The known entry of `value`; the caller has checked 0 <= value < count.
    const Enumerand* knownEnumerand(std::int32_t value) const;

    /// Number of entries of any kind, known and unknown.
    std::size_t size() const;

    /// The one empty text that unset values refer to.
    static const std::wstring& emptyText() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// The dictionary of one enumeration with value type `ValueType` and `N`
/// known values.
template <typename ValueType, std::size_t N>
class EnumerandDictionary : public EnumerandDictionaryCore {
public:
    using value_type = ValueType;
    static constexpr std::int32_t unknownValue = static_cast<std::int32_t>(N);

    explicit EnumerandDictionary(const char* const (&latin1Texts)[N])
        : EnumerandDictionaryCore(latin1Texts, unknownValue)
    {
    }
};

/// Orders two texts by their UTF-16 code units taken as unsigned numbers: a
/// character above U+FFFF compares as its surrogate pair, so it sorts below
/// U+E000 ... U+FFFF. A proper prefix is smaller. Returns <0, 0 or >0.
OV_BASE_EXPORT int compareAsUtf16(const std::wstring& a, const std::wstring& b) noexcept;

} // namespace ov

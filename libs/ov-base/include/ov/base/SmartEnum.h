#pragma once

#include <ov/base/EnumerandDictionary.h>
#include <ov/base/Export.h>
#include <ov/base/StringConversion.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace ov {

/// An enumeration value with one fixed text per known value.
///
/// `Base` declares the enumeration: a plain `value_type` (underlying type
/// std::int32_t) with the values 0 ... N-1 and `static constexpr const char*
/// texts[N]`, their Latin-1 texts in value order:
///
///     struct ColourBase {
///         enum value_type : std::int32_t { Red, Green };
///         static constexpr const char* texts[] = {"Red", "Green"};
///     };
///     using Colour = ov::SmartEnum<ColourBase>;
///
/// A value is unset, one of the known values, or set but unknown: a text
/// outside the list is kept (value N) so it can be shown, compared and
/// written back unchanged. A SmartEnum is one pointer into its enumeration's
/// process-wide dictionary; two values with the same text hold the same
/// pointer. Copying, equality, `value`, `wstring` and the predicates neither
/// lock nor allocate; every member may be used from any thread.
///
/// The dictionary must exist once in the process, though every library that
/// uses an enumeration instantiates it: the template has default visibility
/// and its dictionary lives in a function that is not inline, so the dynamic
/// linker joins the copies. `Base` must therefore be exported too (carry its
/// library's export macro), or the copies stay apart.
template <typename Base> class OV_BASE_EXPORT SmartEnum : public Base {
public:
    using value_type = typename Base::value_type;
    static constexpr std::size_t knownValueCount = std::size(Base::texts);
    using Dictionary = EnumerandDictionary<value_type, knownValueCount>;

    SmartEnum() noexcept = default;
    SmartEnum(std::nullptr_t) noexcept { }
    /// An empty text gives an unset value; any other text the entry of
    /// exactly this text (added as unknown when it is not in the list).
    explicit SmartEnum(const std::wstring& text) { assign(text); }
    /// The known value `v`; a value outside 0 ... N-1 gives unset.
    explicit SmartEnum(value_type v) { assign(v); }

    void assign(const SmartEnum& other) noexcept { m_enumerand = other.m_enumerand; }
    void assign(value_type v)
    {
        const auto index = static_cast<std::int32_t>(v);
        if (static_cast<std::uint32_t>(index)
            > static_cast<std::uint32_t>(Dictionary::unknownValue - 1)) {
            m_enumerand = nullptr;
            return;
        }
        m_enumerand = dictionary().knownEnumerand(index);
    }

    /// The value; N when unset or unknown.
    value_type value() const noexcept
    {
        return static_cast<value_type>(m_enumerand ? m_enumerand->value : Dictionary::unknownValue);
    }
    operator value_type() const noexcept { return value(); }

    /// The text; empty when unset.
    const std::wstring& wstring() const noexcept
    {
        return m_enumerand ? m_enumerand->text : EnumerandDictionaryCore::emptyText();
    }
    operator const std::wstring&() const noexcept { return wstring(); }

    /// The text as plain ASCII, every other character replaced by one '?'.
    std::string string() const
    {
        return m_enumerand ? to_plain_ascii_string(m_enumerand->text, '?') : std::string();
    }

    bool isSet() const noexcept { return m_enumerand != nullptr; }
    bool isKnownValue() const noexcept
    {
        return m_enumerand && m_enumerand->value != Dictionary::unknownValue;
    }
    bool isSetButUnknown() const noexcept
    {
        return m_enumerand && m_enumerand->value == Dictionary::unknownValue;
    }
    void reset() noexcept { m_enumerand = nullptr; }

    /// The known values 0 ... N-1 in ascending order.
    static std::vector<value_type> allKnownValues()
    {
        std::vector<value_type> values;
        values.reserve(knownValueCount);
        for (std::size_t i = 0; i < knownValueCount; ++i)
            values.push_back(static_cast<value_type>(i));
        return values;
    }

    friend bool operator==(const SmartEnum& a, const SmartEnum& b) noexcept
    {
        return a.m_enumerand == b.m_enumerand;
    }
    friend bool operator==(const SmartEnum& a, value_type v) noexcept
    {
        return a.asInt() == static_cast<std::int32_t>(v);
    }
    friend bool operator<(const SmartEnum& a, value_type v) noexcept
    {
        return a.asInt() < static_cast<std::int32_t>(v);
    }
    friend bool operator<=(const SmartEnum& a, value_type v) noexcept
    {
        return a.asInt() <= static_cast<std::int32_t>(v);
    }
    friend bool operator>(const SmartEnum& a, value_type v) noexcept
    {
        return a.asInt() > static_cast<std::int32_t>(v);
    }
    friend bool operator>=(const SmartEnum& a, value_type v) noexcept
    {
        return a.asInt() >= static_cast<std::int32_t>(v);
    }

    /// Known values by value, then unknown values by text (UTF-16 code-unit
    /// order), then unset.
    friend bool operator<(const SmartEnum& a, const SmartEnum& b) noexcept
    {
        if (!a.m_enumerand)
            return false;
        if (!b.m_enumerand)
            return true;
        if (a.isSetButUnknown() && b.isSetButUnknown())
            return compareAsUtf16(a.m_enumerand->text, b.m_enumerand->text) < 0;
        return a.m_enumerand->value < b.m_enumerand->value;
    }
    friend bool operator>(const SmartEnum& a, const SmartEnum& b) noexcept { return b < a; }
    friend bool operator<=(const SmartEnum& a, const SmartEnum& b) noexcept { return !(b < a); }
    friend bool operator>=(const SmartEnum& a, const SmartEnum& b) noexcept { return !(a < b); }

private:
    std::int32_t asInt() const noexcept { return static_cast<std::int32_t>(value()); }

    void assign(const std::wstring& text)
    {
        m_enumerand = text.empty() ? nullptr : dictionary().lookupOrInsert(text);
    }

    static Dictionary& ensureInitialized();

    static Dictionary& dictionary()
    {
        (void)s_builtAtLoad;
        return ensureInitialized();
    }

    // Builds the dictionary while the library that uses the enumeration is
    // loaded, so later lookups never pay for the first construction.
    static inline bool s_builtAtLoad = (ensureInitialized(), true);

    const Enumerand* m_enumerand = nullptr;
};

// Built on first use; the function-local static makes that happen exactly
// once even when threads race, whatever the order in which libraries
// initialise their statics. Defined outside the class so that it is not
// inline: inline functions are hidden in each library, and so would be the
// dictionary.
template <typename Base> typename SmartEnum<Base>::Dictionary& SmartEnum<Base>::ensureInitialized()
{
    static Dictionary instance(Base::texts);
    return instance;
}

} // namespace ov

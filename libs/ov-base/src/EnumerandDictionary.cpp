#include <ov/base/EnumerandDictionary.h>

#include <ov/base/StringConversion.h>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace ov {

namespace {

/// Calls `visit` with each UTF-16 code unit of `c`: a character above U+FFFF
/// gives its surrogate pair, every other character itself.
template <typename Visit> void forEachUtf16Unit(wchar_t c, Visit&& visit)
{
    const auto codePoint = static_cast<std::uint32_t>(c);
    if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
        const std::uint32_t offset = codePoint - 0x10000;
        visit(static_cast<std::uint16_t>(0xD800 + (offset >> 10)));
        visit(static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
        visit(static_cast<std::uint16_t>(codePoint));
    }
}

/// 64-bit FNV-1a over the little-endian bytes of the text's UTF-16 code units.
struct Utf16Fnv1aHash {
    std::size_t operator()(const std::wstring& text) const noexcept
    {
        std::uint64_t hash = 14695981039346656037ull;
        const auto addByte = [&hash](std::uint8_t byte) {
            hash ^= byte;
            hash *= 1099511628211ull;
        };
        for (wchar_t c : text)
            forEachUtf16Unit(c, [&](std::uint16_t unit) {
                addByte(static_cast<std::uint8_t>(unit & 0xFF));
                addByte(static_cast<std::uint8_t>(unit >> 8));
            });
        return static_cast<std::size_t>(hash);
    }
};

/// The UTF-16 code units of a text, one at a time.
class Utf16Units {
public:
    explicit Utf16Units(const std::wstring& text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pendingLow == 0 && m_index == m_text.size(); }

    std::uint16_t next()
    {
        if (m_pendingLow != 0) {
            const std::uint16_t unit = m_pendingLow;
            m_pendingLow = 0;
            return unit;
        }
        std::uint16_t first = 0;
        bool haveFirst = false;
        forEachUtf16Unit(m_text[m_index++], [&](std::uint16_t unit) {
            if (!haveFirst) {
                first = unit;
                haveFirst = true;
            } else {
                m_pendingLow = unit;
            }
        });
        return first;
    }

private:
    const std::wstring& m_text;
    std::size_t m_index = 0;
    std::uint16_t m_pendingLow = 0;
};

} // namespace

struct EnumerandDictionaryCore::Impl {
    // Guards byText only: knownByValue is filled by the constructor and never
    // changes after it.
    mutable std::shared_mutex mutex;
    std::vector<const Enumerand*> knownByValue;
    std::unordered_map<std::wstring, std::unique_ptr<Enumerand>, Utf16Fnv1aHash> byText;
    std::int32_t unknownValue = 0;
};

EnumerandDictionaryCore::EnumerandDictionaryCore(const char* const* latin1Texts, std::int32_t count)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->unknownValue = count;
    m_impl->knownByValue.reserve(static_cast<std::size_t>(count));
    for (std::int32_t value = 0; value < count; ++value) {
        std::wstring text = latin1_to_wstring(latin1Texts[value]);
        auto enumerand = std::make_unique<Enumerand>(Enumerand { text, value });
        m_impl->knownByValue.push_back(enumerand.get());
        m_impl->byText.emplace(std::move(text), std::move(enumerand));
    }
}

EnumerandDictionaryCore::~EnumerandDictionaryCore() = default;

const Enumerand* EnumerandDictionaryCore::lookupOrInsert(const std::wstring& text)
{
    {
        // Almost every look-up finds its text: readers share the lock.
        std::shared_lock readLock(m_impl->mutex);
        if (const auto found = m_impl->byText.find(text); found != m_impl->byText.end())
            return found->second.get();
    }
    std::unique_lock writeLock(m_impl->mutex);
    // Another thread may have inserted the text between the two locks;
    // try_emplace then keeps its entry, so every caller gets the same one.
    auto [entry, inserted] = m_impl->byText.try_emplace(text);
    if (inserted)
        entry->second = std::make_unique<Enumerand>(Enumerand { text, m_impl->unknownValue });
    return entry->second.get();
}

const Enumerand* EnumerandDictionaryCore::knownEnumerand(std::int32_t value) const
{
    return m_impl->knownByValue[static_cast<std::size_t>(value)];
}

std::size_t EnumerandDictionaryCore::size() const
{
    std::shared_lock lock(m_impl->mutex);
    return m_impl->byText.size();
}

const std::wstring& EnumerandDictionaryCore::emptyText() noexcept
{
    static const std::wstring empty;
    return empty;
}

int compareAsUtf16(const std::wstring& a, const std::wstring& b) noexcept
{
    Utf16Units left(a);
    Utf16Units right(b);
    while (!left.atEnd() && !right.atEnd()) {
        const std::uint16_t l = left.next();
        const std::uint16_t r = right.next();
        if (l != r)
            return l < r ? -1 : 1;
    }
    if (left.atEnd() && right.atEnd())
        return 0;
    return left.atEnd() ? -1 : 1;
}

} // namespace ov

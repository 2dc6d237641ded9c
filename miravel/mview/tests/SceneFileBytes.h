#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

namespace MIRAVEL::mview::test {

/// Hand-made scene-file bytes for crafted and truncated input.
class Bytes {
public:
    template <typename T> Bytes& put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_text.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    Bytes& text(const std::string& bytes)
    {
        m_text += bytes;
        return *this;
    }
    /// A string block: u32 length and the bytes.
    Bytes& string(const std::string& bytes)
    {
        put(static_cast<std::uint32_t>(bytes.size()));
        return text(bytes);
    }
    const std::string& str() const { return m_text; }
    std::istringstream stream() const { return std::istringstream(m_text); }

private:
    std::string m_text;
};

} // namespace MIRAVEL::mview::test

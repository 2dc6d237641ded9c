#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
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

/// The text of the runtime error that `function` throws, "no error" when it
/// throws none.
template <typename Function> std::string errorOf(Function&& function)
{
    try {
        function();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace MIRAVEL::mview::test

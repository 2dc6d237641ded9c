#pragma once

#include <lumf/metadata/LumfPropertyValue.h>
#include <lumf/metadata/PropertyValueText.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace lumf {

/// Failures show the alternative and the text form, not the variant's bytes.
inline void PrintTo(const LumfPropertyValue& value, std::ostream* out)
{
    if (value.valueless_by_exception()) {
        *out << "(no alternative)";
        return;
    }
    std::wostringstream text;
    writeValueText(text, value);
    std::string narrow;
    for (const wchar_t c : text.str())
        narrow += c < 128 ? char(c) : '?';
    *out << "alternative " << value.index() << " \"" << narrow << "\"";
}

namespace test {

/// A value left without an alternative: an emplace whose construction throws.
inline LumfPropertyValue valuelessValue()
{
    LumfPropertyValue value;
    const std::size_t half = std::size_t(1) << 40;
    try {
        value.emplace<ShapedFloatArray>(std::vector<std::size_t> { half, half }, nullptr);
    } catch (const std::bad_alloc&) {
    }
    return value;
}

} // namespace test

} // namespace lumf

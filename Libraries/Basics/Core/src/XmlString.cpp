/*
 * Each way hands over to the ov conversions; the compile-time check guarantees that an XMLCh
 * string is a std::u16string.
 */
#include <Libraries/Basics/XmlString.h>

#include <ov/base/StringConversion.h>

#include <type_traits>

namespace Libraries::Basics::XML {

static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library is expected to use char16_t");

XMLString toXMLString(const std::wstring& text)
{
    return ov::to_u16string(text);
}

std::wstring toWString(const XMLCh* text)
{
    // A std::u16string cannot be built from a null pointer.
    if (!text)
        return {};
    return ov::to_wstring(std::u16string(text));
}

} // namespace Libraries::Basics::XML

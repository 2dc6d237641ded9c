#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <string>

namespace Libraries::Basics::XML {

/// The XML library's UTF-16 string.
using XMLString = std::basic_string<XMLCh>;

/// Wide text as the XML library's UTF-16 string (characters above U+FFFF
/// become surrogate pairs). Throws std::range_error "bad conversion" for
/// text that is not Unicode.
XMLString toXMLString(const std::wstring& text);
/// A null-terminated UTF-16 string of the XML library as wide text; null
/// gives an empty text. Throws std::range_error "bad conversion" for a high
/// surrogate without its low one.
std::wstring toWString(const XMLCh* text);

} // namespace Libraries::Basics::XML

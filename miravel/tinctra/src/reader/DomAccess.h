#pragma once

#include <miravel/tinctra/reader/XmlBinding.h>

#include <xercesc/dom/DOMElement.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the two bindings share while unmarshalling: walking the DOM by exact
// element names, reading texts, numbers, kinds and dates, and the error
// that turns a document into ELMX_BAD_CONTENT.

namespace MIRAVEL::tinctra::xmlbind::detail {

using Element = xercesc::DOMElement;

/// Thrown while unmarshalling for content the format does not allow.
struct BadContent { };

/// Parses `reader`'s content and hands the root element to `fill`, which
/// throws BadContent for bad content. The root must be "Tinctra" with the
/// attribute Version = `version`.
elmx_error unmarshalDocument(const c_xml_reader& reader, const wchar_t* version,
    void (*fill)(const Element&, void*), void* target);

bool hasTag(const Element& element, std::u16string_view name);
/// Child elements in document order.
std::vector<const Element*> childElements(const Element& element);
/// The direct children named `name`.
std::vector<const Element*> children(const Element& element, std::u16string_view name);
const Element* firstChild(const Element& element, std::u16string_view name);
const Element& requiredChild(const Element& element, std::u16string_view name);

/// The element's whole text content.
std::wstring text(const Element& element);
std::optional<std::wstring> attribute(const Element& element, std::u16string_view name);
std::wstring requiredAttribute(const Element& element, std::u16string_view name);
std::optional<std::wstring> childText(const Element& element, std::u16string_view name);

/// The whole text (blanks around it allowed) as a number; BadContent otherwise.
double toDouble(const std::wstring& text);
long long toInteger(const std::wstring& text, long long lowest, long long highest);
bool toBoolean(const std::wstring& text);
/// Blank-separated numbers.
std::vector<double> toDoubles(const std::wstring& text);
/// "YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm|-hh:mm]".
c_datetime toDateTime(const std::wstring& text);

using KindTable = std::initializer_list<std::pair<const wchar_t*, int>>;
/// The kind number of `text` in the table; BadContent for any other text.
int toKind(const std::wstring& text, KindTable table);

/// The kind tables both versions share.
extern const KindTable deviceFilterKinds;

} // namespace MIRAVEL::tinctra::xmlbind::detail

#pragma once

#include <initializer_list>
#include <string>

namespace Libraries::Basics {

/// `pattern` with each "%s" replaced by the next argument, in order; a
/// missing argument is inserted as an empty text, so composing a message
/// never fails for lack of one. Numbers are passed as their text.
std::wstring formatMessage(const wchar_t* pattern, std::initializer_list<std::wstring> arguments);

} // namespace Libraries::Basics

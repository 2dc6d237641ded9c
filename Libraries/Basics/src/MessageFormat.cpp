/*
 * Fills message patterns in a single pass, so a "%s" inside an argument is not expanded again.
 */
#include "MessageFormat.h"

namespace Libraries::Basics {

std::wstring formatMessage(const wchar_t* pattern, std::initializer_list<std::wstring> arguments)
{
    std::wstring text;
    auto next = arguments.begin();
    for (const wchar_t* c = pattern; *c; ++c) {
        // A percent sign before another character is copied as it stands; surplus arguments are
        // ignored.
        if (c[0] == L'%' && c[1] == L's') {
            if (next != arguments.end())
                text += *next++;
            ++c;
        } else {
            text.push_back(*c);
        }
    }
    return text;
}

} // namespace Libraries::Basics

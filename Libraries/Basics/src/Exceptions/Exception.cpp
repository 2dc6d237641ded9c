/*
 * Builds the texts of the general exceptions. Constructors put their message together first and
 * pass it to setMessage, which derives the wide and the narrow form together so that they cannot
 * drift apart.
 */
#include <Libraries/Basics/Exceptions/Exception.h>

#include <Libraries/Basics/TextConversion.h>

#include "MessageFormat.h"

#include <ov/base/PathText.h>

#include <utility>

namespace Libraries::Basics::Exceptions {

Exception::~Exception() = default;

void Exception::setMessage(const std::wstring& message)
{
    // Paths keep every byte of their names (ov/base/PathText.h); a message
    // is text for people and logs, where such a byte shows as U+FFFD.
    m_message = ov::without_carried_bytes(message);
    // Taken from the cleaned text, so a carried byte is U+FFFD by now and comes out as "?".
    m_narrowMessage = toLatin1(m_message);
}

FileFormatException::FileFormatException(const std::wstring& path, const std::wstring& reason)
    : m_path(path)
{
    setDetails(reason);
    // Path "a.xml" with reason "no root" gives: The file "a.xml" has an invalid format (no root).
    std::wstring message = path.empty()
        ? std::wstring(L"The file has an invalid format")
        : formatMessage(L"The file \"%s\" has an invalid format", { path });
    if (!reason.empty())
        message += L" (" + reason + L")";
    setMessage(message + L".");
}

InternalException::InternalException(const std::wstring& detail)
{
    setDetails(detail);
    setMessage(L"Internal error: " + detail);
}

ExceptionList::ExceptionList(std::vector<std::exception_ptr> exceptions)
    : m_exceptions(std::move(exceptions))
{
}

std::exception_ptr ExceptionList::getException(std::size_t index) const
{
    // Rethrowing a null pointer is undefined, so callers test the result or stay below the count.
    return index < m_exceptions.size() ? m_exceptions[index] : std::exception_ptr();
}

} // namespace Libraries::Basics::Exceptions

/*
 * Keeps the code apart from the text, which setMessage also turns into what().
 */
#include <Libraries/Basics/Exceptions/DeviceException.h>

namespace Libraries::Basics::Exceptions {

DeviceException::DeviceException(std::int32_t code, const std::wstring& message)
    : m_code(code)
{
    setMessage(message);
}

} // namespace Libraries::Basics::Exceptions

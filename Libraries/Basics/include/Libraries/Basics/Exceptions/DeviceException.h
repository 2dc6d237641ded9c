#pragma once

#include <Libraries/Basics/Exceptions/Exception.h>

#include <cstdint>
#include <string>

namespace Libraries::Basics::Exceptions {

/// A measurement device failed: a device error code (0 to 9, the user
/// interface picks the text) and the device's own message. Nothing in the
/// program throws it yet; the error texts recognise it when a device
/// component does. Its own message is the device's message.
class DeviceException : public Exception {
public:
    DeviceException(std::int32_t code, const std::wstring& message);
    std::int32_t code() const noexcept { return m_code; }

private:
    std::int32_t m_code;
};

} // namespace Libraries::Basics::Exceptions

#pragma once

#include <stdexcept>
#include <string>

/// The errors of measurement devices, as a device component throws them.
/// Nothing in the program throws them yet; the error texts recognise them.
namespace ov::device {

/// A device failure with the device's own wide message.
class DeviceException : public std::runtime_error {
public:
    /// `what` and the message are the same text.
    explicit DeviceException(const std::string& text)
        : std::runtime_error(text)
        , m_message(text.begin(), text.end())
    {
    }
    DeviceException(const std::string& what, std::wstring message)
        : std::runtime_error(what)
        , m_message(std::move(message))
    {
    }

    const std::wstring& message() const noexcept { return m_message; }

private:
    std::wstring m_message;
};

struct NoConnection : DeviceException {
    using DeviceException::DeviceException;
};
struct DeviceBlocked : DeviceException {
    using DeviceException::DeviceException;
};
struct CalibrationExpired : DeviceException {
    using DeviceException::DeviceException;
};
struct HarwareError : DeviceException {
    using DeviceException::DeviceException;
};
struct UserInteractionFailed : DeviceException {
    using DeviceException::DeviceException;
};
struct InvalidSdkUsage : DeviceException {
    using DeviceException::DeviceException;
};
struct InternalError : DeviceException {
    using DeviceException::DeviceException;
};
struct SdkInitializationError : DeviceException {
    using DeviceException::DeviceException;
};

} // namespace ov::device

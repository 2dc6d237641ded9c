/*
 * Turns device exceptions of two kinds into translated messages. The Basics kind brings its own
 * numeric code, while codeOf() maps the ov::device kind to the same numbers by its dynamic type.
 * Both then meet in getCodeMessage(), which picks the sentence and, except for codes 0 to 2,
 * appends the exception's own text.
 */
#include <Libraries/View/Exceptions/DeviceErrorHandler.h>

#include <Libraries/Basics/Exceptions/DeviceException.h>
#include <Libraries/View/Exceptions/DeviceErrors.h>

#include <string>

namespace Libraries::View::Exceptions {

namespace {

template <typename Struct> bool is(const ov::device::DeviceException& exception)
{
    return dynamic_cast<const Struct*>(&exception) != nullptr;
}

// The casts are tried in order and also match derived types, so a type derived from another one
// listed here has to be tested before it. A type not listed gives 9, the unknown error.
std::int32_t codeOf(const ov::device::DeviceException& exception)
{
    using namespace ov::device;
    if (is<NoConnection>(exception))
        return 0;
    if (is<DeviceBlocked>(exception))
        return 1;
    if (is<CalibrationExpired>(exception))
        return 2;
    if (is<HarwareError>(exception))
        return 4;
    if (is<UserInteractionFailed>(exception))
        return 5;
    if (is<InvalidSdkUsage>(exception))
        return 6;
    if (is<InternalError>(exception))
        return 7;
    if (is<SdkInitializationError>(exception))
        return 8;
    return 9;
}

// The leading space lets callers append the result directly: "timeout" becomes " (timeout)", and
// an empty message adds nothing, not even brackets.
QString detailOf(const std::wstring& message)
{
    return message.empty() ? QString()
                           : QStringLiteral(" (%1)").arg(QString::fromStdWString(message));
}

} // namespace

QString DeviceErrorHandler::getMessage(const Basics::Exceptions::DeviceException& exception)
{
    return getCodeMessage(exception.code(), getDetail(exception));
}

QString DeviceErrorHandler::getMessage(const ov::device::DeviceException& exception)
{
    return getCodeMessage(codeOf(exception), getDetail(exception));
}

QString DeviceErrorHandler::getCodeMessage(std::int32_t code, const QString& detail)
{
    // Compared as unsigned, so a negative code is an unknown one.
    switch (static_cast<std::uint32_t>(code)) {
    case 0:
        return tr("No connection to the device");
    case 1:
        return tr("The device is blocked by another application");
    case 2:
        return tr("The device calibration has expired");
    case 4:
        return tr("A problem with the hardware occurred") + detail;
    case 5:
        return tr("A user interaction failed") + detail;
    case 6:
    case 7:
        return tr("An internal SDK or hardware error occurred") + detail;
    case 8:
        return tr("The device SDK could not be initialized") + detail;
    case 9:
        return tr("An unknown error occurred") + detail;
    default:
        // The number printed is the signed one: 3 gives "Device exception 3" and -1 gives "Device
        // exception -1".
        return tr("Device exception %1").arg(code) + detail;
    }
}

QString DeviceErrorHandler::getDetail(const Basics::Exceptions::DeviceException& exception)
{
    return detailOf(exception.message());
}

QString DeviceErrorHandler::getDetail(const ov::device::DeviceException& exception)
{
    return detailOf(exception.message());
}

} // namespace Libraries::View::Exceptions

#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

namespace Libraries::Basics::Exceptions {
class DeviceException;
}

namespace ov::device {
class DeviceException;
}

namespace Libraries::View::Exceptions {

/// Texts of device failures: the code's text, with the device's message in
/// parentheses for codes above 2.
class DeviceErrorHandler : public QObject {
    Q_OBJECT
public:
    DeviceErrorHandler() = delete;

    static QString getMessage(const Basics::Exceptions::DeviceException& exception);
    static QString getMessage(const ov::device::DeviceException& exception);
    static QString getCodeMessage(std::int32_t code, const QString& detail);
    /// " (<message>)", or empty for an empty message.
    static QString getDetail(const Basics::Exceptions::DeviceException& exception);
    static QString getDetail(const ov::device::DeviceException& exception);
};

} // namespace Libraries::View::Exceptions

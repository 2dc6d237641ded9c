#pragma once

#include <QObject>
#include <QString>

namespace Libraries::Control::Processes {
class ProcessException;
}

namespace Libraries::View::Exceptions {

/// Texts of failed external processes, by code.
class ProcessErrorHandler : public QObject {
    Q_OBJECT
public:
    ProcessErrorHandler() = delete;

    static QString getMessage(const Control::Processes::ProcessException& exception);
};

} // namespace Libraries::View::Exceptions

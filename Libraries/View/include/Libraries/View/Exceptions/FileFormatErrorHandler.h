#pragma once

#include <QObject>
#include <QString>

namespace Libraries::Basics::Exceptions {
class FileFormatException;
}

namespace Libraries::View::Exceptions {

/// Texts of files with an invalid format.
class FileFormatErrorHandler : public QObject {
    Q_OBJECT
public:
    FileFormatErrorHandler() = delete;

    static QString getMessage(const Basics::Exceptions::FileFormatException& exception);
};

} // namespace Libraries::View::Exceptions

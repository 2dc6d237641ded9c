#pragma once

#include <QObject>
#include <QString>

namespace boost::filesystem {
class filesystem_error;
}

namespace Libraries::Basics::Exceptions {
class FilesystemException;
}

namespace ov {
class NameNotUtf8Error;
}

namespace Libraries::View::Exceptions {

/// Texts of file-system failures. System errors are told by meaning (ENOENT,
/// EACCES, ...), never by their raw number; an error without a text of its
/// own keeps the system's message.
class FilesystemErrorHandler : public QObject {
    Q_OBJECT
public:
    FilesystemErrorHandler() = delete;

    static QString getMessage(const Basics::Exceptions::FilesystemException& exception);
    static QString getMessage(const boost::filesystem::filesystem_error& error);
    /// "The file name "<name>" is not valid UTF-8.", each such byte shown as
    /// U+FFFD.
    static QString getMessage(const ov::NameNotUtf8Error& error);
    static QString getCodeMessage(const Basics::Exceptions::FilesystemException& exception);
    static QString getSystemErrorMessage(const boost::filesystem::filesystem_error& error);
};

} // namespace Libraries::View::Exceptions

#pragma once

#include <QObject>
#include <QString>

namespace Libraries::Basics::Exceptions {
class LumfException;
}

namespace Libraries::View::Exceptions {

/// Texts of material-file failures, by code.
class LumfErrorHandler : public QObject {
    Q_OBJECT
public:
    LumfErrorHandler() = delete;

    static QString getMessage(const Basics::Exceptions::LumfException& exception);
};

} // namespace Libraries::View::Exceptions

#pragma once

#include <QObject>
#include <QString>

namespace Libraries::Basics::Exceptions {
class ExceptionList;
}

namespace Libraries::View::Exceptions {

/// Several errors as one text: a header with the count (for 2 and more),
/// then the texts of the first five, separated by blank lines.
class ExceptionListHandler : public QObject {
    Q_OBJECT
public:
    ExceptionListHandler() = delete;

    static QString getMessage(const Basics::Exceptions::ExceptionList& list);
};

} // namespace Libraries::View::Exceptions

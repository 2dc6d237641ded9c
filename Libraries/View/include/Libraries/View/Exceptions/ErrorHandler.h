#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

class QWidget;

namespace Libraries::View::Exceptions {

/// The one road by which an error reaches the user: the text of any
/// exception, and its presentation. Never instantiated; the class is the
/// translation context of the error title. GUI thread only.
class ErrorHandler : public QObject {
    Q_OBJECT
public:
    ErrorHandler() = delete;

    /// The translated text of the exception; a null text for a null
    /// pointer. Never throws for the exception itself (anything unknown is
    /// "Unhandled exception."), only when formatting a text fails.
    static QString getErrorMessage(std::exception_ptr exception);
    /// Shows the message's error over the parent and writes the user's
    /// answer into the message (see showErrorMessage).
    static void showError(QWidget* parent, const Control::Messages::ErrorMessagePtr& message);
};

/// Internal and unhandled errors; the translation context of their texts.
class DefaultErrorHandler : public QObject {
    Q_OBJECT
public:
    DefaultErrorHandler() = delete;

    static QString getInternalMessage(const std::wstring& detail);
    static QString getUnhandledMessage();
};

/// Renders localizable strings with the application's Qt translations.
std::wstring translateLocalizable(
    const char* context, const std::wstring& sourceText, const std::optional<std::int32_t>& count);

} // namespace Libraries::View::Exceptions

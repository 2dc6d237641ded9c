#pragma once

#include <exception>
#include <memory>
#include <utility>

namespace Libraries::Control::Messages {

/// An error sent from a worker to the user interface. The sender sets the
/// exception, the offered choices and the source; the receiver (the error
/// handler on the GUI thread, reached through a blocking call) fills the
/// two answers before the sender's emit returns.
struct ErrorMessage {
    ErrorMessage(std::exception_ptr exception, bool offerAbort, bool offerDoNotShowAgain,
        std::shared_ptr<void> concerned = {})
        : error(std::move(exception))
        , allowAbort(offerAbort)
        , allowDoNotShowAgain(offerDoNotShowAgain)
        , source(std::move(concerned))
    {
    }

    std::exception_ptr error;
    bool allowAbort;
    bool abortRequested = false;
    /// The receiver shows the error with a "Do not show again" check box.
    bool allowDoNotShowAgain;
    bool doNotShowAgain = false;
    /// What the error concerns: the failed controller for messages of a
    /// control thread, empty otherwise.
    std::shared_ptr<void> source;
};

using ErrorMessagePtr = std::shared_ptr<ErrorMessage>;

} // namespace Libraries::Control::Messages

#pragma once

#include <functional>
#include <memory>

class QObject;

namespace Libraries::ViewerLibrary::ViewModel::Basics {

/// The way a control thread hands a question to the GUI thread and waits
/// for the answer, unless the program is closing: a GUI thread that is
/// joining that very thread never answers, and a blocking queued call would
/// hold it until the join gives up. Once `close` ran, waiting calls return
/// at once, posted calls that have not started never run, and new calls
/// return without posting. Shared with the calls it posted, so it may go
/// before them. Any thread.
class ClosingGate {
public:
    ClosingGate();
    ~ClosingGate();
    ClosingGate(const ClosingGate&) = delete;
    ClosingGate& operator=(const ClosingGate&) = delete;

    /// Runs `call` on the receiver's thread (directly when that is the
    /// calling thread) and waits until it returned. False when the gate
    /// closed before it returned: the call may then still be running.
    bool callAndWait(QObject* receiver, std::function<void()> call);

    /// `ask` gets a copy of the message on the receiver's thread; the
    /// answers in it come back into `message` only when the call ran to its
    /// end, so the caller never reads a message the GUI thread may still
    /// write after a close let the caller go.
    template <class Message>
    bool askAndWait(QObject* receiver, const std::shared_ptr<Message>& message,
        std::function<void(const std::shared_ptr<Message>&)> ask)
    {
        auto shown = std::make_shared<Message>(*message);
        if (!callAndWait(receiver, [shown, ask = std::move(ask)] { ask(shown); }))
            return false;
        *message = *shown;
        return true;
    }

    /// Wakes every waiting call; safe to call again.
    void close();
    bool isClosed() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Libraries::ViewerLibrary::ViewModel::Basics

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
    /// closed before it returned. A call still running then runs on the
    /// GUI thread that closed the gate, in a loop of its own (a modal box)
    /// that it only leaves after the close, and so after the joins that
    /// follow it: what it writes into a shared message comes after the
    /// caller's last read.
    bool callAndWait(QObject* receiver, std::function<void()> call);

    /// Wakes every waiting call; safe to call again.
    void close();
    bool isClosed() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Libraries::ViewerLibrary::ViewModel::Basics

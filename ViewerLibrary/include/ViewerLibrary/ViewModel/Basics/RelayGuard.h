#pragma once

#include <memory>
#include <utility>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

/// Keeps a receiver's relays from reaching it once it is going away.
/// Cutting a signal connection does not wait for a call of it that another
/// thread has already begun, so a relay that captured `this` could still
/// post to, or read, a receiver being destroyed. A relay wrapped here runs
/// only while the guard is open, and `closeAndWait` returns only when none
/// is running any more: after it, no wrapped relay touches the receiver.
/// The wrapped relays share the guard's state and may outlive it.
class RelayGuard {
public:
    RelayGuard();
    /// Closes and waits.
    ~RelayGuard();
    RelayGuard(const RelayGuard&) = delete;
    RelayGuard& operator=(const RelayGuard&) = delete;

    /// `relay` as a receiver for any thread: it does nothing once the
    /// guard closed.
    template <class Relay> auto wrap(Relay relay) const
    {
        return [state = m_state, relay = std::move(relay)](const auto&... arguments) {
            const Entry entry(state);
            if (entry.admitted())
                relay(arguments...);
        };
    }

    /// Turns later relays away and waits for the running ones, which must
    /// not wait for the calling thread. Safe to call again.
    void closeAndWait();

private:
    struct State;

    /// One relay's stay, counted while admitted.
    class Entry {
    public:
        explicit Entry(std::shared_ptr<State> state);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        bool admitted() const { return m_admitted; }

    private:
        std::shared_ptr<State> m_state;
        bool m_admitted = false;
    };

    std::shared_ptr<State> m_state;
};

} // namespace Libraries::ViewerLibrary::ViewModel::Basics

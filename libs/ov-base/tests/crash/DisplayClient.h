#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

// Xlib's macros clash with the test framework's names, so this header keeps
// Xlib out.
struct _XDisplay;

namespace ov::crash::testing {

/// An X window id.
using Window = unsigned long;

struct WindowSize {
    int width;
    int height;
};

/// A connection to the test display that finds windows by name and clicks
/// them the way a user would. Every wait is bounded.
class DisplayClient {
public:
    /// Connects to DISPLAY, or to the build's test display when DISPLAY is
    /// not set; `connected()` is false without either.
    DisplayClient();
    ~DisplayClient();
    DisplayClient(const DisplayClient&) = delete;
    DisplayClient& operator=(const DisplayClient&) = delete;

    bool connected() const { return m_display != nullptr; }

    /// Waits for a mapped top-level window titled `title` of a process in
    /// `processGroup` (tests share the display, so titles alone are not
    /// enough).
    std::optional<Window> waitForWindow(const std::string& title, pid_t processGroup,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    /// Waits until there is no such window.
    bool waitUntilGone(const std::string& title, pid_t processGroup,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    /// A direct child of `window` named `name`.
    std::optional<Window> child(Window window, const std::string& name);

    /// Presses and releases the left mouse button over `window`.
    void click(Window window);
    /// Asks the window to close, as its close box does.
    void requestClose(Window window);

    WindowSize size(Window window);

private:
    std::optional<Window> findMapped(const std::string& title, pid_t processGroup);
    pid_t processOf(Window window);

    _XDisplay* m_display = nullptr;
};

} // namespace ov::crash::testing

/*
 * Drives windows of other processes through Xlib, so that tests can find, click, measure and close
 * them. The constructor opens the connection, and the other members use it without checking, so
 * callers must ask connected() first. waitForWindow and waitUntilGone repeat findMapped until its
 * answer suits them or time runs out. The window ids they give back can then be passed to child,
 * click, requestClose and size.
 */
#include "crash/DisplayClient.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace ov::crash::testing {

namespace {

// Copies the name so that Xlib's buffer can be freed here. A window without a name, or one that
// has vanished, gives an empty string.
std::string nameOf(Display* display, Window window)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return {};
    std::string result = name;
    XFree(name);
    return result;
}

// Windows may vanish between listing and asking about them; such errors are
// expected here and must not end the test program.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Tests the predicate before the clock, so it runs at least once even with a zero timeout. The
// wait can exceed the timeout by one pause of 20 ms plus the time the predicate takes.
template <typename Predicate> bool pollUntil(Predicate predicate, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (predicate())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

DisplayClient::DisplayClient()
{
    const char* display = std::getenv("DISPLAY");
#ifdef OV_CRASH_TEST_DISPLAY
    // The build's test display, for runs that did not hand one over; the
    // programs the test starts inherit it.
    if ((display == nullptr || display[0] == '\0') && OV_CRASH_TEST_DISPLAY[0] != '\0') {
        ::setenv("DISPLAY", OV_CRASH_TEST_DISPLAY, 1);
        // The earlier pointer was null or pointed to an empty value, so the variable is read again
        // after it is set.
        display = std::getenv("DISPLAY");
    }
#endif
    if (display != nullptr && display[0] != '\0')
        m_display = XOpenDisplay(display);
    // Xlib's default handler ends the program on a protocol error. The handler is process-wide and
    // stays installed after this object is gone.
    XSetErrorHandler(ignoreErrors);
}

DisplayClient::~DisplayClient()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

// Reads the process id that the window's owner stored as a property, and gives 0 when the property
// is missing or has another form.
pid_t DisplayClient::processOf(Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    pid_t process = 0;
    // Xlib hands over 32-bit property items as an array of long, even where long has 64 bits,
    // hence the cast to long below.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), 0, 1,
            False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
            == Success
        && data != nullptr && count == 1 && format == 32)
        process = static_cast<pid_t>(*reinterpret_cast<const long*>(data));
    if (data != nullptr)
        XFree(data);
    return process;
}

// Looks at the direct children of the root window and takes the first that is visible, has the
// title and belongs to the process group. A failed listing counts as nothing found.
std::optional<Window> DisplayClient::findMapped(const std::string& title, pid_t processGroup)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes {};
        // The attributes are asked for first: a window that vanished since the listing fails here
        // and is skipped without further queries.
        if (XGetWindowAttributes(m_display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable && nameOf(m_display, children[i]) == title
            && ::getpgid(processOf(children[i])) == processGroup)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::optional<Window> DisplayClient::waitForWindow(
    const std::string& title, pid_t processGroup, std::chrono::milliseconds timeout)
{
    std::optional<Window> window;
    // The assignment inside the predicate keeps the window from the successful round, so no second
    // search is needed.
    pollUntil([&] { return (window = findMapped(title, processGroup)).has_value(); }, timeout);
    return window;
}

bool DisplayClient::waitUntilGone(
    const std::string& title, pid_t processGroup, std::chrono::milliseconds timeout)
{
    return pollUntil([&] { return !findMapped(title, processGroup).has_value(); }, timeout);
}

// Compares names one level deep only; with several children of the same name, the first one listed
// wins.
std::optional<Window> DisplayClient::child(Window window, const std::string& name)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (nameOf(m_display, children[i]) == name)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void DisplayClient::click(Window window)
{
    // Sends a press and then a release, since a button usually acts only once it has seen both.
    // The position (10, 10) is relative to the window, so the target should be larger than that.
    for (const int type : { ButtonPress, ButtonRelease }) {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = m_display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(m_display);
        event.xbutton.x = 10;
        event.xbutton.y = 10;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(m_display, window, False,
            type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // Xlib buffers requests; without the flush the events could stay in this process while the
    // test waits for their effect.
    XFlush(m_display);
}

// Sends the standard WM_DELETE_WINDOW message instead of destroying the window, so the owning
// program decides how to react. Use waitUntilGone to see whether it closed.
void DisplayClient::requestClose(Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

WindowSize DisplayClient::size(Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes(m_display, window, &attributes);
    return { attributes.width, attributes.height };
}

} // namespace ov::crash::testing

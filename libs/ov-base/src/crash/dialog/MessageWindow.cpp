/*
 * Builds a top-level X window with a text area and child windows as buttons, and turns X events
 * into clicks and close requests. The constructor creates and maps everything; after that the
 * window changes only through handle(), which the owner's event loop calls with each event. A
 * resize goes through layout(), which wraps the text again, and then drawText(). Text and buttons
 * share one GC, so each drawing method sets the colour it needs and drawText() removes its clip
 * when done.
 */
#include "MessageWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace ov::crash::dialog {

namespace {

// Button size and margins of the dialog's layout.
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int TextMargin = 3;
// Strip at the bottom kept free of text. A button takes 23 pixels plus 3 below it, which leaves 6
// above.
constexpr int ButtonRowHeight = 32;

constexpr unsigned long ButtonFace = 0xE1E1E1;
constexpr unsigned long ButtonPressedFace = 0xCCE4F7;
constexpr unsigned long ButtonBorder = 0x707070;
constexpr unsigned long ButtonText = 0x000000;

// Sets the title twice: XStoreName writes the old WM_NAME property, while _NET_WM_NAME carries the
// same bytes marked as UTF-8 for window managers that read it.
void setTitle(Display* display, Window window, const char* title)
{
    XStoreName(display, window, title);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
}

} // namespace

unsigned long pixelOf(Display* display, unsigned long rgb)
{
    XColor colour {};
    // X colour channels have 16 bits. Multiplying by 0x101 repeats the byte, so 0xE1 becomes
    // 0xE1E1 and 0xFF reaches the full 0xFFFF.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    colour.flags = DoRed | DoGreen | DoBlue;
    // With no colour cell to be had, light colours turn white and dark ones black. The comparison
    // amounts to testing the top bit of red: 0xE1E1E1 gives white, 0x505050 black.
    if (!XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour))
        return rgb > 0x7FFFFF ? WhitePixel(display, DefaultScreen(display))
                              : BlackPixel(display, DefaultScreen(display));
    return colour.pixel;
}

// The font is kept by reference and must outlive the window. The size passed in is the one first
// laid out; later sizes come from ConfigureNotify.
MessageWindow::MessageWindow(Display* display, const DialogFont& font, const char* title,
    std::u32string text, const WindowStyle& style, int x, int y, int width, int height,
    std::vector<ButtonSpec> buttons)
    : m_display(display)
    , m_font(font)
    , m_text(std::move(text))
    , m_style(style)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = style.background;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | KeyPressMask;
    m_window = XCreateWindow(display, RootWindow(display, screen), x, y,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    setTitle(display, m_window, title);

    XClassHint classHint {};
    classHint.res_name = const_cast<char*>("ovCrashDialog");
    classHint.res_class = const_cast<char*>("OVCrashDialog");
    XSetClassHint(display, m_window, &classHint);
    // The window manager keeps the position asked for.
    XSizeHints sizeHints {};
    sizeHints.flags = USPosition | USSize;
    sizeHints.x = x, sizeHints.y = y, sizeHints.width = width, sizeHints.height = height;
    XSetWMNormalHints(display, m_window, &sizeHints);
    // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so the
    // process id needs this type.
    const long processId = ::getpid();
    XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&processId), 1);
    // By taking part in this protocol the window gets a ClientMessage when its close box is used;
    // otherwise the window manager may simply cut the connection.
    m_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, m_window, &m_deleteWindow, 1);

    m_gc = XCreateGC(display, m_window, 0, nullptr);
    XSetFont(display, m_gc, font.id());

    XSetWindowAttributes buttonAttributes {};
    buttonAttributes.background_pixel = pixelOf(display, ButtonFace);
    buttonAttributes.border_pixel = pixelOf(display, ButtonBorder);
    buttonAttributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    for (const ButtonSpec& spec : buttons) {
        // X adds the border outside the given size: 73 by 21 plus one pixel on each side makes 75
        // by 23. The position is a placeholder until layout() runs.
        const Window button = XCreateWindow(display, m_window, 0, 0, ButtonWidth - 2,
            ButtonHeight - 2, 1, CopyFromParent, InputOutput, CopyFromParent,
            CWBackPixel | CWBorderPixel | CWEventMask, &buttonAttributes);
        // Named like their labels, so tools and tests can find them.
        XStoreName(display, button, spec.label);
        m_buttons.push_back({ button, decodeUtf8(spec.label), spec.id, spec.centred });
    }
    // Runs before mapping, so the buttons never show at 0, 0, and after the loop, since it moves
    // the buttons in m_buttons.
    layout(width, height);
    XMapSubwindows(display, m_window);
    XMapWindow(display, m_window);
}

MessageWindow::~MessageWindow()
{
    XFreeGC(m_display, m_gc);
    // Destroys the button windows too, as they are its children.
    XDestroyWindow(m_display, m_window);
}

void MessageWindow::setTransientFor(Window owner)
{
    // Lets the window manager treat this window as a dialog of the owner and keep it above it.
    XSetTransientForHint(m_display, m_window, owner);
}

void MessageWindow::raise()
{
    XRaiseWindow(m_display, m_window);
}

void MessageWindow::layout(int width, int height)
{
    m_width = width;
    m_height = height;
    for (const Button& button : m_buttons) {
        // At a width of 600 a centred button starts at 262 and one in the corner at 522.
        const int x = button.centred ? (width - ButtonWidth) / 2 : width - ButtonWidth - 3;
        XMoveWindow(m_display, button.window, x, height - ButtonHeight - 3);
    }
    // The lower bound keeps the wrapping width positive when the window is narrower than its
    // margins.
    m_lines = m_font.wrap(m_text, std::max(1, width - 2 * TextMargin));
    // A wider window may need fewer lines, so the scroll position is pulled back to a line that
    // still exists.
    m_firstLine = std::min(m_firstLine, std::max(0, static_cast<int>(m_lines.size()) - 1));
}

void MessageWindow::drawText()
{
    XClearWindow(m_display, m_window);
    XSetForeground(m_display, m_gc, m_style.textColour);
    const int textBottom = m_height - ButtonRowHeight;
    XRectangle clip { 0, 0, static_cast<unsigned short>(std::max(m_width, 0)),
        static_cast<unsigned short>(std::max(textBottom, 0)) };
    // Cuts off a line that is only partly visible at the edge of the button row, so the last one
    // may show in part.
    XSetClipRectangles(m_display, m_gc, 0, 0, &clip, 1, Unsorted);
    int baseline = TextMargin + m_font.ascent();
    for (std::size_t i = static_cast<std::size_t>(m_firstLine); i < m_lines.size(); ++i) {
        if (baseline - m_font.ascent() > textBottom)
            break;
        m_font.draw(m_window, m_gc, TextMargin, baseline, m_lines[i]);
        baseline += m_font.lineHeight();
    }
    // The clip has to go, or drawButton() would have its labels cut by a rectangle meant for the
    // text area.
    XSetClipMask(m_display, m_gc, None);
}

void MessageWindow::drawButton(const Button& button, bool pressed)
{
    // A new background does not repaint the window by itself; XClearWindow then fills it with the
    // new face.
    XSetWindowBackground(
        m_display, button.window, pixelOf(m_display, pressed ? ButtonPressedFace : ButtonFace));
    XClearWindow(m_display, button.window);
    XSetForeground(m_display, m_gc, pixelOf(m_display, ButtonText));
    // Centres the label within the area inside the border, 73 by 21 pixels.
    const int x = (ButtonWidth - 2 - m_font.width(button.label)) / 2;
    const int baseline = (ButtonHeight - 2 - m_font.lineHeight()) / 2 + m_font.ascent();
    m_font.draw(button.window, m_gc, x, baseline, button.label);
}

MessageWindow::Button* MessageWindow::buttonOf(Window window)
{
    for (Button& button : m_buttons) {
        if (button.window == window)
            return &button;
    }
    return nullptr;
}

// Returns true for any event of this window or its buttons, even one that changes nothing, so the
// caller offers only foreign events to the next window. The outcome is written only on a click or
// a close request and must arrive in its default state.
bool MessageWindow::handle(const XEvent& event, Outcome& outcome)
{
    if (event.xany.window == m_window) {
        switch (event.type) {
        case Expose:
            // count tells how many Expose events are still to follow; drawing at the last one
            // paints the whole area once.
            if (event.xexpose.count == 0)
                drawText();
            break;
        case ConfigureNotify:
            // Moving the window also sends this event, but only a new size changes the wrapping.
            if (event.xconfigure.width != m_width || event.xconfigure.height != m_height) {
                layout(event.xconfigure.width, event.xconfigure.height);
                drawText();
            }
            break;
        case ButtonPress: {
            // The wheel scrolls the text.
            const int lastLine = std::max(0, static_cast<int>(m_lines.size()) - 1);
            if (event.xbutton.button == Button4 && m_firstLine > 0)
                m_firstLine -= 1, drawText();
            else if (event.xbutton.button == Button5 && m_firstLine < lastLine)
                m_firstLine += 1, drawText();
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
                outcome.closeRequested = true;
            break;
        default:
            break;
        }
        return true;
    }
    Button* button = buttonOf(event.xany.window);
    if (button == nullptr)
        return false;
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0)
            drawButton(*button, m_pressedButton == button->window);
        break;
    case ButtonPress:
        // Other buttons, the wheel included, neither press nor click.
        if (event.xbutton.button == Button1) {
            m_pressedButton = button->window;
            drawButton(*button, true);
        }
        break;
    case ButtonRelease: {
        if (event.xbutton.button != Button1)
            break;
        // A click counts when it is released over the button it began on.
        const bool inside = event.xbutton.x >= 0 && event.xbutton.y >= 0
            && event.xbutton.x < ButtonWidth && event.xbutton.y < ButtonHeight;
        // X keeps reporting to the window where the press began until the release, with
        // coordinates relative to it. Dragging out to the left thus ends with a negative x and no
        // click.
        if (m_pressedButton == button->window && inside)
            outcome.clickedButton = button->id;
        m_pressedButton = 0;
        drawButton(*button, false);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace ov::crash::dialog

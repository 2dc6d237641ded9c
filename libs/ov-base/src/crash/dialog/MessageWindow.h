#pragma once

#include "DialogText.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace ov::crash::dialog {

struct WindowStyle {
    unsigned long background;
    unsigned long textColour;
};

struct ButtonSpec {
    const char* label;
    int id;
    /// Bottom right corner, or centred at the bottom.
    bool centred;
};

/// A top-level window showing a wrapped text over a row of push buttons.
/// The text scrolls with the mouse wheel when it does not fit.
class MessageWindow {
public:
    /// What an event meant to this window.
    struct Outcome {
        /// The id of a clicked button, or 0.
        int clickedButton = 0;
        /// The window's close box was used.
        bool closeRequested = false;
    };

    MessageWindow(Display* display, const DialogFont& font, const char* title, std::u32string text,
        const WindowStyle& style, int x, int y, int width, int height,
        std::vector<ButtonSpec> buttons);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    Window window() const { return m_window; }
    void setTransientFor(Window owner);
    void raise();

    /// Handles an event if it is meant for this window or its buttons.
    bool handle(const XEvent& event, Outcome& outcome);

private:
    struct Button {
        Window window;
        std::u32string label;
        int id;
        bool centred;
    };

    void layout(int width, int height);
    void drawText();
    void drawButton(const Button& button, bool pressed);
    Button* buttonOf(Window window);

    Display* m_display;
    const DialogFont& m_font;
    std::u32string m_text;
    WindowStyle m_style;
    Window m_window;
    GC m_gc;
    Atom m_deleteWindow;
    std::vector<Button> m_buttons;
    std::vector<std::u32string> m_lines;
    int m_width = 0;
    int m_height = 0;
    int m_firstLine = 0;
    Window m_pressedButton = 0;
};

/// Allocates the pixel value of a 0xRRGGBB colour.
unsigned long pixelOf(Display* display, unsigned long rgb);

} // namespace ov::crash::dialog

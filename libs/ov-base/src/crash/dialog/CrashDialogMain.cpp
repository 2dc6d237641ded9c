// The crash dialog: shows the crash message with "Exit" and "Details" and
// ends when the user is done. Started by a crashed process as
//
//     ov-crash-dialog <message> <crash text>
//
// with both texts in UTF-8. Exit status: 0 once closed, 2 for wrong
// arguments, 3 when no display can be opened.

#include "MessageWindow.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

using namespace ov::crash::dialog;

constexpr int ExitButton = 2;
constexpr int DetailsButton = 3;
constexpr int OkButton = 1;

constexpr unsigned long DialogBackground = 0x505050;
constexpr unsigned long DialogText = 0xFFFFFF;
constexpr unsigned long DetailsBackground = 0xF0F0F0;
constexpr unsigned long DetailsText = 0x000000;

class CrashDialog {
public:
    CrashDialog(Display* display, const char* message, const char* crashText)
        : m_display(display)
        , m_font(display)
        , m_crashText(decodeUtf8(crashText))
        , m_dialog(display, m_font, "ORVANE CRASH DETECTOR", decodeUtf8(message),
              { pixelOf(display, DialogBackground), pixelOf(display, DialogText) }, 10, 10, 600,
              400, { { "Exit", ExitButton, false }, { "Details", DetailsButton, true } })
    {
    }

    void run()
    {
        while (!m_done) {
            XEvent event;
            XNextEvent(m_display, &event);
            MessageWindow::Outcome outcome;
            if (m_dialog.handle(event, outcome)) {
                if (outcome.closeRequested || outcome.clickedButton == ExitButton)
                    m_done = true;
                else if (outcome.clickedButton == DetailsButton)
                    showDetails();
            } else if (m_details && m_details->handle(event, outcome)) {
                if (outcome.closeRequested || outcome.clickedButton == OkButton)
                    m_details.reset();
            }
        }
    }

private:
    void showDetails()
    {
        if (m_details) {
            m_details->raise();
            return;
        }
        // Fitted to the report as far as the screen allows (the text wraps
        // and scrolls beyond that), placed over the dialog.
        const int screen = DefaultScreen(m_display);
        int textWidth = 0;
        const auto lines = m_font.wrap(m_crashText, std::numeric_limits<int>::max());
        for (const auto& line : lines)
            textWidth = std::max(textWidth, m_font.width(line));
        const int textHeight = static_cast<int>(lines.size()) * m_font.lineHeight();
        const int width
            = std::clamp(textWidth + 24, 300, std::max(300, DisplayWidth(m_display, screen) - 60));
        const int height = std::clamp(
            textHeight + 48, 150, std::max(150, DisplayHeight(m_display, screen) - 60));
        m_details = std::make_unique<MessageWindow>(m_display, m_font, "Crash Details", m_crashText,
            WindowStyle { pixelOf(m_display, DetailsBackground), pixelOf(m_display, DetailsText) },
            30, 30, width, height, std::vector<ButtonSpec> { { "OK", OkButton, false } });
        m_details->setTransientFor(m_dialog.window());
    }

    Display* m_display;
    DialogFont m_font;
    std::u32string m_crashText;
    MessageWindow m_dialog;
    std::unique_ptr<MessageWindow> m_details;
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: ov-crash-dialog <message> <crash text>\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 3;
    {
        CrashDialog dialog(display, argv[1], argv[2]);
        dialog.run();
    }
    XCloseDisplay(display);
    return 0;
}

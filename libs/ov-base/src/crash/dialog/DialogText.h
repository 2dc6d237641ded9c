#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace ov::crash::dialog {

/// Lenient UTF-8 decoding: each malformed byte becomes U+FFFD.
std::u32string decodeUtf8(const char* text);

/// A core X font drawing Unicode text (as far as the font covers it), with
/// measuring and word wrapping.
class DialogFont {
public:
    explicit DialogFont(Display* display);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    Font id() const { return m_font->fid; }
    int ascent() const { return m_font->ascent; }
    int lineHeight() const { return m_font->ascent + m_font->descent; }

    int width(const std::u32string& text) const;
    void draw(Drawable drawable, GC gc, int x, int baseline, const std::u32string& text) const;

    /// Splits `text` at line feeds and wraps each line at blanks to fit
    /// `maxWidth`; a word wider than that is cut between characters.
    std::vector<std::u32string> wrap(const std::u32string& text, int maxWidth) const;

private:
    std::vector<XChar2b> glyphs(const std::u32string& text) const;

    Display* m_display;
    XFontStruct* m_font;
    bool m_ownsFont;
};

} // namespace ov::crash::dialog

/*
 * Turns UTF-8 input into code points, then measures, wraps and draws them with a core X font.
 * Measuring and drawing both convert their text through glyphs(), so the widths wrap() decides by
 * belong to the very characters draw() paints later. The constructor settles on one font, and how
 * it was obtained decides how the destructor releases it.
 */
#include "DialogText.h"

#include "Utf8Sequence.h"

#include <algorithm>
#include <stdexcept>

namespace ov::crash::dialog {

std::u32string decodeUtf8(const char* text)
{
    std::u32string result;
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    // A zero byte ends the text. The loop has no step of its own, so decodeLeniently() has to
    // advance the pointer.
    while (*bytes != 0)
        result.push_back(utf8::decodeLeniently(bytes));
    return result;
}

DialogFont::DialogFont(Display* display)
    : m_display(display)
    , m_font(nullptr)
    , m_ownsFont(true)
{
    // A Unicode font where the server has one; the server's built-in "fixed"
    // (Latin-1) otherwise.
    for (const char* name : { "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed" }) {
        m_font = XLoadQueryFont(display, name);
        if (m_font != nullptr)
            return;
    }
    // XQueryFont only describes the font already set in the default GC, so the destructor must
    // free the description without unloading a font.
    m_ownsFont = false;
    m_font = XQueryFont(display, XGContextFromGC(DefaultGC(display, DefaultScreen(display))));
    if (m_font == nullptr)
        throw std::runtime_error("no font");
}

DialogFont::~DialogFont()
{
    if (m_ownsFont)
        XFreeFont(m_display, m_font);
    else
        XFreeFontInfo(nullptr, m_font, 1);
}

std::vector<XChar2b> DialogFont::glyphs(const std::u32string& text) const
{
    // With max_byte1 at 0 the font has a single row of glyphs, and codes above 0xFF cannot be
    // addressed. XChar2b itself ends at 0xFFFF, so U+1F600 becomes '?', while U+20AC in a two-byte
    // font splits into 0x20 and 0xAC.
    const char32_t limit = m_font->max_byte1 == 0 ? 0xFF : 0xFFFF;
    std::vector<XChar2b> result;
    result.reserve(text.size());
    for (char32_t c : text) {
        if (c > limit)
            c = U'?';
        result.push_back(
            { static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF) });
    }
    return result;
}

int DialogFont::width(const std::u32string& text) const
{
    const auto characters = glyphs(text);
    return XTextWidth16(m_font, characters.data(), static_cast<int>(characters.size()));
}

void DialogFont::draw(
    Drawable drawable, GC gc, int x, int baseline, const std::u32string& text) const
{
    const auto characters = glyphs(text);
    XDrawString16(m_display, drawable, gc, x, baseline, characters.data(),
        static_cast<int>(characters.size()));
}

std::vector<std::u32string> DialogFont::wrap(const std::u32string& text, int maxWidth) const
{
    std::vector<std::u32string> lines;
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t lineEnd = std::min(text.find(U'\n', lineStart), text.size());
        std::u32string line;
        std::size_t position = lineStart;
        while (position < lineEnd) {
            // The next word with the blanks before it.
            std::size_t wordEnd = text.find_first_not_of(U' ', position);
            // If only blanks remain, the piece runs to the line end. "ab cd" yields the pieces
            // "ab" and " cd".
            wordEnd = wordEnd >= lineEnd ? lineEnd : std::min(text.find(U' ', wordEnd), lineEnd);
            const std::u32string piece = text.substr(position, wordEnd - position);
            if (width(line + piece) <= maxWidth) {
                line += piece;
                position = wordEnd;
            } else if (!line.empty()) {
                lines.push_back(line);
                line.clear();
                // Blanks at the break are dropped: when " cd" does not fit behind "ab", the next
                // line starts with "cd".
                position = std::min(text.find_first_not_of(U' ', position), lineEnd);
            } else {
                // A word wider than the line: as many characters as fit.
                std::size_t count = 1;
                // Starting from one character guarantees progress even if that character alone is
                // wider than maxWidth.
                while (count < piece.size() && width(piece.substr(0, count + 1)) <= maxWidth)
                    ++count;
                lines.push_back(piece.substr(0, count));
                position += count;
            }
        }
        // Pushed even when empty, which keeps blank lines and gives empty text one line.
        lines.push_back(line);
        if (lineEnd >= text.size())
            return lines;
        lineStart = lineEnd + 1;
    }
}

} // namespace ov::crash::dialog

/*
 * Reads the process's memory map and either copies it unchanged or hands it out as parsed
 * mappings. For the latter, LineReader cuts the file into lines, parseLine fills a MemoryMapping
 * from each, and forEachMapping passes it to a visitor before the next line is read. That order
 * matters, because the path in a mapping points into the reader's buffer. findModule is built on
 * such a visitor and collects its answer in a ModuleSearch.
 */
#include "crash/ProcessMaps.h"

#include "crash/FixedText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ov::crash {

namespace {

constexpr const char* MapsPath = "/proc/self/maps";

int openMaps()
{
    int fd;
    do {
        fd = ::open(MapsPath, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

/// Reads a file line by line into a fixed buffer; a line longer than the
/// buffer is cut.
class LineReader {
public:
    explicit LineReader(int fd)
        : m_fd(fd)
    {
    }

    /// The next line without its line feed, or null at the end.
    char* next()
    {
        // The unread bytes lie between m_begin and m_end. Each round looks for a complete line
        // there first and reads more only if there is none. A returned line lies in m_buffer and
        // is lost with the next call.
        for (;;) {
            if (char* lineEnd
                = static_cast<char*>(std::memchr(m_buffer + m_begin, '\n', m_end - m_begin))) {
                char* line = m_buffer + m_begin;
                *lineEnd = '\0';
                m_begin = static_cast<std::size_t>(lineEnd - m_buffer) + 1;
                return line;
            }
            // Moves the incomplete line to the front to make room behind it. This has to come
            // before the length check below, which would otherwise take a buffer of already
            // consumed lines for one overlong line.
            if (m_begin > 0) {
                std::memmove(m_buffer, m_buffer + m_begin, m_end - m_begin);
                m_end -= m_begin;
                m_begin = 0;
            }
            // One byte is kept free for the terminator, so at most 8191 bytes of a line are handed
            // out.
            if (m_end == Capacity - 1) {
                // Too long: hand out what fits and drop the rest of the line.
                m_buffer[m_end] = '\0';
                m_begin = m_end = 0;
                m_skipping = true;
                return m_buffer;
            }
            ssize_t count;
            do {
                count = ::read(m_fd, m_buffer + m_end, Capacity - 1 - m_end);
            } while (count < 0 && errno == EINTR);
            if (count <= 0) {
                // The last line may lack a line feed; it is still returned, and the call after it
                // answers null. A read error ends the file in the same way.
                if (m_end == 0)
                    return nullptr;
                m_buffer[m_end] = '\0';
                m_begin = m_end = 0;
                return m_buffer;
            }
            m_end += static_cast<std::size_t>(count);
            // Still inside an overlong line whose start was already returned: everything up to its
            // line feed is discarded, over several reads if need be, so its tail is not taken for
            // a line of its own.
            if (m_skipping) {
                char* lineEnd = static_cast<char*>(std::memchr(m_buffer, '\n', m_end));
                if (lineEnd == nullptr) {
                    m_end = 0;
                    continue;
                }
                m_begin = static_cast<std::size_t>(lineEnd - m_buffer) + 1;
                m_skipping = false;
            }
        }
    }

private:
    static constexpr std::size_t Capacity = 8192;
    int m_fd;
    char m_buffer[Capacity];
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_skipping = false;
};

bool parseHex(const char*& text, std::uint64_t& value)
{
    value = 0;
    const char* start = text;
    for (;; ++text) {
        const char c = *text;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    // Fails when there was no digit at all. On success `text` stands on the first character after
    // the number.
    return text != start;
}

void skipField(const char*& text)
{
    while (*text != ' ' && *text != '\0')
        ++text;
    while (*text == ' ')
        ++text;
}

/// "start-end perms offset dev inode   path"
bool parseLine(const char* line, MemoryMapping& mapping)
{
    const char* text = line;
    // Each separator is stepped over as it is checked, so the second number starts right after the
    // dash.
    if (!parseHex(text, mapping.start) || *text++ != '-' || !parseHex(text, mapping.end)
        || *text++ != ' ')
        return false;
    std::size_t i = 0;
    for (; i < 4 && *text != ' ' && *text != '\0'; ++i)
        mapping.permissions[i] = *text++;
    mapping.permissions[i] = '\0';
    // Drops whatever remains of the permissions beyond four characters, and the spaces after them.
    skipField(text);
    if (!parseHex(text, mapping.offset))
        return false;
    // parseHex stopped right behind the offset, so this call only passes the spaces before the
    // device.
    skipField(text);
    skipField(text); // device
    skipField(text); // inode
    // The rest of the line is taken whole, so a path with spaces stays intact, and anonymous
    // memory gives an empty text.
    mapping.path = text;
    return true;
}

} // namespace

bool forEachMapping(bool (*visit)(const MemoryMapping& mapping, void* context), void* context)
{
    const int fd = openMaps();
    if (fd < 0)
        return false;
    LineReader reader(fd);
    MemoryMapping mapping {};
    while (const char* line = reader.next()) {
        // A line that does not parse is skipped and does not end the walk.
        if (parseLine(line, mapping) && !visit(mapping, context))
            break;
    }
    ::close(fd);
    // True means only that the map could be opened, even if the visitor stopped early; findModule
    // therefore checks `found` as well.
    return true;
}

namespace {

// Holds two full path buffers, about 8 KB, on the stack of findModule, on top of the reader's own
// 8 KB while the map is walked.
struct ModuleSearch {
    std::uint64_t address;
    // The last mapping of a file at offset 0: where that file is loaded.
    char loadedPath[4096];
    std::uint64_t loadedBase;
    bool found;
    char path[4096];
    std::uint64_t base;
};

void copyText(char* target, std::size_t capacity, const char* text)
{
    detail::TextAppender<char> appender(target, capacity);
    appender.append(text);
}

bool visitForModule(const MemoryMapping& mapping, void* context)
{
    auto& search = *static_cast<ModuleSearch*>(context);
    // Pseudo names such as "[stack]" and anonymous memory have no leading slash and are no
    // modules.
    if (mapping.path[0] != '/')
        return true;
    // Must run before the address check, so that an address within the offset 0 mapping itself
    // finds its base recorded.
    if (mapping.offset == 0) {
        copyText(search.loadedPath, sizeof search.loadedPath, mapping.path);
        search.loadedBase = mapping.start;
    }
    if (search.address < mapping.start || search.address >= mapping.end)
        return true;
    search.found = true;
    copyText(search.path, sizeof search.path, mapping.path);
    // A file is usually mapped in several pieces. With a piece at 0x7000 for offset 0 and the
    // address in one at 0x9000 for offset 0x2000, the base is 0x7000. If the last offset 0 mapping
    // belonged to another file, the base is computed instead: 0x9000 - 0x2000 = 0x7000.
    search.base = std::strcmp(search.loadedPath, mapping.path) == 0
        ? search.loadedBase
        : mapping.start - mapping.offset;
    return false;
}

} // namespace

bool findModule(std::uint64_t address, char* name, std::size_t nameCapacity, std::uint64_t& base)
{
    ModuleSearch search {};
    search.address = address;
    if (!forEachMapping(visitForModule, &search) || !search.found)
        return false;
    const char* fileName = std::strrchr(search.path, '/');
    copyText(name, nameCapacity, fileName != nullptr ? fileName + 1 : search.path);
    base = search.base;
    return true;
}

// Copies raw blocks without LineReader, so long lines arrive uncut. If the map cannot be opened,
// nothing is written.
void copyMemoryMap(int fd)
{
    const int mapsFd = openMaps();
    if (mapsFd < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(mapsFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        writeAll(fd, buffer, static_cast<std::size_t>(count));
    }
    ::close(mapsFd);
}

} // namespace ov::crash

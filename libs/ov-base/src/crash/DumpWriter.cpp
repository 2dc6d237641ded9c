#include "crash/DumpWriter.h"

#include "crash/FixedText.h"
#include "crash/ProcessMaps.h"

#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ov::crash {

namespace {

// Regions larger than this are reservations (sanitizer shadow memory, arena
// reserves), not data worth a dump.
constexpr std::uint64_t MaxDumpedRegion = 64ull * 1024 * 1024;
constexpr std::size_t MemoryChunk = 64 * 1024;

int createDumpFile(const char* path)
{
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path, Flags, 0600);
    if (fd < 0 && errno == EEXIST) {
        // An earlier dump of the same second, or something planted at the
        // name: remove the name (a link goes, its target stays) and create
        // afresh. In a shared sticky folder another user's file cannot be
        // removed, and then no dump is written.
        if (::unlink(path) == 0)
            fd = ::open(path, Flags, 0600);
    }
    if (fd >= 0)
        ::fchmod(fd, 0600);
    return fd;
}

void writeLine(int fd, const char* label, std::uint64_t value)
{
    char buffer[128];
    Appender line(buffer, sizeof buffer);
    line.append(label).append(" 0x");
    appendHex(line, value, 16);
    line.append('\n');
    writeText(fd, line.text());
}

void writeRegisters(int fd, const CrashSnapshot& snapshot)
{
    writeText(fd, "\nRegisters:\n");
    if (!snapshot.hasContext) {
        writeText(fd, "none\n");
        return;
    }
    for (std::size_t i = 0; i < snapshot.context.registerCount; ++i)
        writeLine(fd, snapshot.context.registers[i].name, snapshot.context.registers[i].value);
}

void writeBacktrace(int fd, const CrashSnapshot& snapshot)
{
    writeText(fd, "\nBacktrace:\n");
    ::backtrace_symbols_fd(snapshot.frames, static_cast<int>(snapshot.frameCount), fd);
}

/// Copies memory with the write system call itself: it answers EFAULT for
/// unreadable pages instead of faulting, and no sanitizer checks the bytes.
void writeMemory(int fd, std::uint64_t start, std::uint64_t end)
{
    static const char Zeros[MemoryChunk] = {};
    for (std::uint64_t address = start; address < end;) {
        const auto size
            = static_cast<std::size_t>(end - address < MemoryChunk ? end - address : MemoryChunk);
        const long written = ::syscall(SYS_write, fd, reinterpret_cast<const void*>(address), size);
        if (written > 0) {
            address += static_cast<std::uint64_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EFAULT) {
            writeAll(fd, Zeros, size);
            address += size;
        } else {
            return;
        }
    }
}

bool writeWritableRegion(const MemoryMapping& mapping, void* context)
{
    const int fd = *static_cast<const int*>(context);
    const bool writable = mapping.permissions[0] == 'r' && mapping.permissions[1] == 'w';
    const bool special = std::strncmp(mapping.path, "[v", 2) == 0;
    if (!writable || special || mapping.end - mapping.start > MaxDumpedRegion)
        return true;
    char buffer[128];
    Appender header(buffer, sizeof buffer);
    header.append("Region 0x");
    appendHex(header, mapping.start, 16);
    header.append(" size ");
    appendDecimal(header, static_cast<std::int64_t>(mapping.end - mapping.start));
    header.append('\n');
    writeText(fd, header.text());
    writeMemory(fd, mapping.start, mapping.end);
    writeText(fd, "\n");
    return true;
}

} // namespace

bool writeDump(
    const char* path, const char* crashText, const CrashSnapshot& snapshot, bool withFullMemory)
{
    const int fd = createDumpFile(path);
    if (fd < 0)
        return false;
    writeText(fd, "ORVANE CRASH DUMP 1\n\nReport:\n");
    writeText(fd, crashText);
    writeText(fd, "\n");
    writeRegisters(fd, snapshot);
    writeBacktrace(fd, snapshot);
    writeText(fd, "\nMemory map:\n");
    copyMemoryMap(fd);
    if (withFullMemory) {
        writeText(fd, "\nMemory:\n");
        int target = fd;
        forEachMapping(writeWritableRegion, &target);
    }
    ::close(fd);
    return true;
}

} // namespace ov::crash

#pragma once

#include <cstddef>
#include <cstdint>

// The process's memory map (/proc/self/maps) read with plain system calls
// into fixed buffers, usable from a signal handler.
namespace ov::crash {

struct MemoryMapping {
    std::uint64_t start;
    std::uint64_t end;
    std::uint64_t offset;
    /// "rwxp" style, zero-terminated.
    char permissions[5];
    /// The mapped file or a pseudo name like "[stack]"; empty for anonymous
    /// memory. Valid only during the visit.
    const char* path;
};

/// Calls `visit` for each mapping in address order until it answers false.
/// Answers false when the map cannot be read.
bool forEachMapping(bool (*visit)(const MemoryMapping& mapping, void* context), void* context);

/// The file-backed module holding `address`: its file name (without folder)
/// and the address it is loaded at. Answers false when no module holds it.
bool findModule(std::uint64_t address, char* name, std::size_t nameCapacity, std::uint64_t& base);

/// Copies the memory map as text to a file descriptor.
void copyMemoryMap(int fd);

} // namespace ov::crash

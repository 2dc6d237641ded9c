#pragma once

#include "crash/CrashSnapshot.h"

namespace ov::crash {

/// Writes a dump: the crash report, the registers (when the snapshot has
/// them), the backtrace, the memory map and, with `withFullMemory`, the
/// content of the process's writable memory.
///
/// The file is created new, readable by its owner only, and never through a
/// link someone placed at its name; a file of the same name left by an
/// earlier dump is replaced. Answers false when it cannot be created.
bool writeDump(
    const char* path, const char* crashText, const CrashSnapshot& snapshot, bool withFullMemory);

} // namespace ov::crash

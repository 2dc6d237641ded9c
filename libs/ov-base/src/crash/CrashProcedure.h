#pragma once

#include <ov/base/crash/CrashHandling.h>

#include "crash/CrashSnapshot.h"
#include "crash/FixedText.h"

namespace ov::crash {

/// Handles one crash: waits while another thread handles one (500 ms
/// sleeps), builds the report, writes the dump, keeps the five newest dumps
/// and calls `handler` (if any) with the report and the dump path.
///
/// A crash of the thread that is already handling one ends the process at
/// once. If the handler leaves by an exception, the next crash can still be
/// handled.
void runCrashProcedure(
    const CrashSnapshot& snapshot, const char* callName, CrashHandling::CrashHandler handler);

/// Appends "Thread: <name> (<id>)", the calling thread's name and id.
void appendThreadLine(Appender& text);

} // namespace ov::crash

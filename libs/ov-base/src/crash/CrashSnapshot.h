#pragma once

#include <ov/base/crash/ExceptionText.h>

#include <csignal>
#include <cstddef>

// What is kept of a crash at the moment it happens, before the crash
// procedure writes the report and the dump.
namespace ov::crash {

struct CrashSnapshot {
    static constexpr std::size_t MaxFrames = 64;

    ExceptionRecord record;
    ExceptionContext context;
    bool hasContext = false;
    /// Return addresses, the crashing instruction first.
    void* frames[MaxFrames] = {};
    std::size_t frameCount = 0;
};

/// Describes a fatal signal as an exception: access violations with their
/// kind and address, stack overflow, divisions by zero, illegal instructions,
/// breakpoints. Reads the interrupted registers from `userContext`.
void describeSignal(
    int signalNumber, const siginfo_t& info, const void* userContext, CrashSnapshot& snapshot);

/// Records the calling thread's call stack, dropping the frames above
/// `firstAddress` when it is among them (the signal handler's own frames).
void captureBacktrace(CrashSnapshot& snapshot, std::uint64_t firstAddress);

/// Loads what the backtrace needs, so its first use in a signal handler does
/// not have to.
void prepareBacktrace();

} // namespace ov::crash

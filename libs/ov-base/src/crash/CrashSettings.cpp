#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

#include "crash/CrashSettings.h"

#include <atomic>
#include <cstdint>

namespace ov::CrashHandling {

namespace {

// Dump-type flags as the dump format names them.
constexpr std::uint32_t DumpWithFullMemory = 0x2;

// Atomics only so a crash on another thread reads a whole value; the order of
// stores does not matter.
std::atomic<CrashHandler> g_defaultHandler { &CrashHandlerConsole };
std::atomic<std::uint32_t> g_dumpFlags { 0 };

} // namespace

CrashHandler GetDefaultCrashHandler()
{
    return g_defaultHandler.load(std::memory_order_relaxed);
}

void SetDefaultCrashHandler(CrashHandler handler)
{
    g_defaultHandler.store(handler, std::memory_order_relaxed);
}

void SetDumpWithFullMemory(bool withFullMemory)
{
    if (withFullMemory)
        g_dumpFlags.fetch_or(DumpWithFullMemory, std::memory_order_relaxed);
    else
        g_dumpFlags.fetch_and(~DumpWithFullMemory, std::memory_order_relaxed);
}

} // namespace ov::CrashHandling

namespace ov::crash {

bool dumpsWithFullMemory()
{
    return (CrashHandling::g_dumpFlags.load(std::memory_order_relaxed)
               & CrashHandling::DumpWithFullMemory)
        != 0;
}

} // namespace ov::crash

/*
 * Turns a crash snapshot into a text report and a dump file, then hands both to the handler.
 * runCrashProcedure lets one thread through at a time by holding a CrashTurn from before the
 * report is built until the handler has returned or thrown. HandleUncaughtThreadException builds a
 * shorter report and joins the same path at writeDumpAndCallHandler, without taking a turn.
 */
#include "crash/CrashProcedure.h"

#include "crash/CrashSettings.h"
#include "crash/DumpName.h"
#include "crash/DumpRetention.h"
#include "crash/DumpWriter.h"
#include "crash/FixedText.h"
#include "crash/ThreadIdentity.h"

#include <ov/base/crash/CrashHandling.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace ov::crash {

namespace {

// These buffers lie on the stack, about 24 KiB in all with a four-byte wchar_t. The procedure may
// run on a thread's alternate signal stack, so larger values need more room there too.
constexpr std::size_t ReportCapacity = 8192;
constexpr std::size_t PathCapacity = 4096;
constexpr std::size_t WidePathCapacity = 2048;
constexpr std::size_t DumpsKept = 5;

std::atomic<int> g_crashInProgress { 0 };
std::atomic<pid_t> g_crashingThread { 0 };

void sleepHalfSecond()
{
    timespec remaining { 0, 500'000'000 };
    // nanosleep stores the time left when a signal interrupts it, so the loop sleeps just the
    // rest.
    while (::nanosleep(&remaining, &remaining) != 0) { }
}

/// Takes the crash-in-progress flag; other threads' crashes wait for it.
void waitForTurn()
{
    const pid_t self = currentThreadId();
    // An old value of 0 means the flag was free and is now ours; 1 means some thread holds it,
    // perhaps this one.
    while (g_crashInProgress.exchange(1) == 1) {
        if (g_crashingThread.load() == self) {
            // The crash procedure or its handler crashed: waiting for
            // ourselves would never end.
            writeText(2, "Crash while handling a crash; ending the process.\n");
            ::_exit(-1);
        }
        sleepHalfSecond();
    }
    g_crashingThread.store(self);
}

/// Releases the flag also when the handler leaves by an exception.
struct CrashTurn {
    CrashTurn() { waitForTurn(); }
    ~CrashTurn()
    {
        // The thread id is cleared before the flag. In the other order a waiting thread could take
        // the flag and store its id, only to have it wiped here, and a second crash on that thread
        // would then wait for itself forever.
        g_crashingThread.store(0);
        g_crashInProgress.store(0);
    }
    CrashTurn(const CrashTurn&) = delete;
    CrashTurn& operator=(const CrashTurn&) = delete;
};

/// Writes the dump and trims the folder (both take place whether or not the
/// dump could be written), then calls `handler`, if any, with the report and
/// the dump path.
void writeDumpAndCallHandler(
    const char* crashText, const CrashSnapshot& snapshot, CrashHandling::CrashHandler handler)
{
    char pathBuffer[PathCapacity];
    Appender path(pathBuffer, sizeof pathBuffer);
    makeDumpPath(path);
    writeDump(path.text(), crashText, snapshot, dumpsWithFullMemory());

    char folder[PathCapacity];
    std::memcpy(folder, path.text(), path.length() + 1);
    // "/tmp/a.dmp" becomes "/tmp", while "/a.dmp" keeps its slash and becomes "/" rather than an
    // empty name.
    if (char* lastSlash = std::strrchr(folder, '/'))
        *(lastSlash == folder ? lastSlash + 1 : lastSlash) = '\0';
    keepNewestDumps(folder, DumpsKept);

    if (handler == nullptr)
        return;
    wchar_t widePathBuffer[WidePathCapacity];
    detail::TextAppender<wchar_t> widePath(widePathBuffer, WidePathCapacity);
    utf8ToWide(path.text(), widePath);
    handler(crashText, widePath.text());
}

} // namespace

void appendThreadLine(Appender& text)
{
    const pid_t id = currentThreadId();
    text.append("Thread: ");
    // A thread without a name gets one made from its id, as in "Thread: Thread4711 (4711)".
    if (const char* name = currentThreadNameIfSet()) {
        text.append(name);
    } else {
        text.append("Thread");
        appendDecimal(text, id);
    }
    text.append(" (");
    appendDecimal(text, id);
    text.append(")");
}

void runCrashProcedure(
    const CrashSnapshot& snapshot, const char* callName, CrashHandling::CrashHandler handler)
{
    const CrashTurn turn;

    char reportBuffer[ReportCapacity];
    Appender report(reportBuffer, sizeof reportBuffer);
    if (callName != nullptr)
        report.append("Detected crash in ").append(callName).append(":\n");
    else
        report.append("Detected crash:");
    appendThreadLine(report);
    report.append("\n");
    GetExceptionText(&snapshot.record, snapshot.hasContext ? &snapshot.context : nullptr, report);

    writeDumpAndCallHandler(report.text(), snapshot, handler);
}

} // namespace ov::crash

namespace ov::CrashHandling {

void HandleUncaughtThreadException(const char* text, CrashHandler handler)
{
    using namespace ov::crash;
    char reportBuffer[ReportCapacity];
    Appender report(reportBuffer, sizeof reportBuffer);
    report.append("An uncaught C++ exception occured:\n").append(text).append("\n");
    appendThreadLine(report);

    // There was no signal, so the record stays as constructed and hasContext stays false; only the
    // call stack is filled in. The address 0 matches no real frame, so the stack is kept whole.
    CrashSnapshot snapshot;
    captureBacktrace(snapshot, 0);
    writeDumpAndCallHandler(report.text(), snapshot, handler);
}

} // namespace ov::CrashHandling

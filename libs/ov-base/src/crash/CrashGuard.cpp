#include <ov/base/crash/CrashHandling.h>

#include "crash/CrashProcedure.h"
#include "crash/CrashSnapshot.h"
#include "crash/ThreadCrashStack.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <mutex>
#include <unistd.h>

// Fatal signals stand for processor exceptions here. A signal on a thread
// inside a guard jumps back to that guard's frame, where the crash procedure
// runs on an intact stack outside the signal handler; a signal anywhere else
// is handled in the handler itself (on the thread's alternate stack) when
// crash handling is installed, and passed on otherwise.
namespace ov::CrashHandling {

namespace {

using crash::CrashSnapshot;

constexpr int CrashSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP };
constexpr std::size_t CrashSignalCount = sizeof CrashSignals / sizeof CrashSignals[0];

struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* previous;
    CrashSnapshot snapshot;
};

__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* t_activeGuard = nullptr;

struct sigaction g_previousActions[CrashSignalCount];
std::once_flag g_signalsInstalled;
std::once_flag g_crashHandlingInstalled;
std::atomic<bool> g_topLevelInstalled { false };
std::terminate_handler g_previousTerminate = nullptr;

} // namespace

namespace detail {

/// Carries the name and handler of crashes outside any guard.
class DummySafeCallData final : public SafeCallData {
public:
    DummySafeCallData()
        : SafeCallData("unknown function", GetDefaultCrashHandler())
    {
    }
    void call() override { }
};

} // namespace detail

namespace {

/// Reports a crash outside any guard. The handler's exceptions cannot leave
/// a signal handler or a terminate handler, so they end here.
void reportUnguardedCrash(const CrashSnapshot& snapshot)
{
    detail::DummySafeCallData data;
    try {
        crash::runCrashProcedure(snapshot, data.name, data.handler);
    } catch (...) {
    }
}

std::size_t signalIndex(int signalNumber)
{
    for (std::size_t i = 0; i < CrashSignalCount; ++i) {
        if (CrashSignals[i] == signalNumber)
            return i;
    }
    return 0;
}

/// Lets the signal take its course once the handler returns: a fault
/// happens again, a sent signal or a breakpoint is raised again.
void redeliver(int signalNumber, const siginfo_t& info, const struct sigaction& action)
{
    ::sigaction(signalNumber, &action, nullptr);
    if (info.si_code <= 0 || signalNumber == SIGTRAP)
        ::raise(signalNumber);
}

void onCrashSignal(int signalNumber, siginfo_t* info, void* userContext)
{
    if (GuardFrame* guard = t_activeGuard) {
        t_activeGuard = guard->previous;
        crash::describeSignal(signalNumber, *info, userContext, guard->snapshot);
        crash::captureBacktrace(guard->snapshot, guard->snapshot.record.address);
        siglongjmp(guard->jump, 1);
    }
    if (g_topLevelInstalled.load()) {
        CrashSnapshot snapshot;
        crash::describeSignal(signalNumber, *info, userContext, snapshot);
        crash::captureBacktrace(snapshot, snapshot.record.address);
        reportUnguardedCrash(snapshot);
        // Left to the system: the process dies of its signal.
        struct sigaction defaultAction { };
        defaultAction.sa_handler = SIG_DFL;
        redeliver(signalNumber, *info, defaultAction);
        return;
    }
    redeliver(signalNumber, *info, g_previousActions[signalIndex(signalNumber)]);
}

void installSignalHandlers()
{
    std::call_once(g_signalsInstalled, [] {
        crash::prepareBacktrace();
        ::tzset();
        struct sigaction action { };
        action.sa_sigaction = onCrashSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < CrashSignalCount; ++i)
            ::sigaction(CrashSignals[i], &action, &g_previousActions[i]);
    });
}

[[noreturn]] void onTerminate()
{
    CrashSnapshot snapshot;
    snapshot.record.code = ExceptionCode::CppException;
    snapshot.record.address = reinterpret_cast<std::uint64_t>(__builtin_return_address(0));
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        snapshot.record.parameterCount = 1;
        snapshot.record.parameters[0] = reinterpret_cast<std::uint64_t>(type);
    }
    crash::captureBacktrace(snapshot, 0);
    reportUnguardedCrash(snapshot);
    if (g_previousTerminate != nullptr)
        g_previousTerminate();
    std::abort();
}

} // namespace

void InitCrashHandling(CrashHandler handler)
{
    std::call_once(g_crashHandlingInstalled, [handler] {
        SetDefaultCrashHandler(handler);
        installSignalHandlers();
        crash::prepareThreadForCrashes();
        g_previousTerminate = std::set_terminate(onTerminate);
        g_topLevelInstalled.store(true);
    });
}

void SafeCallImpl(SafeCallData* data)
{
    installSignalHandlers();
    crash::prepareThreadForCrashes();

    GuardFrame frame;
    frame.previous = t_activeGuard;
    if (sigsetjmp(frame.jump, 1) == 0) {
        t_activeGuard = &frame;
        try {
            data->call();
        } catch (...) {
            t_activeGuard = frame.previous;
            throw;
        }
        t_activeGuard = frame.previous;
        return;
    }
    // Back from the signal handler of a crash in the call.
    t_activeGuard = frame.previous;
    crash::runCrashProcedure(frame.snapshot, data->name, data->handler);
    ::_exit(-1);
}

} // namespace ov::CrashHandling

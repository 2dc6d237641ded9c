#pragma once

#include <ov/base/Export.h>

#include <optional>
#include <type_traits>
#include <utility>

/// Process-wide crash handling: a guard around thread bodies that turns a
/// crash (a fatal signal such as an access violation, stack overflow or
/// division by zero) into a crash report, a dump file in the temporary folder
/// (the five newest kept) and a call of a crash handler, and then ends the
/// process with exit code -1. Thrown C++ exceptions are not crashes: they pass
/// through the guard unchanged.
namespace ov::CrashHandling {

/// Receives the crash report (zero-terminated 8-bit text) and the dump path.
using CrashHandler = void (*)(const char* crashText, const wchar_t* dumpPath);

/// A guarded call: a name for the report, the handler for its crash, and the
/// work itself in `call`.
struct OV_BASE_EXPORT SafeCallData {
    SafeCallData(const char* callName, CrashHandler crashHandler) noexcept
        : name(callName)
        , handler(crashHandler)
    {
    }
    virtual ~SafeCallData() = default;
    virtual void call() = 0;

    /// Shown in the report; not owned; may be null.
    const char* name;
    CrashHandler handler;
};

/// A guarded call of any callable, keeping its result:
///
///     auto body = [&] { return runApplication(); };
///     TemplSafeCallData<decltype(body)> data("Program Main Function", GetDefaultCrashHandler(),
///     body); SafeCallImpl(&data); return data.result();
template <typename Callable> class TemplSafeCallData final : public SafeCallData {
public:
    using Result = std::invoke_result_t<Callable&>;
    static_assert(!std::is_reference_v<Result>, "a guarded call returns its result by value");

    TemplSafeCallData(const char* callName, CrashHandler crashHandler, Callable& callable)
        : SafeCallData(callName, crashHandler)
        , m_callable(callable)
    {
    }

    void call() override
    {
        if constexpr (std::is_void_v<Result>)
            m_callable();
        else
            m_result.emplace(m_callable());
    }

    /// The value returned by the callable; only valid after `call` returned.
    template <typename R = Result>
    requires(!std::is_void_v<R>) R& result() { return *m_result; }

private:
    struct NoResult { };
    Callable& m_callable;
    [[no_unique_address]] std::conditional_t<std::is_void_v<Result>, NoResult,
        std::optional<Result>>
        m_result;
};

/// Installs crash handling once per process: the handlers of fatal signals
/// for crashes outside any guard (reported as a crash in "unknown function",
/// after which the process dies of its signal), the same for C++ exceptions
/// nobody caught, and `handler` as the default handler. Later calls do nothing.
OV_BASE_EXPORT void InitCrashHandling(CrashHandler handler);

OV_BASE_EXPORT CrashHandler GetDefaultCrashHandler();
OV_BASE_EXPORT void SetDefaultCrashHandler(CrashHandler handler);

/// With full memory, dumps also hold the content of the process's writable
/// memory.
OV_BASE_EXPORT void SetDumpWithFullMemory(bool withFullMemory);

/// Runs `data->call()` under the crash guard. Returns when the call returns;
/// a thrown exception reaches the caller unchanged. A crash in the call is
/// reported to `data->handler`, after which the process ends with exit code
/// -1, unless the handler leaves by an exception, which then reaches the
/// caller instead. Objects of the crashed frames are not destroyed.
OV_BASE_EXPORT void SafeCallImpl(SafeCallData* data);

/// For a thrown exception that nobody caught (`text` describes it, may be
/// null): writes a report and a dump and calls `handler`. Does not end the
/// process.
OV_BASE_EXPORT void HandleUncaughtThreadException(const char* text, CrashHandler handler);

/// Names the calling thread for crash reports.
OV_BASE_EXPORT void CrashSafeThreadBegin(const char* name);
/// Marks the calling thread's guarded work as done: its name becomes
/// "Unused thread".
OV_BASE_EXPORT void CrashSafeThreadEnd();

/// Names the calling thread for its lifetime and marks it unused afterwards.
class CrashSafeThreadScope {
public:
    explicit CrashSafeThreadScope(const char* name) { CrashSafeThreadBegin(name); }
    ~CrashSafeThreadScope() { CrashSafeThreadEnd(); }
    CrashSafeThreadScope(const CrashSafeThreadScope&) = delete;
    CrashSafeThreadScope& operator=(const CrashSafeThreadScope&) = delete;
};

} // namespace ov::CrashHandling

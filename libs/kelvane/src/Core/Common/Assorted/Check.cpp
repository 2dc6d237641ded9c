/*
 * Turns a failed check into a CheckFailure exception, after offering it to one process-wide hook.
 * The hook sits in an atomic pointer, so it can be swapped while other threads report.
 */
#include <kelvane/Core/Common/Assorted/Check.h>

#include <atomic>

namespace kelvane {

namespace {
std::atomic<CheckReportHook> installedHook { nullptr };
} // namespace

CheckReportHook setCheckReportHook(CheckReportHook hook) noexcept
{
    return installedHook.exchange(hook);
}

CheckFailure::CheckFailure(const char* condition)
    : std::logic_error(condition)
{
}

CheckFailure::~CheckFailure() = default;

namespace detail {

void reportCheck(const char* condition, const char* file, int line) noexcept
{
    // Read once into a local, so a hook removed by another thread meanwhile cannot turn this into
    // a null call.
    if (CheckReportHook hook = installedHook.load())
        hook(condition, file, line);
}

void failCheck(const char* condition, const char* file, int line)
{
    reportCheck(condition, file, line);
    // Reached only when the hook returns.
    throw CheckFailure(condition);
}

} // namespace detail

} // namespace kelvane

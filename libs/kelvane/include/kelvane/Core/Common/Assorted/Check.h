#pragma once

#include <kelvane/Core/Common/Assorted/Error.h>
#include <kelvane/Export.h>

#include <stdexcept>

namespace kelvane {

/// Receives every failed check of the library: the condition text as the
/// library states it, and the source file and line that made the check.
/// Called on the thread that failed the check; it must not throw.
using CheckReportHook = void (*)(const char* condition, const char* file, int line);

/// Installs `hook` (null restores the default, which reports nothing: no C
/// function of the library may print) and answers the one installed before.
/// The hook is process-wide; installing it is safe from any thread.
KELVANE_EXPORT CheckReportHook setCheckReportHook(CheckReportHook hook) noexcept;

/// A failed check: a programming error of the caller (an index outside a
/// collection, a shape that does not fit), never bad input data. `what()` is
/// the condition text, for example "(itemNum < mNumItems) && (itemNum >=0)".
/// The operation that throws it has changed nothing before the check.
/// A member of the library's exception family (`kelvane::Error`).
class KELVANE_EXPORT CheckFailure : public std::logic_error, public Error {
public:
    explicit CheckFailure(const char* condition);
    ~CheckFailure() override;
    const char* what() const noexcept override { return std::logic_error::what(); }
};

namespace detail {
/// Sends a failed check to the installed hook.
KELVANE_EXPORT void reportCheck(const char* condition, const char* file, int line) noexcept;
/// Reports a failed check and throws `CheckFailure` with its text.
[[noreturn]] KELVANE_EXPORT void failCheck(const char* condition, const char* file, int line);
} // namespace detail

} // namespace kelvane

/// Checks `condition`; when it does not hold, reports `text` and throws
/// `kelvane::CheckFailure`. The text is given apart from the expression so
/// that the reported condition stays exactly the documented one.
#define KV_CHECK(condition, text)                                                                  \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::kelvane::detail::failCheck(text, __FILE__, __LINE__);                                \
    } while (false)

/// Checks `condition`; when it does not hold, reports `text` and returns
/// `result` from the calling function: for operations that answer a status
/// after a failed check instead of throwing.
#define KV_CHECK_OR_RETURN(condition, text, result)                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ::kelvane::detail::reportCheck(text, __FILE__, __LINE__);                              \
            return result;                                                                         \
        }                                                                                          \
    } while (false)

#pragma once

// Every C export runs its body through one of these: no exception (out of
// memory, a failed check, anything from Little CMS) may cross the C boundary,
// and the calling thread's last error text tells the caller why a call
// answered its failure value.

#include "CInterface/LastError.h"

#include <exception>
#include <new>
#include <utility>

namespace kelvane::cinterface {

/// Keeps the text of the exception being handled as the last error.
inline void keepCurrentException() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        setLastError("out of memory");
    } catch (const std::exception& e) {
        setLastError(e.what());
    } catch (...) {
        setLastError("unknown failure");
    }
}

/// The body's answer, or `failure` when it throws. The last error is cleared
/// first; the body keeps a reason (`refuse`) when it answers a failure itself.
template <class Result, class Body> Result guarded(Result failure, Body&& body) noexcept
{
    clearLastError();
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        keepCurrentException();
        return failure;
    }
}

/// Runs the body; when it throws, runs `onFailure` (which must not throw).
template <class Body, class OnFailure> void guardedVoid(Body&& body, OnFailure&& onFailure) noexcept
{
    clearLastError();
    try {
        std::forward<Body>(body)();
    } catch (...) {
        keepCurrentException();
        std::forward<OnFailure>(onFailure)();
    }
}

} // namespace kelvane::cinterface

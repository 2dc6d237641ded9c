#pragma once

// Every C export runs its body through one of these: no exception (out of
// memory, a failed check, anything from Little CMS) may cross the C boundary.

#include <utility>

namespace kelvane::cinterface {

/// The body's answer, or `failure` when it throws.
template <class Result, class Body> Result guarded(Result failure, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

/// Runs the body; when it throws, runs `onFailure` (which must not throw).
template <class Body, class OnFailure> void guardedVoid(Body&& body, OnFailure&& onFailure) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        std::forward<OnFailure>(onFailure)();
    }
}

} // namespace kelvane::cinterface

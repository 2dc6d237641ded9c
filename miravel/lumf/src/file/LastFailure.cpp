#include <lumf/LastFailure.h>

#include "LastFailureText.h"

#include <utility>

namespace lumf {

namespace {

// Per thread, so that files opened on other threads cannot replace the
// reason before the caller reads it.
thread_local std::string lastFailure;
thread_local std::uint64_t failuresKept = 0;

} // namespace

std::string getLastFailure()
{
    return lastFailure;
}

namespace detail {

void setLastFailure(std::string text)
{
    lastFailure = std::move(text);
    ++failuresKept;
}

void clearLastFailure()
{
    lastFailure.clear();
}

std::uint64_t lastFailuresKept()
{
    return failuresKept;
}

} // namespace detail

} // namespace lumf

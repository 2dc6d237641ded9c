#include <lumf/LastFailure.h>

#include "LastFailureText.h"

#include <utility>

namespace lumf {

namespace {

// Per thread, so that files opened on other threads cannot replace the
// reason before the caller reads it.
thread_local std::string lastFailure;

} // namespace

std::string getLastFailure()
{
    return lastFailure;
}

namespace detail {

void setLastFailure(std::string text)
{
    lastFailure = std::move(text);
}

void clearLastFailure()
{
    lastFailure.clear();
}

} // namespace detail

} // namespace lumf

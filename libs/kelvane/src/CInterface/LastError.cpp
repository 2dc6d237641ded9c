#include "CInterface/LastError.h"

#include <kelvane/KelvaneC.h>

#include <cstring>

namespace kelvane::cinterface {

namespace {

// A fixed buffer: keeping a reason must neither allocate nor throw, since it
// runs where out of memory is being reported.
constexpr std::size_t kReasonSize = 512;
thread_local char lastReason[kReasonSize] = {};

} // namespace

void clearLastError() noexcept
{
    lastReason[0] = '\0';
}

void setLastError(const char* reason) noexcept
{
    if (!reason)
        reason = "unknown failure";
    std::strncpy(lastReason, reason, kReasonSize - 1);
    lastReason[kReasonSize - 1] = '\0';
}

} // namespace kelvane::cinterface

extern "C" const char* KVGetLastErrorText(void)
{
    return kelvane::cinterface::lastReason;
}

#pragma once

// The reason of the last failure of a C export on the calling thread, read
// through KVGetLastErrorText: the C functions answer their prescribed failure
// values, so the reason has to live beside them.

namespace kelvane::cinterface {

/// Forgets the calling thread's last failure.
void clearLastError() noexcept;
/// Keeps `reason` (shortened to the buffer's size) as the calling thread's
/// last failure.
void setLastError(const char* reason) noexcept;

/// Keeps `reason` and answers `failure`: `return refuse(0, "...")`.
template <class Result> Result refuse(Result failure, const char* reason) noexcept
{
    setLastError(reason);
    return failure;
}

} // namespace kelvane::cinterface

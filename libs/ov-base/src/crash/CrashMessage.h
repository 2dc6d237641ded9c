#pragma once

#include "crash/FixedText.h"

#include <cstddef>

namespace ov::crash {

/// Characters of the crash message and of the message with the path put in,
/// the terminator included.
constexpr std::size_t CrashMessageCapacity = 9216;

/// `message` with its first "%1" replaced by `path`, cut to what `out` holds.
void substituteCrashMessage(
    const wchar_t* message, const wchar_t* path, detail::TextAppender<wchar_t>& out);

/// The crash message (`SetCrashMessage`) with `path` put in, as UTF-8. The
/// text lives in a process-wide buffer until the next call.
const char* crashMessageFor(const wchar_t* path);

} // namespace ov::crash

#pragma once

#include <ov/base/Export.h>

/// The ready-made crash handlers and the message they show. In the message,
/// the first "%1" stands for the dump path.
namespace ov::CrashHandling {

/// Writes the message and "Crash details:" with the crash text to the error
/// stream. The initial default handler.
OV_BASE_EXPORT void CrashHandlerConsole(const char* crashText, const wchar_t* dumpPath);

/// Writes "ORVANE CRASH DETECTOR", the message and the crash details to the
/// error stream, then throws `std::runtime_error` carrying the crash text.
OV_BASE_EXPORT void CrashHandlerCppExc(const char* crashText, const wchar_t* dumpPath);

/// Shows the crash dialog "ORVANE CRASH DETECTOR" (the message, "Exit" and
/// "Details") and returns when it is closed. Without a display, or when the
/// dialog cannot be shown, writes what it would show to the error stream.
OV_BASE_EXPORT void CrashHandlerUI(const char* crashText, const wchar_t* dumpPath);

/// Replaces the message; texts longer than 9215 characters are cut there.
OV_BASE_EXPORT void SetCrashMessage(const wchar_t* message);

} // namespace ov::CrashHandling

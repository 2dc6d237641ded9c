/*
 * Keeps the crash message template and turns it into UTF-8 text for the handlers. SetCrashMessage
 * overwrites the template; crashMessageFor puts the dump path into it in one static buffer and
 * converts the result into a second one. Both buffers are reused by each call.
 */
#include "crash/CrashMessage.h"

#include <ov/base/crash/CrashHandlers.h>

#include <cwchar>

namespace ov::crash {

namespace {

wchar_t g_message[CrashMessageCapacity]
    = L"A severe program crash was detected, we are sorry for the inconvenience.\n"
      L"    To get more information on the error condition, press \"Details\".\n"
      L"    For debugging purposes, a crash dump file has been generated at location \"%1\". You "
      L"might want to send "
      L"it to the Orvane support team in order to help us create a fix for this error condition.";

// Fixed buffers: handlers run after a crash, when the heap may be damaged.
wchar_t g_substituted[CrashMessageCapacity];
// A character takes at most four bytes in UTF-8, so a full wide buffer still fits.
char g_substitutedUtf8[CrashMessageCapacity * 4];

} // namespace

void substituteCrashMessage(
    const wchar_t* message, const wchar_t* path, detail::TextAppender<wchar_t>& out)
{
    // With "at %1." and "/tmp/a.dmp" the result is "at /tmp/a.dmp."; a later "%1" is copied as it
    // stands.
    const wchar_t* placeholder = std::wcsstr(message, L"%1");
    if (placeholder == nullptr) {
        out.append(message);
        return;
    }
    for (const wchar_t* c = message; c != placeholder; ++c)
        out.append(*c);
    out.append(path);
    out.append(placeholder + 2);
}

const char* crashMessageFor(const wchar_t* path)
{
    detail::TextAppender<wchar_t> substituted(g_substituted, CrashMessageCapacity);
    substituteCrashMessage(g_message, path, substituted);
    Appender utf8(g_substitutedUtf8, sizeof g_substitutedUtf8);
    wideToUtf8(substituted.text(), utf8);
    return utf8.text();
}

} // namespace ov::crash

namespace ov::CrashHandling {

void SetCrashMessage(const wchar_t* message)
{
    // wcsncpy writes no terminator when the message has 9216 characters or more; the next line
    // then cuts it to 9215.
    std::wcsncpy(crash::g_message, message, crash::CrashMessageCapacity);
    crash::g_message[crash::CrashMessageCapacity - 1] = L'\0';
}

} // namespace ov::CrashHandling

#include <ov/base/crash/CrashHandlers.h>

#include "crash/CrashDialogLauncher.h"
#include "crash/CrashMessage.h"
#include "crash/FixedText.h"

#include <stdexcept>

// Handlers write straight to the error stream's descriptor: the streams may
// be locked or broken by the crash, and a C stream that once took wide
// output refuses narrow output for life. Wide texts go out as UTF-8.
namespace ov::CrashHandling {

namespace {

constexpr int ErrorStream = 2;

void writeMessageAndDetails(const char* crashText, const wchar_t* dumpPath)
{
    crash::writeText(ErrorStream, crash::crashMessageFor(dumpPath));
    crash::writeText(ErrorStream, "Crash details:\n");
    crash::writeText(ErrorStream, crashText);
}

void writeTitledReport(const char* crashText, const wchar_t* dumpPath)
{
    crash::writeText(ErrorStream, "ORVANE CRASH DETECTOR\n");
    crash::writeText(ErrorStream, "---------------------\n");
    writeMessageAndDetails(crashText, dumpPath);
}

} // namespace

void CrashHandlerConsole(const char* crashText, const wchar_t* dumpPath)
{
    writeMessageAndDetails(crashText, dumpPath);
}

void CrashHandlerCppExc(const char* crashText, const wchar_t* dumpPath)
{
    writeTitledReport(crashText, dumpPath);
    throw std::runtime_error(crashText != nullptr ? crashText : "");
}

void CrashHandlerUI(const char* crashText, const wchar_t* dumpPath)
{
    if (!crash::showCrashDialog(
            crash::crashMessageFor(dumpPath), crashText != nullptr ? crashText : ""))
        writeTitledReport(crashText, dumpPath);
}

} // namespace ov::CrashHandling

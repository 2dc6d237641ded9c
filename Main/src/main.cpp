// The program's entry: the application main under the crash guard.
#include <Main/ApplicationMain.h>

#include <ov/base/crash/CrashHandlers.h>
#include <ov/base/crash/CrashHandling.h>

int main(int argc, char** argv)
{
    ov::CrashHandling::InitCrashHandling(ov::CrashHandling::CrashHandlerUI);
    auto body = [&] { return Vistrel::applicationMain(argc, argv); };
    // `data` carries the body into SafeCallImpl and its return value back out, so it must outlive
    // the call. The handlers are installed before any of the body runs.
    ov::CrashHandling::TemplSafeCallData<decltype(body)> data(
        "Program Main Function", ov::CrashHandling::GetDefaultCrashHandler(), body);
    ov::CrashHandling::SafeCallImpl(&data);
    return data.result();
}

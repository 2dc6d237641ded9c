/*
 * Finds the dialog program, runs it as a child process and turns its exit status into a yes or no.
 * showCrashDialog first wants a display, then asks findCrashDialogProgram for a path, spawns that
 * path and blocks until the child ends. Paths are built in fixed buffers on the stack.
 */
#include "crash/CrashDialogLauncher.h"

#include "crash/FixedText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ov::crash {

namespace {

/// folder of `file` + "/" + the dialog program's name, if it is executable.
bool programBeside(const char* file, char* path, std::size_t capacity)
{
    const char* lastSlash = std::strrchr(file, '/');
    if (lastSlash == nullptr)
        return false;
    const auto folderLength = static_cast<std::size_t>(lastSlash - file) + 1;
    // The last 1 is for the terminator: for "/usr/lib/libov-base.so" the folder part has 9
    // characters and the program name 15, so 25 bytes are needed.
    if (folderLength + std::strlen(CrashDialogProgramName) + 1 > capacity)
        return false;
    std::memcpy(path, file, folderLength);
    std::strcpy(path + folderLength, CrashDialogProgramName);
    return ::access(path, X_OK) == 0;
}

} // namespace

bool findCrashDialogProgram(char* path, std::size_t capacity)
{
    Dl_info library {};
    if (::dladdr(reinterpret_cast<void*>(&findCrashDialogProgram), &library) != 0
        && library.dli_fname != nullptr && programBeside(library.dli_fname, path, capacity))
        return true;

    char executable[4096];
    // readlink adds no terminator, so one byte is held back for the one written below.
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0)
        return false;
    executable[length] = '\0';
    return programBeside(executable, path, capacity);
}

bool showCrashDialog(const char* message, const char* crashText)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return false;
    char program[4096];
    if (!findCrashDialogProgram(program, sizeof program))
        return false;

    char* arguments[]
        = { program, const_cast<char*>(message), const_cast<char*>(crashText), nullptr };
    pid_t child = 0;
    if (::posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno == ECHILD)
            return true; // reaped by someone else: it ran.
        if (errno != EINTR)
            return false;
    }
    // A child that was killed by a signal or ended with another status counts as not shown;
    // CrashHandlerUI then writes the report to the error stream.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace ov::crash

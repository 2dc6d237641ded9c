#pragma once

#include <cstddef>

// The crash dialog is a small program of its own: a crashed process may have
// a damaged heap and half-held locks, so it only starts the dialog and waits,
// and the window system is talked to by a healthy process.
namespace ov::crash {

/// The file name of the dialog program, installed beside libov-base.
constexpr const char* CrashDialogProgramName = "ov-crash-dialog";

/// Where the dialog program is: beside this library, else beside the
/// executable. Answers false when it is in neither place.
bool findCrashDialogProgram(char* path, std::size_t capacity);

/// Shows the dialog with `message` (UTF-8) and the crash text behind
/// "Details", and waits until it is closed. Answers false when there is no
/// display or the dialog could not be shown.
bool showCrashDialog(const char* message, const char* crashText);

} // namespace ov::crash

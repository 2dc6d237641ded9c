#pragma once

#include <string>

namespace MIRAVEL::mview {

/// Reads and discards the pending GL error and returns it; `context` only
/// labels the call site.
unsigned int clearGLError(const char* context);

/// 0 when no GL error is pending; otherwise throws std::runtime_error
/// "<context>: OpenGL error 0x<code>: <name>" for the first pending error.
unsigned int checkGLError(const std::string& context);

/// The constant text of a GL error code ("invalid operation", ...),
/// "unknown error" for codes outside the table.
const char* glErrorName(unsigned int code);

} // namespace MIRAVEL::mview

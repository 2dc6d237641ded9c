#pragma once

#include <iosfwd>
#include <string>

namespace MIRAVEL::mview {

/// GLSL name of a GL type or shader-stage enum ("vec3", "sampler2D",
/// "fragment shader", ...); "unknown" for anything outside the table.
const char* glslTypeName(unsigned int type);

/// Every non-empty line of `text` as prefix + line + line break.
void printPrefixedLines(std::ostream& out, const std::string& text, const std::string& prefix);

/// Version, vendor, renderer, optionally the extensions, the texture size
/// limits and the GLSL version of the current context.
void printOpenGLInfo(std::ostream& out, bool listExtensions);

} // namespace MIRAVEL::mview

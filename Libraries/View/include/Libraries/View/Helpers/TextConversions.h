#pragma once

#include <Libraries/Basics/PathText.h>

#include <QString>

#include <string>

namespace Libraries::View::Helpers {

// Paths to and from texts: the program's one set of conversions, in UTF-8.
using Basics::toDisplayQString;
using Basics::toPath;
using Basics::toQString;

/// UTF-8 text, all of it; bytes that are not UTF-8 show as U+FFFD.
QString toQString(const std::string& text);
/// The text as UTF-8, up to its first zero character.
std::string toUtf8String(const QString& text);

} // namespace Libraries::View::Helpers

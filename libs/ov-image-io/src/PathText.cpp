/*
 * Quotes a path for messages with std::quoted: a"b becomes "a\"b".
 */
#include "PathText.h"

#include <iomanip>
#include <sstream>

namespace ov::detail {

std::string quotedPath(const std::filesystem::path& path)
{
    std::ostringstream text;
    text << std::quoted(path.string());
    return text.str();
}

} // namespace ov::detail

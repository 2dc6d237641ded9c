/*
 * Writes text to a temporary file that replaces the target once complete.
 */
#include "DemoTextFile.h"

#include <miravel/utils/TemporaryFile.h>

#include <fstream>
#include <stdexcept>

namespace Vistrel::Demo {

void writeTextFile(const std::filesystem::path& path, const std::string& text)
{
    MIRAVEL::utils::TemporaryFileBeside temporary(path);
    std::ofstream out(temporary.path(), std::ios::binary);
    out << text;
    // Closing flushes the buffer, so the test below also catches late write errors.
    out.close();
    if (!out || !temporary.commit())
        throw std::runtime_error("Cannot write " + path.string());
}

} // namespace Vistrel::Demo

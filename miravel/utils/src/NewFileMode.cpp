/*
 * Computes the mode from the Umask line of /proc/self/status: 0027 gives 0640; without that line
 * the answer is 0644.
 */
#include "NewFileMode.h"

#include <fstream>
#include <string>

namespace MIRAVEL::utils {

mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~mode_t(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

} // namespace MIRAVEL::utils

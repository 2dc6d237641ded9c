/*
 * Counts the viewer's control threads by reading the name of each thread of this process from
 * Linux's /proc.
 */
#include "ControlThreads.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace viewer_test {

int runningControlThreads()
{
    static const std::set<std::string> names { "ScenesControlTh", "MaterialsContro",
        "ObjectsControlT", "EnvironmentCont" };
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        // A thread may end between listing and opening; its name then stays empty and is not
        // counted.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += names.count(name) ? 1 : 0;
    }
    return count;
}

} // namespace viewer_test

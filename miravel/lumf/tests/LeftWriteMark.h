#pragma once

#include "TestTools.h"

#include <filesystem>
#include <string>

namespace lumf::test {

/// Leaves the mark of a program that died with the file at `path` open for
/// writing (leave_write_mark.py): `mark` "plain", or "swmr" for one that
/// wrote as a single writer with concurrent readers. With `userBlock` (a
/// size in bytes), the file is first made anew after a user block of it.
inline void leaveWriteMark(
    const std::filesystem::path& path, const std::string& mark, const std::string& userBlock = "")
{
    namespace tools = MIRAVEL::utils::test;
    // The script kills itself: its status says nothing.
    tools::run(tools::quoted(LUMF_PYTHON) + " "
        + tools::quoted(std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/leave_write_mark.py") + " "
        + tools::quoted(path) + " " + mark + " " + userBlock);
}

} // namespace lumf::test

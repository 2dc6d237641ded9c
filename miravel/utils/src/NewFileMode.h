#pragma once

#include <sys/types.h>

namespace MIRAVEL::utils {

/// The mode a newly created file gets: 0666 without the process's umask,
/// read without changing it (setting the umask to ask is not thread-safe).
mode_t newFileMode();

} // namespace MIRAVEL::utils

/*
 * Advises the kernel to use huge pages for the whole blocks inside a large buffer, and does
 * nothing on other platforms.
 */
#include "HugePageAdvice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumf::detail {

namespace {

constexpr std::uintptr_t hugePageBytes = std::uintptr_t(2) << 20;

} // namespace

void adviseHugePages(void* data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || bytes < hugePageAdviceMinBytes)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down: 4 MiB starting at address 3 MiB advises only 4 to 6
    // MiB.
    const std::uintptr_t first = (start + hugePageBytes - 1) & ~(hugePageBytes - 1);
    const std::uintptr_t last = (start + bytes) & ~(hugePageBytes - 1);
    if (last <= first)
        return;
    // A refusal (no transparent huge pages) leaves ordinary pages: still correct.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace lumf::detail

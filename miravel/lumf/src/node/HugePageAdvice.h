#pragma once

#include <cstddef>

namespace lumf::detail {

/// Buffers from this many bytes up are worth advising: below it the pages a
/// read touches cost too little to matter.
inline constexpr std::size_t hugePageAdviceMinBytes = std::size_t(4) << 20;

/// Asks the kernel to back the untouched, freshly allocated buffer `data` of
/// `bytes` bytes with 2 MiB pages before a read fills it. On these machines
/// every fresh 4 KiB page costs tens of microseconds, which makes a large
/// read into new memory many times slower than the read itself. Only the
/// whole 2 MiB blocks inside the buffer are advised, so memory around it is
/// left alone; small buffers and systems without the advice are skipped.
/// The contents are unchanged; nothing is reported.
///
/// A private stand-in for a shared large-buffer allocator: once the image
/// library allocates its large pixel arrays that way, callers can drop it.
void adviseHugePages(void* data, std::size_t bytes) noexcept;

} // namespace lumf::detail

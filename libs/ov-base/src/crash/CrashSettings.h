#pragma once

namespace ov::crash {

/// Whether dumps hold the process's writable memory (`SetDumpWithFullMemory`).
bool dumpsWithFullMemory();

} // namespace ov::crash

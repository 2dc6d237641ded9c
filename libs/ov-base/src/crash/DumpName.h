#pragma once

#include "crash/FixedText.h"

#include <cstdint>

// Dump files are named "ovdump-%04d-%02d-%02d-%02d-%02d-%02d.dmp" after the
// local time of the crash, in the temporary folder.
namespace ov::crash {

struct DumpTime {
    int year, month, day, hour, minute, second;

    /// Seconds-resolution key that orders times like the calendar does.
    std::int64_t sortKey() const;
};

DumpTime currentDumpTime();

void appendDumpFileName(Appender& text, const DumpTime& time);

/// Answers true only for names exactly of the dump pattern, so foreign files
/// that merely look alike are never counted nor deleted.
bool parseDumpFileName(const char* name, DumpTime& time);

/// The temporary folder: TMPDIR, else "/tmp".
const char* temporaryFolder();

/// folder + "/" + dump file name for the current time.
void makeDumpPath(Appender& path);

} // namespace ov::crash

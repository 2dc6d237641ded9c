#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::carpaint {
struct CarPaintData;
}

namespace MIRAVEL::legacy::btfdecode {

/// Reads a legacy car-paint chunk file ("CPAC", the byte count of all
/// chunks, then chunks of a four-letter name, a 64-bit payload size and the
/// payload) into the XML text and the paint: "HEAD" and "META" set up the
/// flakes, "BRDF" fills the BRDF record and the colour table, "SMPL",
/// "SYNT", "PTCH" and "LIPL" the flake data, "EDIT" the named float edits
/// (kept as float presets). Unknown chunks are skipped. Every payload is
/// read within its declared size.
///
/// With `noFlakes` the flake chunks are skipped and the paint ends with the
/// neutral flake record (one direction, a black 1 x 1 patch, three
/// channels); `skipSynthesis` skips "SYNT" and "PTCH" and only counts the
/// patches. Returns the number of patches read or counted.
///
/// Throws std::runtime_error (of the project's error family) "No carpaint
/// file", "Chunk size <S> exceeds leftover size <R>" (also for a chunk header
/// that does not fit in what is left, S then being the 12 header bytes),
/// "Header chunk has wrong size: <S> (36 expected)", "META chunk before HEAD
/// chunk", "PTCH chunk before HEAD chunk", "Unsupported version of EDIT
/// chunk", "EDIT chunk broken", "Chunk <name> reads past its size", the
/// errors of the payload readers and the BRDF parser, and the end-of-file
/// errors of a file shorter than its chunks. Whatever was read before the
/// failing chunk stays in the paint.
std::uint64_t readCarPaintChunks(std::istream& stream, std::string& xml,
    carpaint::CarPaintData& paint, bool skipSynthesis, bool noFlakes,
    ov::ProgressListener* progress);

} // namespace MIRAVEL::legacy::btfdecode

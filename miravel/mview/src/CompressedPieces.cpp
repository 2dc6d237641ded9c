/*
 * Runs zlib and bzip2 over buffers whose sizes may exceed the libraries' 32-bit counters. Each
 * stream is refilled with a bounded piece whenever its input or output counter reaches zero, while
 * 64-bit totals track what has been handed over. The two decompressors share one loop and differ
 * in the step that calls the library and translates its result. Compression has its own loop,
 * because its output size is not known beforehand.
 */
#include "CompressedPieces.h"

#include <ov/base/Error.h>

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview::SceneFile::detail {

namespace {

std::uint32_t piece(std::uint64_t left, std::uint64_t pieceBytes)
{
    // The minimum is taken in 64 bits before narrowing, so nothing is cut off as long as
    // pieceBytes fits 32 bits. It must also be above zero, or the loops would hand over nothing.
    return static_cast<std::uint32_t>(std::min(left, pieceBytes));
}

} // namespace

std::vector<unsigned char> deflateInPieces(
    const void* data, std::uint64_t size, int level, std::uint64_t pieceBytes)
{
    const auto pieceOf = [pieceBytes](std::uint64_t left) { return piece(left, pieceBytes); };
    z_stream stream {};
    if (deflateInit(&stream, level) != Z_OK)
        throw ov::ErrorOf<std::runtime_error>("Deflate error: " + std::to_string(Z_STREAM_ERROR));
    std::vector<unsigned char> output;
    const auto* input = static_cast<const unsigned char*>(data);
    std::uint64_t inputLeft = size;
    int result = Z_OK;
    do {
        if (stream.avail_in == 0 && inputLeft > 0) {
            // The offset is what has been handed over so far: 10 bytes in pieces of 4 are read at
            // 0, 4 and 8, the last piece being 2 long.
            stream.next_in = const_cast<unsigned char*>(input + (size - inputLeft));
            stream.avail_in = pieceOf(inputLeft);
            inputLeft -= stream.avail_in;
        }
        const std::size_t used = output.size();
        // Once all input is handed over, the bound for the rest usually lets one call finish; the
        // minimum of 64 leaves room for the stream's end. Too small a guess only costs another
        // round.
        const std::uint64_t room = inputLeft == 0
            ? std::max<std::uint64_t>(deflateBound(&stream, stream.avail_in), 64)
            : std::uint64_t(stream.avail_in);
        output.resize(used + pieceOf(room));
        // Set anew each round, since resize may have moved the buffer.
        stream.next_out = output.data() + used;
        stream.avail_out = static_cast<uInt>(output.size() - used);
        // Z_FINISH may be given only after the last piece is handed over, and is then repeated
        // until Z_STREAM_END. Empty input starts with it and yields a complete, empty stream.
        result = deflate(&stream, inputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        // Cuts off the unused room, so the next round appends directly behind the written bytes.
        output.resize(output.size() - stream.avail_out);
    } while (result == Z_OK || result == Z_BUF_ERROR);
    // Frees the zlib state before the result is checked, so that the throw below does not leak it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw ov::ErrorOf<std::runtime_error>("Deflate error: " + std::to_string(result));
    return output;
}

namespace {

// Hands the input and the destination to a zlib or bzip2 stream in pieces
// of at most pieceBytes; `step` runs the decompressor once and tells
// whether it reached the end of the data (true), can go on (nullopt) or
// failed (false).
template <typename Stream, typename Byte, typename Step>
bool decompressInPieces(Stream& stream, const std::vector<unsigned char>& input,
    unsigned char* destination, std::uint64_t size, std::uint64_t pieceBytes, Step step)
{
    const auto pieceOf = [pieceBytes](std::uint64_t left) { return piece(left, pieceBytes); };
    // Both totals count bytes handed to the stream, which may not have used them yet; avail_in and
    // avail_out hold the remainder.
    std::uint64_t inputDone = 0;
    std::uint64_t outputDone = 0;
    // zlib refuses a null output even when there is nothing to write.
    unsigned char noOutput = 0;
    stream.next_out = reinterpret_cast<Byte*>(size == 0 ? &noOutput : destination);
    for (;;) {
        if (stream.avail_in == 0 && inputDone < input.size()) {
            stream.next_in
                = reinterpret_cast<Byte*>(const_cast<unsigned char*>(input.data())) + inputDone;
            stream.avail_in = pieceOf(input.size() - inputDone);
            inputDone += stream.avail_in;
        }
        if (stream.avail_out == 0 && outputDone < size) {
            stream.next_out = reinterpret_cast<Byte*>(destination + outputDone);
            stream.avail_out = pieceOf(size - outputDone);
            outputDone += stream.avail_out;
        }
        // Tells the step that no further piece will follow, which zlib needs to know before it may
        // be told to finish.
        const bool allGiven = inputDone == input.size() && outputDone == size;
        if (const std::optional<bool> ended = step(allGiven))
            return *ended;
        // An empty counter is no failure while pieces remain. With 10 input bytes and pieces of 4,
        // the loop refills after 4 and 8 bytes; running dry after 10 without an end returns false.
        const bool canRefill = (stream.avail_in == 0 && inputDone < input.size())
            || (stream.avail_out == 0 && outputDone < size);
        // Starved with nothing left to give: out of input before the end
        // of the data, or the destination is full.
        if ((stream.avail_in == 0 || stream.avail_out == 0) && !canRefill)
            return false;
    }
}

} // namespace

bool inflateInPieces(const std::vector<unsigned char>& input, unsigned char* destination,
    std::uint64_t size, std::uint64_t pieceBytes)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    const bool ended = decompressInPieces<z_stream, Bytef>(
        stream, input, destination, size, pieceBytes, [&](bool allGiven) -> std::optional<bool> {
            const int result = inflate(&stream, allGiven ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                return true;
            // Z_BUF_ERROR only means that no progress was possible with the present buffers; the
            // shared loop decides whether it can supply more.
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            return std::nullopt;
        });
    inflateEnd(&stream);
    return ended;
}

bool bunzipInPieces(const std::vector<unsigned char>& input, unsigned char* destination,
    std::uint64_t size, std::uint64_t pieceBytes)
{
    bz_stream stream {};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        return false;
    // bzip2 decompression has no finish flag, so the step ignores its argument. BZ_OK also covers
    // a call that ran out of data, which leaves detecting a truncated stream to the loop.
    const bool ended = decompressInPieces<bz_stream, char>(
        stream, input, destination, size, pieceBytes, [&](bool) -> std::optional<bool> {
            const int result = BZ2_bzDecompress(&stream);
            if (result == BZ_STREAM_END)
                return true;
            if (result != BZ_OK)
                return false;
            return std::nullopt;
        });
    BZ2_bzDecompressEnd(&stream);
    return ended;
}

} // namespace MIRAVEL::mview::SceneFile::detail

/*
 * Compresses one buffer in a single pass: output is gathered in 64 KiB chunks, then copied once
 * into malloc memory that passes to the caller.
 */
#include "ZlibCompress.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace ov::detail {

unsigned char* compressWithZlib(const unsigned char* data, int size, int* length, int /*level*/)
{
    z_stream stream {};
    if (deflateInit(&stream, 9) != Z_OK)
        throw std::runtime_error("zlib error on deflateInit()");
    // Runs deflateEnd on every way out, so the throws below do not leak the zlib state.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, deflateEnd);

    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<unsigned char> result;
    std::vector<unsigned char> chunk(65536);
    do {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int status = deflate(&stream, Z_FINISH);
        if (status != Z_OK && status != Z_STREAM_END)
            throw std::runtime_error("zlib error on deflate()");
        // A chunk that comes back full may mean more output is waiting, so the loop ends at the
        // first one with room left.
        result.insert(result.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    } while (stream.avail_out == 0);

    // Asks for at least one byte, since malloc(0) may return null, which would look like a failed
    // allocation.
    auto* copy = static_cast<unsigned char*>(std::malloc(result.empty() ? 1 : result.size()));
    if (!copy)
        throw std::bad_alloc();
    if (!result.empty())
        std::memcpy(copy, result.data(), result.size());
    *length = static_cast<int>(result.size());
    return copy;
}

} // namespace ov::detail

#include "StreamingCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ov::serialization {

#if defined(__SSE2__)
namespace {

constexpr std::size_t lineBytes = 64;
constexpr std::size_t pageBytes = 4096;
/// Pages copied side by side.
constexpr std::size_t pagesTogether = 4;

/// One 64-byte line; `to` is 16-byte aligned.
inline void streamLine(unsigned char* to, const unsigned char* from)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
}

void streamBytes(unsigned char* to, const unsigned char* from, std::size_t byteCount)
{
    // Up to the first 16-byte boundary of the destination as usual.
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(to) % 16) % 16;
    std::memcpy(to, from, head);
    to += head;
    from += head;
    std::size_t left = byteCount - head;
    // Several pages at once, a line of each in turn: the hardware prefetchers
    // follow each page on its own and stop at its end, so four streams keep
    // more of the memory busy than one.
    constexpr std::size_t groupBytes = pagesTogether * pageBytes;
    for (; left >= groupBytes; left -= groupBytes, to += groupBytes, from += groupBytes)
        for (std::size_t offset = 0; offset < pageBytes; offset += lineBytes)
            for (std::size_t page = 0; page < pagesTogether; ++page) {
                const unsigned char* line = from + page * pageBytes + offset;
                _mm_prefetch(reinterpret_cast<const char*>(line + 4 * lineBytes), _MM_HINT_T0);
                streamLine(to + page * pageBytes + offset, line);
            }
    for (; left >= lineBytes; left -= lineBytes, to += lineBytes, from += lineBytes)
        streamLine(to, from);
    // Streamed stores are weakly ordered: they must be visible before
    // anything the caller writes next, as plain stores would be.
    _mm_sfence();
    std::memcpy(to, from, left);
}

/// Stretches of the destination judged together: the unit of huge pages.
constexpr std::uintptr_t stretchBytes = std::uintptr_t { 2 } << 20;

/// Streams into the stretches of the destination whose memory is already in
/// use and copies plainly into those that are not. A fresh page is zeroed by
/// the system when it is first touched, which leaves it in the cache: plain
/// stores then land there, where streamed ones would push the zeros out to
/// memory first.
void copyByResidence(unsigned char* to, const unsigned char* from, std::size_t byteCount)
{
#if defined(__linux__)
    const auto first = reinterpret_cast<std::uintptr_t>(to);
    const std::uintptr_t pageStart = first & ~std::uintptr_t { pageBytes - 1 };
    const std::size_t span = first + byteCount - pageStart;
    std::vector<unsigned char> resident((span + pageBytes - 1) / pageBytes);
    if (::mincore(reinterpret_cast<void*>(pageStart), span, resident.data()) == 0) {
        std::size_t done = 0;
        while (done < byteCount) {
            const std::uintptr_t at = first + done;
            const std::size_t length = std::min<std::size_t>(
                byteCount - done, ((at + stretchBytes) & ~(stretchBytes - 1)) - at);
            if (resident[(at - pageStart) / pageBytes] & 1)
                streamBytes(to + done, from + done, length);
            else
                std::memcpy(to + done, from + done, length);
            done += length;
        }
        return;
    }
#endif
    streamBytes(to, from, byteCount);
}

} // namespace
#endif

void copyBytes(void* destination, const void* source, std::size_t byteCount)
{
#if defined(__SSE2__)
    if (byteCount >= streamingCopyThreshold) {
        copyByResidence(static_cast<unsigned char*>(destination),
            static_cast<const unsigned char*>(source), byteCount);
        return;
    }
#endif
    std::memcpy(destination, source, byteCount);
}

} // namespace ov::serialization

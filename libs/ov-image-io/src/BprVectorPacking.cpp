#include "BprVectorPacking.h"

#if defined(__x86_64__) || defined(__i386__)
#define OV_BPR_VECTOR_PACKING 1
#include <immintrin.h>
#endif

namespace ov::bpr::detail {

#ifdef OV_BPR_VECTOR_PACKING
namespace {

bool hasShuffles()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

// 12 samples (4 groups of 3) into 16 bytes: each group is the big-endian
// 32-bit word s0 << 22 | s1 << 12 | s2 << 2.
__attribute__((target("ssse3"))) std::size_t packTen(
    const std::uint16_t* samples, std::size_t count, std::uint8_t*& out)
{
    const __m128i mask = _mm_set1_epi16(0x3FF);
    // Per 32-bit lane: the first two samples of a group (from the loads of
    // samples 0-7 and 4-11), and the third.
    const __m128i firstPairs
        = _mm_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i secondPairs
        = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 6, 7, 10, 11, 12, 13);
    const __m128i firstThirds
        = _mm_setr_epi8(4, 5, -1, -1, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i secondThirds
        = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, 14, 15, -1, -1);
    // s0 * 1024 + s1 in each lane.
    const __m128i pairWeights = _mm_set1_epi32((1 << 16) | 1024);
    const __m128i bigEndian = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    std::size_t i = 0;
    for (; i + 12 <= count; i += 12, out += 16) {
        const __m128i low
            = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)), mask);
        const __m128i high = _mm_and_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i + 4)), mask);
        const __m128i pairs
            = _mm_or_si128(_mm_shuffle_epi8(low, firstPairs), _mm_shuffle_epi8(high, secondPairs));
        const __m128i thirds = _mm_or_si128(
            _mm_shuffle_epi8(low, firstThirds), _mm_shuffle_epi8(high, secondThirds));
        const __m128i words = _mm_or_si128(
            _mm_slli_epi32(_mm_madd_epi16(pairs, pairWeights), 12), _mm_slli_epi32(thirds, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(words, bigEndian));
    }
    return i;
}

// 8 samples (4 pairs) into 12 bytes: each pair is the big-endian 24-bit
// s0 << 12 | s1.
__attribute__((target("ssse3"))) std::size_t packTwelve(
    const std::uint16_t* samples, std::size_t count, std::uint8_t*& out)
{
    const __m128i mask = _mm_set1_epi16(0xFFF);
    // s0 * 4096 + s1 in each 32-bit lane.
    const __m128i pairWeights = _mm_set1_epi32((1 << 16) | 4096);
    const __m128i bigEndian = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t i = 0;
    // The 16-byte store runs 4 bytes past the group's 12: the next three
    // samples have at least that many, and their packing overwrites them.
    for (; i + 11 <= count; i += 8, out += 12) {
        const __m128i values
            = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)), mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
            _mm_shuffle_epi8(_mm_madd_epi16(values, pairWeights), bigEndian));
    }
    return i;
}

} // namespace

std::size_t packTenBitBlocks(const std::uint16_t* samples, std::size_t count, std::uint8_t*& out)
{
    return hasShuffles() ? packTen(samples, count, out) : 0;
}

std::size_t packTwelveBitBlocks(const std::uint16_t* samples, std::size_t count, std::uint8_t*& out)
{
    return hasShuffles() ? packTwelve(samples, count, out) : 0;
}

#else

std::size_t packTenBitBlocks(const std::uint16_t*, std::size_t, std::uint8_t*&)
{
    return 0;
}

std::size_t packTwelveBitBlocks(const std::uint16_t*, std::size_t, std::uint8_t*&)
{
    return 0;
}

#endif

} // namespace ov::bpr::detail

/*
 * Multiplies each half-float colour triple of a strided range, taken as a row vector, by a 3 x 3
 * matrix and writes the results to a second range.
 */
#include <miravel/decode/TextureDecoder.h>

namespace MIRAVEL::decode {

void transformHalfRgbRange(const float* m, ov::StridedRange<const Imath::half*> source,
    ov::StridedOpenRange<Imath::half*> destination)
{
    const std::size_t sourceStride = source.requireStride(3);
    const std::size_t destinationStride = destination.requireStride(3);
    const Imath::half* in = source.begin;
    Imath::half* out = destination.begin;
    for (std::size_t k = 0, count = source.size(); k < count; ++k) {
        // Read before the writes, so converting in place with equal strides works.
        const float c0 = in[0], c1 = in[1], c2 = in[2];
        for (int i = 0; i < 3; ++i)
            out[i] = Imath::half(c0 * m[i] + c1 * m[3 + i] + c2 * m[6 + i]);
        in += sourceStride;
        out += destinationStride;
    }
}

} // namespace MIRAVEL::decode

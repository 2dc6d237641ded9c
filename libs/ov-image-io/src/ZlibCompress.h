#pragma once

namespace ov::detail {

/// Deflates `size` bytes at level 9 into a zlib stream, as the PNG encoder
/// wants it: the result is allocated with malloc (the caller frees it) and
/// its length goes to `length`. The level the encoder asks for is ignored.
/// Throws std::runtime_error "zlib error on deflateInit()" or
/// "zlib error on deflate()".
unsigned char* compressWithZlib(const unsigned char* data, int size, int* length, int level);

} // namespace ov::detail

/*
 * Turns a texture record into a one-texel, one-channel float image holding a given value, after
 * resetting everything the record held before.
 */
#include <lumf/decoding/TextureRecord.h>

namespace lumf::decoding::v1_9::detail {

void TextureRecord::makeScalarTexture(float value, const char* textureName)
{
    *this = TextureRecord();
    name = textureName;
    floatImages.emplace_back(1, 1, 1, 1);
    floatImages.front()(0, 0, 0, 0) = value;
}

} // namespace lumf::decoding::v1_9::detail

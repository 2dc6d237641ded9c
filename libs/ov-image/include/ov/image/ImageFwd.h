/*
 * Declares the image types by name, for headers that need no definitions.
 */
#pragma once

namespace ov {

struct ImageDimensions;
class ImageBase;
template <typename T> class Image;

} // namespace ov

#include <ov/imageio/ImageFileError.h>

namespace ov {

// Out of line, so the type information of the family lives in this library
// alone and a catch anywhere matches a throw from here.
ImageFileError::~ImageFileError() = default;
ImageFileReadError::~ImageFileReadError() = default;

} // namespace ov

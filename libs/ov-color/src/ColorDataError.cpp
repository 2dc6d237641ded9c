#include <ov/color/ColorDataError.h>

namespace ov {

// Out of line, so the type information of the colour data errors lives in
// this library alone.
ColorDataError::~ColorDataError() = default;

} // namespace ov

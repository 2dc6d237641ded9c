#include <ov/base/TextError.h>

namespace ov {

// Out of line, so the type information of the text errors lives in this
// library alone.
TextError::~TextError() = default;

} // namespace ov

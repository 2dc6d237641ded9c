#include <ov/options/OptionError.h>

namespace ov::options {

// Out of line, so the type information of the option errors lives in this
// library alone.
OptionError::~OptionError() = default;

} // namespace ov::options

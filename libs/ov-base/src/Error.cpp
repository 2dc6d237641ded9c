#include <ov/base/Error.h>

namespace ov {

// Out of line, so the type information of the family's base lives in ov-base
// alone and a catch in one library matches a throw in another.
Error::~Error() = default;

} // namespace ov

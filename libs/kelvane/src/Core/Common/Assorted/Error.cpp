#include <kelvane/Core/Common/Assorted/Error.h>

namespace kelvane {

// Out of line, so the type information of the family's base lives in the
// library alone and a catch in a caller matches a throw inside.
Error::~Error() = default;

// The concrete types the library throws, instantiated once here.
template class ErrorOf<std::invalid_argument>;
template class ErrorOf<std::runtime_error>;

} // namespace kelvane

/*
 * Defines the destructor of UtilsError out of line, in this translation unit.
 */
#include <miravel/utils/UtilsError.h>

namespace MIRAVEL::utils {

UtilsError::~UtilsError() = default;

} // namespace MIRAVEL::utils

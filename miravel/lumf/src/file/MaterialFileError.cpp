/*
 * Gives the error type's destructor its single definition, outside the header.
 */
#include <lumf/MaterialFileError.h>

namespace lumf {

MaterialFileError::~MaterialFileError() = default;

} // namespace lumf

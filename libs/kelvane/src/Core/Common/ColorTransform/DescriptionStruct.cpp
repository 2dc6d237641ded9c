/*
 * Defines the defaulted destructor of the descriptors' base class out of line.
 */
#include <kelvane/Core/Common/ColorTransform/DescriptionStruct.h>

namespace kelvane {

DescriptionStruct::~DescriptionStruct() = default;

} // namespace kelvane

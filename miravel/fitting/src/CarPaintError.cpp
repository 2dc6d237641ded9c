/*
 * Holds the defaulted destructor of CarPaintError, defined outside its class.
 */
#include <miravel/carpaint/CarPaintError.h>

namespace MIRAVEL::carpaint {

CarPaintError::~CarPaintError() = default;

} // namespace MIRAVEL::carpaint
